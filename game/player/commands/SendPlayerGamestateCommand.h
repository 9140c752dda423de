#pragma once

#include <cstdint>
#include <memory>

#include "game/app/signals/CloudSignal.h"
#include "platform/di/Live.h"

namespace Platform {
class Engine;
}
namespace CoreEngine::Scripts::Configs {
class DataHolder;
}
namespace CoreEngine::Scripts::Models {
class SendPlayerGamestateModel;
}
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}
namespace CoreEngine::Scripts::Modules::Cloud {
class IUserCloudStorage;
}

namespace CoreEngine::Scripts::Commands {

/// Saves the current game state: at once as the device's local copy, and to the backend either
/// at once (Force) or after ConnectionConfig::DelaySendPlayerGamestate seconds of real time, so
/// that a burst of changes makes one upload; a failed upload is retried after the same delay
/// until one succeeds. One upload is in flight at a time, so the backend always ends with the
/// newest state; the pending flags are cleared only by an upload of the newest request.
class SendPlayerGamestateCommand : public std::enable_shared_from_this<SendPlayerGamestateCommand> {
public:
    void Inject(Platform::DiContainer& container);

    void Execute(const Signals::CloudSignal::SendPlayerGamestateSignal& signal);
    /// Uploads the game state of this moment (after the running upload when there is one).
    void Send();
    /// The upload of request `request` succeeded.
    void OnSuccessed(std::uint64_t request);
    /// The upload failed: try again after the delay.
    void OnError();

private:
    float Delay();
    void StartTimer(float seconds);
    void CancelTimer();

    std::shared_ptr<Modules::Cloud::IUserCloudStorage> _userCloudStorage;
    Platform::Live<Modules::BasePlayerGamestate::PlayerGamestate> _playerGamestate;
    std::shared_ptr<Models::SendPlayerGamestateModel> _sendPlayerGamestateModel;
    Platform::Live<Configs::DataHolder> _dataHolder;
    std::shared_ptr<Platform::Engine> _engine;

    std::uint64_t _latestRequest = 0;     // save requests so far
    std::uint64_t _uploadingRequest = 0;  // the newest request the running upload carries
    bool _uploading = false;
    bool _sendWhenDone = false;  // an upload was asked for while one was running
};

}  // namespace CoreEngine::Scripts::Commands
