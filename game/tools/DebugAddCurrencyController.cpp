/*
 * Asks the grant service to add a fixed amount of currency when one of two buttons is clicked.
 * Both clicks go through Add, which uses the returned balance for its log line only; the rest of
 * the program hears of the change through the inventory signal on the bus.
 */
#include "game/tools/DebugAddCurrencyController.h"

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/player/CurrencyHelpers.h"
#include "game/tools/DebugCurrencyGrant.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"
#include "platform/ui/Button.h"

namespace CoreEngine::Scripts::DebugCore {

using Modules::Currency::CurrencyHelpers;

void DebugAddCurrencyController::Inject(Platform::DiContainer& container) {
    // Optional, unlike the signal bus: without the service the buttons still respond, and Add logs
    // an error instead of granting.
    _grant = container.TryResolve<DebugCurrencyGrant>();
    _signalBus = container.Resolve<Platform::SignalBus>();
}

void DebugAddCurrencyController::Construct() {
    if (CoinsDebug)
        _onCoins = CoinsDebug->OnClick.Add(
            [this] { Add(std::string(CurrencyHelpers::Coins), CoinsAmount); });
    if (GoldDebug)
        _onGold =
            GoldDebug->OnClick.Add([this] { Add(std::string(CurrencyHelpers::Gold), GoldAmount); });
}

void DebugAddCurrencyController::OnDestroy() {
    _onCoins.Reset();
    _onGold.Reset();
}

void DebugAddCurrencyController::Add(const std::string& code, int amount) {
    if (!_grant) {
        Platform::Log::Error(
            "DebugAddCurrencyController: currency can be added only by a client that runs its "
            "own backend with --debug");
        return;
    }
    auto granted = _grant->Grant(code, amount);
    if (!granted) {
        Platform::Log::Error("DebugAddCurrencyController: adding " + std::to_string(amount) + " " +
                             code + " failed: " + granted.ErrorText());
        return;
    }
    Platform::Log::Info("DebugAddCurrencyController: added " + std::to_string(amount) + " " + code +
                        ", balance " + std::to_string(granted.Value()));
    // Fired only after a successful grant, so a failed one starts no new read of the inventory.
    _signalBus->Fire<Signals::CloudSignal::GetPlayerInventorySignal>();
}

}  // namespace CoreEngine::Scripts::DebugCore
