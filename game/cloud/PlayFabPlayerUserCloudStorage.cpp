/*
 * Turns the player's login, inventory, stored texts and currency changes into requests of the
 * shared backend client and hands the answers to the caller's callbacks. Inject has to run first,
 * since the requests go through the pointers it resolves. Login sets the title id and then logs
 * in, and its failure stays with the caller. The other requests share one error handler, which
 * also fires the cloud error signal on the bus, so the rest of the game hears of a failure even
 * when the caller passed no callback.
 */
#include "game/cloud/PlayFabPlayerUserCloudStorage.h"

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/player/configs/CloudConnectionConfig.h"

namespace CoreEngine::Scripts::Modules::Cloud {

using Platform::Log;
using Protocol::Backend::ErrorReport;

namespace {
// Callbacks are optional, so an unset one is skipped.
void Run(const IUserCloudStorage::Callback& callback) {
    if (callback)
        callback();
}
}  // namespace

void PlayFabPlayerUserCloudStorage::Inject(Platform::DiContainer& container) {
    _guestAccountManager = container.Resolve<GuestAccount::GuestAccountManager>();
    _signalBus = container.Resolve<Platform::SignalBus>();
    _staticDataHolder = container.Resolve<Configs::StaticDataHolder>();
    _client = container.Resolve<Platform::Backend::BackendClient>();
}

// The handler keeps a plain this to reach the bus, so the storage has to outlive its pending
// requests. The caller's callback runs before the signal, so its own handling is done by the time
// listeners react.
Platform::Backend::OnError PlayFabPlayerUserCloudStorage::FailAndSignal(Callback onError,
                                                                        bool log) {
    return [this, onError = std::move(onError), log](const ErrorReport& report) {
        if (log)
            Log::Info(report.Text());
        Run(onError);
        _signalBus->Fire(Signals::CloudSignal::CloudCommunicationErrorSignal{});
    };
}

void PlayFabPlayerUserCloudStorage::Login(Callback onSuccess, Callback onError) {
    auto connection = _staticDataHolder->GetConfig<Configs::CloudConnectionConfig>();
    // The title id is set before the login request is made. A missing connection config gives an
    // empty id, and the request is still made.
    _client->SetTitleId(connection ? connection->PlayFabId : std::string());
    _client->LoginWithCustomId(
        _guestAccountManager->GuestAccountId(), true,
        [onSuccess](const Protocol::Backend::LoginResponse& response) {
            Log::Info(std::string("PlayFabPlayerUserCloudStorage: logged in") +
                      (response.NewlyCreated ? " as a new player" : ""));
            Run(onSuccess);
        },
        [onError](const ErrorReport& report) {
            Log::Error(report.Text());
            Run(onError);
        });
}

bool PlayFabPlayerUserCloudStorage::IsConnected() const {
    return _client->IsClientLoggedIn();
}

// Passes on the currencies alone. The false keeps a failed read out of the log; the callback and
// the signal still follow.
void PlayFabPlayerUserCloudStorage::GetUserInventory(OnInventory onSuccess, Callback onError) {
    _client->GetUserInventory(
        [onSuccess](const Protocol::Backend::GetUserInventoryResponse& response) {
            if (!onSuccess)
                return;
            onSuccess(response.VirtualCurrency);
        },
        FailAndSignal(std::move(onError), false));
}

void PlayFabPlayerUserCloudStorage::GetUserData(const std::string& key, OnText onSuccess,
                                                Callback onError, Callback hasNotKey) {
    // The key is captured by value because the answer can arrive after the caller's string is
    // gone.
    _client->GetUserData(
        {key},
        [key, onSuccess, hasNotKey](const Protocol::Backend::KeyValueResponse& response) {
            const auto it = response.Data.find(key);
            // An absent key is a successful answer, so it goes to hasNotKey, and neither onError
            // nor the signal follows.
            if (it == response.Data.end()) {
                Run(hasNotKey);
                return;
            }
            Log::Info(it->second);
            if (onSuccess)
                onSuccess(it->second);
        },
        FailAndSignal(std::move(onError), true));
}

void PlayFabPlayerUserCloudStorage::SetUserData(const std::string& key, const std::string& data,
                                                Callback onSuccess, Callback onError) {
    _client->UpdateUserData(
        {{key, data}},
        [onSuccess](const Protocol::Backend::UpdateUserDataResponse&) { Run(onSuccess); },
        FailAndSignal(std::move(onError), true));
}

void PlayFabPlayerUserCloudStorage::MakePayments(const std::string& virtualCurrency, int amount,
                                                 OnBalance onSuccess, Callback onError) {
    _client->SubtractUserVirtualCurrency(
        virtualCurrency, amount,
        [onSuccess](const Protocol::Backend::ModifyCurrencyResponse& response) {
            // The balance is the one in the backend's answer, not a sum made here.
            if (onSuccess)
                onSuccess(response.Balance);
        },
        FailAndSignal(std::move(onError), true));
}

void PlayFabPlayerUserCloudStorage::AddCurrency(const std::string& virtualCurrency, int amount,
                                                OnBalance onSuccess, Callback onError) {
    _client->AddUserVirtualCurrency(
        virtualCurrency, amount,
        [onSuccess](const Protocol::Backend::ModifyCurrencyResponse& response) {
            if (onSuccess)
                onSuccess(response.Balance);
        },
        FailAndSignal(std::move(onError), true));
}

}  // namespace CoreEngine::Scripts::Modules::Cloud
