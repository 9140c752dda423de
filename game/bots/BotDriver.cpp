/*
 * Connects BotBrain to the running game. Each Update finds the car and end point, gathers
 * position, speed, pickups and feeler lengths into a BotSenses, lets the brain decide, and writes
 * the answer into the static InputModel. A separate path counts WinRace signals and presses the
 * back button once enough wins are reached.
 */
#include "game/bots/BotDriver.h"

#include <vector>

#include "base/Log.h"
#include "game/app/signals/GameplaySignals.h"
#include "game/gameplay/AddXpTrigger.h"
#include "game/gameplay/BackToMenu.h"
#include "game/gameplay/CarBehavior.h"
#include "game/gameplay/CircleEndRaceController.h"
#include "game/gameplay/InputModel.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/di/DiContainer.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/signals/SignalBus.h"

namespace Game::Scripts::Bots {

void BotDriver::Inject(Platform::DiContainer& container) {
    _signalBus = container.Resolve<Platform::SignalBus>();
}

void BotDriver::Start() {
    InputModel::Reset();
    // The callback captures `this`, so the subscription is held in a member and released in
    // OnDestroy.
    _onWin = _signalBus->Subscribe<GameplaySignals::WinRace>([this] {
        ++_wins;
        // With the default of 3, the first two wins return here and the third leaves; zero or less
        // never leaves.
        if (LeaveAfterWins <= 0 || _wins < LeaveAfterWins)
            return;
        Platform::Log::Info("BotDriver: " + std::to_string(_wins) +
                            " wins; leaving for the next match");
        if (auto* back = GetEngine().FindObjectOfType<BackToMenu>())
            back->OnClick();
    });
}

void BotDriver::OnDestroy() {
    _onWin.Reset();
    InputModel::Reset();  // the menu gets no held pedals
}

// Looks up only what is not held yet, so it can be called every frame: it fails until both the car
// and the end point exist, and searches again if a reference becomes empty.
bool BotDriver::FindCar() {
    if (!_car)
        if (Platform::GameObject* local = GetEngine().FindWithTag("Player"))
            _car = local->GetComponent<::CarBehavior>();
    if (!_end)
        _end = GetEngine().FindObjectOfType<CircleEndRaceController>();
    return _car && _end;
}

void BotDriver::Feel(BotSenses& senses) const {
    auto* body = _car->GetComponent<Platform::Rigidbody2D>();
    const Platform::PhysicsWorld& world =
        Platform::PhysicsWorld::Of(_car->GetGameObject().GetScene());
    Platform::RaycastFilter2D filter;
    // Only solid colliders count as obstacles; trigger areas do not shorten a feeler.
    filter.HitTriggers = false;
    // The rays start at the car's own position, so its body has to be left out or it could block
    // them.
    filter.IgnoreBody = body;
    // Returns the full length when nothing is hit, which the brain reads as a clear way. Positive
    // turns go left, as headings grow counter-clockwise.
    auto free = [&](float turn, float length) {
        const Platform::Vec2 to = senses.Car + AheadOf(senses.Heading + turn) * length;
        const Platform::RaycastHit2D hit = world.Raycast(senses.Car, to, filter);
        return hit ? hit.Distance : length;
    };
    // Must use the same AheadLength as Decide, which treats any shorter value as an obstacle.
    senses.Ahead = free(0.f, BotBrain::AheadLength(senses.Speed));
    senses.Left = free(BotBrain::FeelerAngle, BotBrain::FeelerSide);
    senses.Right = free(-BotBrain::FeelerAngle, BotBrain::FeelerSide);
}

void BotDriver::Update() {
    if (!FindCar())
        return;
    BotSenses senses;
    senses.Car = _car->GetTransform().Position().XY();
    senses.Heading = _car->GetTransform().Rotation();
    senses.Speed = _car->speed;
    senses.Wrecked = InputModel::Block;
    senses.Dt = GetEngine().GetTime().DeltaTime;
    std::vector<Platform::Vec2> pickups;
    for (AddXpTrigger* pickup : GetEngine().FindObjectsOfType<AddXpTrigger>())
        pickups.push_back(pickup->GetTransform().Position().XY());
    _target = BotBrain::ChooseTarget(senses.Car, _end->GetTransform().Position().XY(), pickups);
    senses.Target = _target;
    // Comes after Car, Heading and Speed are filled in, because the rays are built from them.
    Feel(senses);

    // Comparing the count around Decide logs each stuck event once, not on every frame of backing
    // out.
    const int stuckBefore = _brain.StuckCount();
    const BotControls controls = _brain.Decide(senses);
    InputModel::Up = controls.Up;
    InputModel::Down = controls.Down;
    InputModel::Left = controls.Left;
    InputModel::Right = controls.Right;
    if (_brain.StuckCount() != stuckBefore)
        Platform::Log::Info("BotDriver: stuck, backing out (" +
                            std::to_string(_brain.StuckCount()) + ")");
}

}  // namespace Game::Scripts::Bots
