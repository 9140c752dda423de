#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Platform {
class DiContainer;
class SignalBus;
}  // namespace Platform
namespace CoreEngine::Scripts::Models {
class CurrencyModel;
}
namespace CoreEngine::Scripts::Modules::Cloud {
class IUserCloudStorage;
}

namespace CoreEngine::Scripts::Commands {

/// Copies the backend's coin and gold balances into the CurrencyModel.
class GetPlayerInventoryCommand : public std::enable_shared_from_this<GetPlayerInventoryCommand> {
public:
    void Inject(Platform::DiContainer& container);
    void Execute();
    /// Stores the balances of "C0" and "C1" that the map holds; other codes are ignored.
    void OnSuccess(const std::map<std::string, std::int64_t>& balances);
    /// Fires the cloud error signal.
    void OnError();

private:
    std::shared_ptr<Models::CurrencyModel> _currencyModel;
    std::shared_ptr<Modules::Cloud::IUserCloudStorage> _userCloudStorage;
    std::shared_ptr<Platform::SignalBus> _signalBus;
};

}  // namespace CoreEngine::Scripts::Commands
