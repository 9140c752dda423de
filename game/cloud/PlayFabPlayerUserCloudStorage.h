#pragma once

#include <memory>

#include "game/cloud/GuestAccountManager.h"
#include "game/cloud/IUserCloudStorage.h"
#include "game/player/configs/StaticDataHolder.h"
#include "platform/backend/BackendClient.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Modules::Cloud {

/// The player's storage on the game backend. Failures call the error callback and, except
/// for the login, then fire the cloud error signal that starts the reconnection.
class PlayFabPlayerUserCloudStorage final : public IUserCloudStorage {
public:
    void Inject(Platform::DiContainer& container);

    void Login(Callback onSuccess, Callback onError) override;
    bool IsConnected() const override;
    void GetUserInventory(OnInventory onSuccess, Callback onError) override;
    void GetUserData(const std::string& key, OnText onSuccess, Callback onError,
                     Callback hasNotKey) override;
    void SetUserData(const std::string& key, const std::string& data, Callback onSuccess,
                     Callback onError) override;
    void MakePayments(const std::string& virtualCurrency, int amount, OnBalance onSuccess,
                      Callback onError) override;
    void AddCurrency(const std::string& virtualCurrency, int amount, OnBalance onSuccess,
                     Callback onError) override;

private:
    /// The error handler of a request: logs the report as information, calls onError, then
    /// fires the cloud error signal.
    Platform::Backend::OnError FailAndSignal(Callback onError, bool log);

    std::shared_ptr<GuestAccount::GuestAccountManager> _guestAccountManager;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Configs::StaticDataHolder> _staticDataHolder;
    std::shared_ptr<Platform::Backend::BackendClient> _client;
};

}  // namespace CoreEngine::Scripts::Modules::Cloud
