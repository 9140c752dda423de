#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace CoreEngine::Scripts::Modules::Cloud {

/// What belongs to the player on the backend: login, per-user data and the two balances.
/// Every call returns at once; exactly one of its callbacks runs later on the main thread
/// (an empty callback is skipped).
class IUserCloudStorage {
public:
    using Callback = std::function<void()>;
    using OnText = std::function<void(const std::string&)>;
    using OnBalance = std::function<void(std::int64_t)>;
    using OnInventory = std::function<void(const std::map<std::string, std::int64_t>&)>;

    virtual ~IUserCloudStorage() = default;
    /// Logs in under the device's guest identity, creating the account on first use.
    virtual void Login(Callback onSuccess, Callback onError) = 0;
    /// Whether the backend client is logged in now.
    virtual bool IsConnected() const = 0;
    /// Balance per currency code.
    virtual void GetUserInventory(OnInventory onSuccess, Callback onError) = 0;
    /// The text stored under `key`; hasNotKey when the player has none.
    virtual void GetUserData(const std::string& key, OnText onSuccess, Callback onError,
                             Callback hasNotKey) = 0;
    /// Stores `data` under `key`; other keys stay.
    virtual void SetUserData(const std::string& key, const std::string& data, Callback onSuccess,
                             Callback onError) = 0;
    /// Takes `amount` of the currency; onSuccess gets the new balance.
    virtual void MakePayments(const std::string& virtualCurrency, int amount, OnBalance onSuccess,
                              Callback onError) = 0;
    /// Adds `amount` of the currency; onSuccess gets the new balance.
    virtual void AddCurrency(const std::string& virtualCurrency, int amount, OnBalance onSuccess,
                             Callback onError) = 0;
};

}  // namespace CoreEngine::Scripts::Modules::Cloud
