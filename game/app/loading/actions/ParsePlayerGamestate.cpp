/*
 * Gets the game state from one of two sources, chosen by LocalSaveHelper: the local copy, which is
 * then sent to the backend, or a download. Both go through ParseAndBind, which replaces the
 * binding in the root container. A backend without a state leads to NewPlayer instead, and a
 * failure to a popup. The action is done once one of these paths succeeds.
 */
#include "game/app/loading/actions/ParsePlayerGamestate.h"

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/app/signals/PlayerSignal.h"
#include "game/cloud/CloudKeys.h"
#include "game/cloud/IUserCloudStorage.h"
#include "game/player/PlayerGamestate.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "game/util/LocalSaveHelper.h"
#include "game/util/SerializeHelper.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::InitApplication {

using Modules::BasePlayerGamestate::PlayerGamestate;
using Signals::CloudSignal;

void ParsePlayerGamestate::Inject(Platform::DiContainer& container) {
    _root = &container.Root();
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
    _userCloudStorage = container.Resolve<Modules::Cloud::IUserCloudStorage>();
    _signalBus = container.Resolve<Platform::SignalBus>();
}

Platform::Routine ParsePlayerGamestate::Action() {
    if (Utils::LocalSaveHelper::GetShouldLoadLocal())
        LoadLocalAndSend();
    else
        DownloadPlayerGamestate();
    // Fired on both branches without waiting for the load, so a download may still be under way
    // and a popup may already be showing.
    _signalBus->Fire(CloudSignal::GetPlayerInventorySignal{});
    co_await Platform::EndOfFrame{};
}

void ParsePlayerGamestate::LoadLocalAndSend() {
    // An unreadable local copy is treated like an unreadable download.
    if (auto bound = ParseAndBind(Utils::LocalSaveHelper::LoadLocal()); !bound) {
        Platform::Log::Error("ParsePlayerGamestate: parse error");
        ShowErrorPopup();
        return;
    }
    // Sent only after the local copy has been parsed and bound, so an unreadable copy is never
    // uploaded.
    _signalBus->Fire(CloudSignal::SendPlayerGamestateSignal(true));
    SetDone();
}

void ParsePlayerGamestate::DownloadPlayerGamestate() {
    // The request has three outcomes: a text, a failure, and no stored state. The last is a normal
    // case and opens no popup.
    _userCloudStorage->GetUserData(
        Modules::Cloud::CloudKeys::BasePlayerGamestate,
        _life.Guard([this](const std::string& text) { OnSuccessed(text); }),
        _life.Guard([this] { ShowErrorPopup(); }), _life.Guard([this] { NewPlayer(); }));
}

void ParsePlayerGamestate::OnSuccessed(const std::string& text) {
    if (auto bound = ParseAndBind(text); !bound) {
        Platform::Log::Error("ParsePlayerGamestate: parse error");
        ShowErrorPopup();
        return;
    }
    SetDone();
}

// Parses before it touches the container: on an error the caller gets the text and the earlier
// binding stays.
Platform::Result<void> ParsePlayerGamestate::ParseAndBind(const std::string& text) {
    auto parsed = Utils::SerializeHelper::Parse<PlayerGamestate>(text);
    if (!parsed)
        return Platform::Error{parsed.ErrorText()};
    _root->Unbind<PlayerGamestate>();
    _root->Bind<PlayerGamestate>().FromInstance(parsed.Value());
    return {};
}

// Binds nothing itself; it fires CreatePlayerSignal and then lets the pipeline continue.
void ParsePlayerGamestate::NewPlayer() {
    Platform::Log::Info("ParsePlayerGamestate: no game state on the backend, a new player");
    _signalBus->Fire(Signals::PlayerSignal::CreatePlayerSignal{});
    SetDone();
}

void ParsePlayerGamestate::ShowErrorPopup() {
    _windowManager->Show(_popupFactory->GetOnlyText("Error", "Can't parse playerGamestate !",
                                                    _life.Guard([this] { TryAgain(); })),
                         false);
}

// A retry goes to the backend even when the failure came from the local copy, so an unreadable
// copy is not read again.
void ParsePlayerGamestate::TryAgain() {
    _windowManager->HideTop();
    DownloadPlayerGamestate();
}

}  // namespace CoreEngine::Scripts::InitApplication
