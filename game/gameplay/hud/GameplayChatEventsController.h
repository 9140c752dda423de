#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class SignalBus;
namespace Rooms {
class RoomClient;
}
}  // namespace Platform
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}
namespace CoreEngine::Scripts::Modules::Vocabulary {
class Vocabulary;
}
namespace CoreEngine::Scripts::Modules::Game {
class PhotonCallback;
}
namespace Game::Scripts {
class ServerCallbackService;
}

namespace CoreEngine::Scripts::GameplayChat {

class GameplayChatManager;

/// Posts what happens in the room to the match's feed, a player's nickname (from the room's
/// player list) then a text of the vocabulary: a player joined or left, a car crashed out (a
/// death announced by its owner, or the local car's life running out; once until its revival),
/// a player reached the finish (the local car's win, or a new end point that names another
/// player), and the local player's level-up. What it is not given (no room client, no game
/// events outside the game scene) it leaves out.
class GameplayChatEventsController final : public Platform::Component {
public:
    static constexpr const char* JoinedIds = "IDS_CHAT_JOINED";
    static constexpr const char* LeftIds = "IDS_CHAT_LEFT";
    static constexpr const char* CrashedIds = "IDS_CHAT_CRASHED";
    static constexpr const char* FinishedIds = "IDS_CHAT_FINISHED";
    /// "{0}" in its text is the new level.
    static constexpr const char* LevelUpIds = "IDS_CHAT_LEVEL_UP";
    /// Shown for a player without a nickname.
    static constexpr const char* NoNameIds = "IDS_CHAT_NO_NAME";

    /// The feed that shows the messages.
    Platform::Ref<GameplayChatManager> Chat;

    /// Vocabulary and signal bus; the room client, the room notifications, the game events
    /// and the game state when bound.
    void Inject(Platform::DiContainer& container) override;
    void Construct() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    void Post(const std::string& nick, const char* ids, const std::string& number = {});
    /// The nickname of a player of the room; empty when the room has no such player.
    std::string NameOf(int actor) const;
    std::string LocalName() const;
    int LocalActor() const;
    void OnDeath(int actor);

    std::shared_ptr<Modules::Vocabulary::Vocabulary> _vocabulary;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Platform::Rooms::RoomClient> _client;
    std::shared_ptr<Modules::Game::PhotonCallback> _photonCallback;
    std::shared_ptr<Game::Scripts::ServerCallbackService> _serverCallbackService;
    std::shared_ptr<Modules::BasePlayerGamestate::PlayerGamestate> _playerGamestate;
    std::set<int> _dead;  // actors whose death was posted, until they are back
    float _life = 0.f;    // the local car's life as last seen
    std::vector<Platform::Subscription> _subscriptions;
};

}  // namespace CoreEngine::Scripts::GameplayChat
