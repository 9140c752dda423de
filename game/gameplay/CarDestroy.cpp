/*
 * Turns crashes of the local player's car into lost life, a wreck and a revival, and shows the
 * wrecks and revivals of other players' cars. On the owner's client a fatal hit runs from
 * OnCollisionEnter2D through SetDead to a delayed Alife, and each of the two ends sends an event
 * with the owner's actor number. On receiving clients OnCarDestroy and OnCarAlife match that
 * number and change only the look. Life is kept in the shared PlayerGamestate, not in this
 * component, and InputModel::Block is the one switch that holds the pedals while the car is
 * wrecked.
 */
#include "game/gameplay/CarDestroy.h"

#include <cstdio>

#include "base/Log.h"
#include "game/gameplay/CarFigures.h"
#include "game/gameplay/InputModel.h"
#include "game/gameplay/prefabs/CarTemplates.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/rooms/GameEventCode.h"
#include "game/rooms/ServerCallbackService.h"
#include "game/tools/DebugGodModeController.h"
#include "game/util/ServerEventHelper.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/physics/Collision2D.h"
#include "platform/rooms/NetworkObjects.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomClient.h"
#include "platform/tween/TweenManager.h"

using Game::Scripts::CarFigures;
using Game::Scripts::InputModel;

void CarDestroy::Inject(Platform::DiContainer& container) {
    _serverCallbackService = container.Resolve<Game::Scripts::ServerCallbackService>();
    _playerGamestate =
        container.Resolve<CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate>();
    _staticData = container.Resolve<CoreEngine::Scripts::Configs::StaticDataHolder>();
    _networkObjects = container.Resolve<Platform::Rooms::NetworkObjects>();
}

void CarDestroy::Construct() {
    _view = GetComponent<Platform::Rooms::NetworkView>();
}

// A car without a NetworkView counts as not ours, so it takes no crash damage and never releases
// InputModel::Block in OnDestroy.
bool CarDestroy::IsMine() const {
    return _view && _view->IsMine();
}

int CarDestroy::OwnerActor() const {
    return _view ? _view->OwnerActor() : 0;
}

// The config must be fetched first, because both the defence lookup and ResetLife, through
// FullLife, read it.
void CarDestroy::Start() {
    _playerConfig = _staticData->GetConfig<CoreEngine::Scripts::Configs::PlayerConfig>();
    defence = 1.f;
    // The gamestate holds the local player's attribute levels, so they may be applied only to the
    // local player's own car.
    if (IsMine() && _playerConfig)
        defence = CarFigures::At(_playerConfig->Defence, _playerGamestate.get(),
                                 CarFigures::Defence, 1.f, "Defence");
    _onCarAlife = _serverCallbackService->OnCarAlife.Add([this](int id) { OnCarAlife(id); });
    _onCarDestroy = _serverCallbackService->OnCarDestroy.Add([this](int id) { OnCarDestroy(id); });
    ResetLife();
}

float CarDestroy::FullLife() const {
    if (!_playerConfig)
        return 1.f;
    return CarFigures::At(_playerConfig->Health, _playerGamestate.get(), CarFigures::Health, 1.f,
                          "Health");
}

void CarDestroy::ResetLife() {
    _playerGamestate->Life.SetValue(FullLife());
}

// Each car listens to the same service and hears about every wreck, so the actor number picks the
// one car that reacts.
void CarDestroy::OnCarDestroy(int playerId) {
    if (playerId == OwnerActor())
        EffectDead();
}

void CarDestroy::OnCarAlife(int playerId) {
    if (playerId == OwnerActor())
        EffectAlife();
}

std::string CarDestroy::Stamped(const char* what) const {
    // A line too long for the buffer is cut at 95 characters plus the terminator.
    char line[96];
    std::snprintf(line, sizeof line, "CarDestroy: car of actor %d %s at real time %.3f s",
                  OwnerActor(), what, GetEngine().GetTime().Realtime);
    return line;
}

// Shared by the owner's SetDead and the remote OnCarDestroy, so it must stay purely visual: no
// life, input or events here. Each look and the explosion may be unset.
void CarDestroy::EffectDead() {
    Platform::Log::Info(Stamped("wrecked"));
    if (skin)
        skin->SetActive(false);
    if (deadskin)
        deadskin->SetActive(true);
    if (!exp)
        return;
    // The builder lambda gets copies of the place, the rotation and the template, so it does not
    // read this component when it runs.
    const Platform::Vec3 at = GetTransform().Position();
    const float rotation = GetTransform().Rotation();
    const Platform::TemplateBuilder effect = exp;
    GetEngine().Instantiate(
        [effect, at, rotation](Platform::GameObject& root) {
            // The template runs first, so that the position and rotation set after it are the ones
            // that last.
            effect(root);
            root.GetTransform().SetPosition({at.x, at.y, 0.f});
            root.GetTransform().SetRotation(rotation);
        },
        "exp", nullptr, nullptr, &GetGameObject().GetScene());
}

void CarDestroy::EffectAlife() {
    Platform::Log::Info(Stamped("back"));
    if (skin)
        skin->SetActive(true);
    if (deadskin)
        deadskin->SetActive(false);
}

// The link ties the delayed call to this component, so Alife does not run on a destroyed car;
// OnDestroy then frees the pedals in its place.
void CarDestroy::SetDead() {
    EffectDead();
    InputModel::Block = true;
    GetEngine()
        .Tweens()
        .DelayedCall(
            ReviveDelay, [this] { Alife(); }, true)
        .SetLink(*this);
}

// Life is refilled before the pedals are released, so the car never drives again with the life
// that wrecked it.
void CarDestroy::Alife() {
    ResetLife();
    InputModel::Block = false;
    EffectAlife();
    CoreEngine::Scripts::Utils::EventStream stream;
    stream.Append(static_cast<std::int32_t>(OwnerActor()));
    CoreEngine::Scripts::Utils::ServerEventHelper::SendEvent(Game::Scripts::GameEventCode::CarAlife,
                                                             stream);
}

void CarDestroy::OnCollisionEnter2D(const Platform::Collision2D& collision) {
    if (!IsMine())
        return;
    // A hit at relative speed 20 with defence 0.5 and StartDefence 1 gives damage 10, which costs
    // 10 / 10 = 1 life; a car with 1 life left is wrecked.
    const float damage = collision.RelativeVelocity.Length() * defence * StartDefence;
    if (CarFigures::IsNothing(damage))
        return;
    const float rotation = GetTransform().Rotation();
    // Sparks are network objects: a practice scene without a room has none.
    if (_networkObjects->Client().InRoom())
        for (const Platform::ContactPoint2D& contact : collision.Contacts) {
            auto spark =
                _networkObjects->Instantiate(Game::Scripts::CarTemplates::CollisionPath,
                                             {contact.Point.x, contact.Point.y, 0.f}, rotation);
            // A spark that can't be made is only logged; the hit still costs life.
            if (!spark)
                Platform::Log::Error("CarDestroy: " + spark.ErrorText());
        }
    auto& life = _playerGamestate->Life;
    // God mode skips just the loss of life; the sparks and the log line still come.
    if (!CoreEngine::Scripts::DebugCore::DebugGodModeController::IsGodMode)
        life.SetValue(life.Value() - damage / 10.f);
    const bool car = collision.GameObject && collision.GameObject->GetComponent<CarDestroy>();
    Platform::Log::Info("CarDestroy: hit " + std::string(car ? "a car" : "the arena") +
                        " at relative speed " +
                        std::to_string(collision.RelativeVelocity.Length()) + ", life " +
                        std::to_string(life.Value()));
    if (life.Value() <= 0.f) {
        SetDead();
        CoreEngine::Scripts::Utils::EventStream stream;
        stream.Append(static_cast<std::int32_t>(OwnerActor()));
        CoreEngine::Scripts::Utils::ServerEventHelper::SendEvent(
            Game::Scripts::GameEventCode::CarDestroy, stream);
    }
}

// Block is shared by the whole client, so another player's car leaving must not release it while
// the local car is wrecked.
void CarDestroy::OnDestroy() {
    // The revival that would have freed the pedals goes with the car.
    if (IsMine())
        InputModel::Block = false;
}
