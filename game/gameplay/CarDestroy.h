#pragma once

#include <memory>
#include <string>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

namespace Platform {
class GameObject;
namespace Rooms {
class NetworkObjects;
class NetworkView;
}  // namespace Rooms
}  // namespace Platform
namespace CoreEngine::Scripts::Configs {
class PlayerConfig;
class StaticDataHolder;
}  // namespace CoreEngine::Scripts::Configs
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}
namespace Game::Scripts {
class ServerCallbackService;
}

/// A car's damage, death and revival. The owner's client judges the car's crashes: each one
/// costs life, leaves sparks, and at no life left wrecks the car for 3 s of real time, telling
/// the others with CarDestroy and then CarAlife. Every client switches the car's look on those
/// events.
class CarDestroy final : public Platform::Component {
public:
    /// Seconds of real time from a death to the revival.
    static constexpr float ReviveDelay = 3.f;

    /// Damage factor of this car's template.
    float StartDefence = 1.f;
    /// The explosion made (locally) where the car dies.
    Platform::TemplateBuilder exp;
    /// The normal look, shown while alive, and the wrecked one.
    Platform::Ref<Platform::GameObject> skin;
    Platform::Ref<Platform::GameObject> deadskin;

    /// Damage factor of the defence attribute; 1 on cars of other clients.
    float defence = 1.f;

    /// _serverCallbackService, _playerGamestate, _staticData, _networkObjects
    void Inject(Platform::DiContainer& container) override;
    void Construct() override;
    void Start() override;
    void OnCollisionEnter2D(const Platform::Collision2D& collision) override;
    void OnDestroy() override;

    /// Full life for the local player, from the health attribute.
    void ResetLife();
    void OnCarDestroy(int playerId);
    void OnCarAlife(int playerId);
    void EffectDead();
    void EffectAlife();
    void SetDead();
    void Alife();

    /// Whether this client owns (and so judges) the car.
    bool IsMine() const;
    /// The owner's actor number; 0 for a car that is not a network object.
    int OwnerActor() const;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    // A log line about this car stamped with the clock's real time, so that a reader can time
    // the revival however late it reads the log.
    std::string Stamped(const char* what) const;
    float FullLife() const;

    std::shared_ptr<Game::Scripts::ServerCallbackService> _serverCallbackService;
    std::shared_ptr<CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate>
        _playerGamestate;
    std::shared_ptr<CoreEngine::Scripts::Configs::StaticDataHolder> _staticData;
    std::shared_ptr<Platform::Rooms::NetworkObjects> _networkObjects;
    std::shared_ptr<CoreEngine::Scripts::Configs::PlayerConfig> _playerConfig;
    Platform::Ref<Platform::Rooms::NetworkView> _view;
    Platform::Subscription _onCarAlife;
    Platform::Subscription _onCarDestroy;
};
