#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/app/signals/CloudSignal.h"
#include "game/cloud/ITitleCloudStorage.h"
#include "game/cloud/IUserCloudStorage.h"
#include "platform/signals/SignalBus.h"

namespace TestSupport {

/// How a test answers one request of a scripted storage.
enum class Reply { Ok, Fail, Missing };

/// Both cloud contracts in one object that keeps every request until the test answers it.
/// A failure calls the error callback and then, like the real adapters for everything but the
/// login, fires the cloud error signal.
class ScriptedCloud final : public CoreEngine::Scripts::Modules::Cloud::IUserCloudStorage,
                            public CoreEngine::Scripts::Modules::Cloud::ITitleCloudStorage {
public:
    using UserCallback = CoreEngine::Scripts::Modules::Cloud::IUserCloudStorage::Callback;
    using ShopItems = std::vector<CoreEngine::Scripts::Modules::Shop::ShopItem>;

    struct Request {
        std::string Call;  // "Login", "GetTitleData", "GetShopItems", "GetUserData", ...
        std::function<void(Reply, const std::string&)> Answer;  // text for data answers
    };

    explicit ScriptedCloud(std::shared_ptr<Platform::SignalBus> bus) : _bus(std::move(bus)) {}

    void Login(UserCallback onSuccess, UserCallback onError) override {
        Add("Login", [this, onSuccess, onError](Reply reply, const std::string&) {
            Connected = reply == Reply::Ok;
            Call(Connected ? onSuccess : onError);
        });
    }
    bool IsConnected() const override { return Connected; }
    void GetUserInventory(OnInventory onSuccess, UserCallback onError) override {
        Add("GetUserInventory", [this, onSuccess, onError](Reply reply, const std::string&) {
            if (reply == Reply::Ok) {
                if (onSuccess)
                    onSuccess({{"C0", Coins}, {"C1", Gold}});
            } else {
                Fail(onError);
            }
        });
    }
    void GetUserData(const std::string& key, OnText onSuccess, UserCallback onError,
                     UserCallback hasNotKey) override {
        Add("GetUserData " + key,
            [this, onSuccess, onError, hasNotKey](Reply reply, const std::string& text) {
                if (reply == Reply::Ok && onSuccess)
                    onSuccess(text);
                else if (reply == Reply::Missing)
                    Call(hasNotKey);
                else if (reply == Reply::Fail)
                    Fail(onError);
            });
    }
    void SetUserData(const std::string& key, const std::string& data, UserCallback onSuccess,
                     UserCallback onError) override {
        Saved.push_back(data);
        Add("SetUserData " + key, [this, onSuccess, onError](Reply reply, const std::string&) {
            if (reply == Reply::Ok)
                Call(onSuccess);
            else
                Fail(onError);
        });
    }
    void MakePayments(const std::string&, int, OnBalance, UserCallback) override {}
    void AddCurrency(const std::string&, int, OnBalance, UserCallback) override {}

    /// As the real adapter: success reads the balances again, then OnSuccess; a failure calls
    /// OnError alone (a refused purchase is no communication error).
    void BuyItem(const CoreEngine::Scripts::Modules::Shop::ShopItem& item, UserCallback onSuccess,
                 UserCallback onError) override {
        Add("BuyItem " + item.Sku, [this, onSuccess, onError](Reply reply, const std::string&) {
            if (reply == Reply::Ok) {
                _bus->Fire(CoreEngine::Scripts::Signals::CloudSignal::GetPlayerInventorySignal{});
                Call(onSuccess);
            } else {
                Call(onError);
            }
        });
    }
    void GetShopItems(OnShopItems onSuccess, UserCallback onError) override {
        Add("GetShopItems", [this, onSuccess, onError](Reply reply, const std::string&) {
            if (reply == Reply::Ok) {
                if (onSuccess)
                    onSuccess(Items);
            } else {
                Fail(onError);
            }
        });
    }
    void GetTitleData(const std::vector<std::string>& keys, OnTitleData onSuccess,
                      UserCallback onError) override {
        Add("GetTitleData " + keys.at(0),
            [this, key = keys.at(0), onSuccess, onError](Reply reply, const std::string& text) {
                if (reply == Reply::Ok && onSuccess)
                    onSuccess({{key, text}});
                else if (reply == Reply::Missing && onSuccess)
                    onSuccess({});
                else if (reply == Reply::Fail)
                    Fail(onError);
            });
    }

    /// Whether the oldest open request is `call` (its name up to the first space).
    bool Next(const std::string& call) const {
        return !Open.empty() && Open.front().Call.substr(0, Open.front().Call.find(' ')) == call;
    }
    /// Answers the oldest open request of this call; false when there is none.
    bool Answer(const std::string& call, Reply reply, const std::string& text = {}) {
        for (auto it = Open.begin(); it != Open.end(); ++it) {
            if (it->Call.substr(0, it->Call.find(' ')) != call)
                continue;
            auto answer = std::move(it->Answer);
            Open.erase(it);
            answer(reply, text);
            return true;
        }
        return false;
    }
    int Count(const std::string& call) const {
        int count = 0;
        for (const auto& name : Asked)
            count += name.substr(0, name.find(' ')) == call;
        return count;
    }

    bool Connected = false;
    int Coins = 1000;
    int Gold = 50;
    ShopItems Items;
    std::deque<Request> Open;
    std::vector<std::string> Asked;  // every request, in order
    std::vector<std::string> Saved;  // every document given to SetUserData

private:
    void Add(std::string call, std::function<void(Reply, const std::string&)> answer) {
        Asked.push_back(call);
        Open.push_back({std::move(call), std::move(answer)});
    }
    static void Call(const UserCallback& callback) {
        if (callback)
            callback();
    }
    void Fail(const UserCallback& onError) {
        Call(onError);
        _bus->Fire(CoreEngine::Scripts::Signals::CloudSignal::CloudCommunicationErrorSignal{});
    }

    std::shared_ptr<Platform::SignalBus> _bus;
};

}  // namespace TestSupport
