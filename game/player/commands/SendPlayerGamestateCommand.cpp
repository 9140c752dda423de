/*
 * Turns save requests into a local save plus a numbered upload. Execute raises the pending flags
 * and then either sends or starts the timer, which ends in Send as well. The upload's answer goes
 * to OnSuccessed, which compares request numbers to decide whether anything is still unsaved, or
 * to OnError, which starts the timer again.
 */
#include "game/player/commands/SendPlayerGamestateCommand.h"

#include "base/Log.h"
#include "game/cloud/CloudKeys.h"
#include "game/cloud/IUserCloudStorage.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/SendPlayerGamestateModel.h"
#include "game/player/configs/ConnectionConfig.h"
#include "game/player/configs/DataHolder.h"
#include "game/util/LocalSaveHelper.h"
#include "game/util/SerializeHelper.h"
#include "platform/core/Engine.h"
#include "platform/tween/TweenManager.h"

namespace CoreEngine::Scripts::Commands {

using Utils::LocalSaveHelper;
using Utils::SerializeHelper;

namespace {
// Used only when the configuration lacks its connection settings.
constexpr float FallbackDelaySeconds = 5.f;
}  // namespace

void SendPlayerGamestateCommand::Inject(Platform::DiContainer& container) {
    _userCloudStorage = container.Resolve<Modules::Cloud::IUserCloudStorage>();
    _playerGamestate = Platform::Live<Modules::BasePlayerGamestate::PlayerGamestate>(container);
    _sendPlayerGamestateModel = container.Resolve<Models::SendPlayerGamestateModel>();
    _dataHolder = Platform::Live<Configs::DataHolder>(container);
    _engine = container.Resolve<Platform::Engine>();
}

void SendPlayerGamestateCommand::Execute(
    const Signals::CloudSignal::SendPlayerGamestateSignal& signal) {
    LocalSaveHelper::SaveLocal(SerializeHelper::ToString(*_playerGamestate.Get()));
    CancelTimer();
    // Both pending flags go up before Send, since a successful upload lowers them; raised
    // afterwards, they could undo an answer that arrived during the call.
    _sendPlayerGamestateModel->ShouldSendPlayerGamestate = true;
    LocalSaveHelper::SetShouldLoadLocal(true);
    ++_latestRequest;
    if (signal.Force)
        Send();
    else
        StartTimer(Delay());
}

void SendPlayerGamestateCommand::Send() {
    if (_uploading) {
        // Two uploads at once could reach the backend in either order; the newer one waits.
        _sendWhenDone = true;
        return;
    }
    _uploading = true;
    // The number is taken together with the document below, so a later Execute makes the two
    // numbers differ.
    _uploadingRequest = _latestRequest;
    // Serialized when the upload starts, not when it was requested, so a delayed or repeated
    // upload carries the changes made while it waited.
    const std::string document = SerializeHelper::ToString(*_playerGamestate.Get());
    std::weak_ptr<SendPlayerGamestateCommand> weak = weak_from_this();
    const std::uint64_t request = _uploadingRequest;
    _userCloudStorage->SetUserData(
        Modules::Cloud::CloudKeys::BasePlayerGamestate, document,
        [weak, request] {
            if (auto self = weak.lock())
                self->OnSuccessed(request);
        },
        [weak] {
            if (auto self = weak.lock())
                self->OnError();
        });
}

void SendPlayerGamestateCommand::OnSuccessed(std::uint64_t request) {
    _uploading = false;
    // If upload 3 finishes after Execute has counted request 4, the numbers differ and the flags
    // stay up until request 4 is stored.
    if (request == _latestRequest) {
        _sendWhenDone = false;
        _sendPlayerGamestateModel->ShouldSendPlayerGamestate = false;
        LocalSaveHelper::SetShouldLoadLocal(false);
        return;
    }
    // A newer request came meanwhile: it is uploaded now if it asked to be, else by its timer.
    if (std::exchange(_sendWhenDone, false))
        Send();
}

void SendPlayerGamestateCommand::OnError() {
    _uploading = false;
    _sendWhenDone = false;
    // A newer request may have its own timer running; replacing it leaves a single retry, which
    // sends the state of that moment.
    CancelTimer();
    StartTimer(Delay());
}

float SendPlayerGamestateCommand::Delay() {
    if (auto connection = _dataHolder->GetConfig<Configs::ConnectionConfig>())
        return connection->DelaySendPlayerGamestate;
    Platform::Log::Error(
        "SendPlayerGamestateCommand: the configuration has no ConnectionConfig; "
        "waiting " +
        std::to_string(static_cast<int>(FallbackDelaySeconds)) + " s");
    return FallbackDelaySeconds;
}

// The model serves as the timer's target, which is the handle CancelTimer uses to find it; the two
// must name the same object.
void SendPlayerGamestateCommand::StartTimer(float seconds) {
    std::weak_ptr<SendPlayerGamestateCommand> weak = weak_from_this();
    _engine->Tweens()
        .DelayedCall(
            seconds,
            [weak] {
                if (auto self = weak.lock())
                    self->Send();
            },
            true)
        .SetTarget(_sendPlayerGamestateModel.get())
        .SetLink(*_sendPlayerGamestateModel);
}

void SendPlayerGamestateCommand::CancelTimer() {
    _engine->Tweens().Kill(_sendPlayerGamestateModel.get());
}

}  // namespace CoreEngine::Scripts::Commands
