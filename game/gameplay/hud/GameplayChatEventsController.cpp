/*
 * Turns room, race and life events into lines of the match's chat feed. Construct subscribes to
 * whichever sources Inject found, and the callbacks lead to Post, which looks up the text and
 * hands it to the chat panel. Deaths pass through OnDeath first, where the set of dead actors
 * stops repeats. Other cars are known there by their actor number and the local car by NoActor,
 * because its death is read from its life value.
 */
#include "game/gameplay/hud/GameplayChatEventsController.h"

#include "game/app/signals/GameSignal.h"
#include "game/app/signals/GameplaySignals.h"
#include "game/gameplay/hud/GameplayChatManager.h"
#include "game/player/PlayerGamestate.h"
#include "game/rooms/PhotonCallback.h"
#include "game/rooms/ServerCallbackService.h"
#include "game/ui/Vocabulary.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/RoomClient.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::GameplayChat {

namespace {

// Gives null when T has no binding, so an optional service is tested by its pointer later on.
template <typename T>
std::shared_ptr<T> IfBound(Platform::DiContainer& container) {
    return container.HasBinding<T>() ? container.Resolve<T>() : nullptr;
}

// The local car's key among the dead (actor numbers start at 1): its death comes from its
// life, never from an event, which its owner sends to the others only.
constexpr int NoActor = 0;

}  // namespace

// The vocabulary and the bus are required: Post and Construct use them without a null test. The
// other services may be missing.
void GameplayChatEventsController::Inject(Platform::DiContainer& container) {
    _vocabulary = container.Resolve<Modules::Vocabulary::Vocabulary>();
    _signalBus = container.Resolve<Platform::SignalBus>();
    _client = IfBound<Platform::Rooms::RoomClient>(container);
    _photonCallback = IfBound<Modules::Game::PhotonCallback>(container);
    _serverCallbackService = IfBound<Game::Scripts::ServerCallbackService>(container);
    _playerGamestate = IfBound<Modules::BasePlayerGamestate::PlayerGamestate>(container);
}

void GameplayChatEventsController::Construct() {
    using Player = const Platform::Rooms::RoomPlayer&;
    if (_photonCallback) {
        _subscriptions.push_back(_photonCallback->OnPhotonPlayerConnectedAction.Add(
            [this](Player player) { Post(player.NickName, JoinedIds); }));
        _subscriptions.push_back(
            _photonCallback->OnPhotonPlayerDisconnectedAction.Add([this](Player player) {
                // A player who left will send no revival, so the entry is dropped here.
                _dead.erase(player.ActorNumber);
                Post(player.NickName, LeftIds);
            }));
    }
    if (_serverCallbackService) {
        _subscriptions.push_back(
            _serverCallbackService->OnCarDestroy.Add([this](int actor) { OnDeath(actor); }));
        _subscriptions.push_back(
            _serverCallbackService->OnCarAlife.Add([this](int actor) { _dead.erase(actor); }));
        // The same test as the loss banner's: a point that names this client (the master
        // telling a newcomer where the point is) is nobody's win.
        _subscriptions.push_back(
            _serverCallbackService->OnGenerateNewPoint.Add([this](Platform::Vec3, int actor) {
                if (actor == LocalActor())
                    return;
                if (const std::string name = NameOf(actor); !name.empty())
                    Post(name, FinishedIds);
            }));
    }
    if (_signalBus->IsDeclared<Game::Scripts::GameplaySignals::WinRace>())
        _subscriptions.push_back(_signalBus->Subscribe<Game::Scripts::GameplaySignals::WinRace>(
            [this] { Post(LocalName(), FinishedIds); }));
    using LevelUp = Signals::GameSignal::LevelUp;
    if (_signalBus->IsDeclared<LevelUp>())
        _subscriptions.push_back(_signalBus->Subscribe<LevelUp>([this](const LevelUp& signal) {
            Post(LocalName(), LevelUpIds, std::to_string(signal.Level));
        }));
    if (_playerGamestate) {
        // The starting life is needed to notice the first death: if _life stayed 0, a first change
        // straight from 100 to 0 would not look like a fall.
        _life = _playerGamestate->Life.Value();
        // The local car dies when its life runs out (CarDestroy); nothing else tells.
        _subscriptions.push_back(_playerGamestate->Life.OnValueChangeType([this](float life) {
            // A death is the step from above zero to zero or below: 30 to 0 counts, a further
            // change from 0 to -5 does not.
            const bool died = _life > 0.f && life <= 0.f;
            _life = life;
            if (died)
                OnDeath(NoActor);
            else if (life > 0.f)
                _dead.erase(NoActor);
        }));
    }
}

void GameplayChatEventsController::OnDeath(int actor) {
    // The insert fails when the actor is already in the set, so a death announced twice before a
    // revival is posted once.
    if (!_dead.insert(actor).second)
        return;
    const std::string name = actor == NoActor ? LocalName() : NameOf(actor);
    if (!name.empty())
        Post(name, CrashedIds);
}

void GameplayChatEventsController::Post(const std::string& nick, const char* ids,
                                        const std::string& number) {
    GameplayChatManager* chat = Chat.Get();
    if (!chat)
        return;
    std::string text = _vocabulary->Get(ids);
    // Replaces the first "{0}" only; a text without one is shown as it stands. With the number 7,
    // "level {0}" becomes "level 7".
    if (const std::size_t at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, number);
    // Title and text share one line; the space keeps them apart.
    chat->ShowMessage(nick.empty() ? _vocabulary->Get(NoNameIds) : nick, " " + text);
}

// Empty means that the player is unknown, which callers take as a reason not to post; a missing
// nickname alone never gives an empty result unless the vocabulary's text is empty.
std::string GameplayChatEventsController::NameOf(int actor) const {
    const Platform::Rooms::RoomPlayer* player = _client ? _client->FindPlayer(actor) : nullptr;
    if (!player)
        return {};
    return player->NickName.empty() ? _vocabulary->Get(NoNameIds) : player->NickName;
}

// The room's nickname comes first, as that is the one the other players see; the game state's is
// used when there is no room player or its nickname is empty.
std::string GameplayChatEventsController::LocalName() const {
    if (const Platform::Rooms::RoomPlayer* local = _client ? _client->LocalPlayer() : nullptr;
        local && !local->NickName.empty())
        return local->NickName;
    if (_playerGamestate)
        return _playerGamestate->Nick.Value().value_or("");
    return {};
}

// Without a local player this is NoActor, which no real actor number equals, so every other
// player's finish is still posted.
int GameplayChatEventsController::LocalActor() const {
    const Platform::Rooms::RoomPlayer* local = _client ? _client->LocalPlayer() : nullptr;
    return local ? local->ActorNumber : NoActor;
}

}  // namespace CoreEngine::Scripts::GameplayChat
