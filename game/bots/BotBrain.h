#pragma once

#include <span>

#include "platform/core/Math.h"

namespace Game::Scripts::Bots {

/// What a bot knows of its car in one frame: where it is, which way it points, what its three
/// feelers found, and where it wants to go.
struct BotSenses {
    Platform::Vec2 Car;
    float Heading = 0.f;  // degrees, 0 up, counter-clockwise
    float Speed = 0.f;    // signed, world units a second
    Platform::Vec2 Target;
    float Ahead = 0.f;     // free length of the feeler ahead; AheadLength(Speed) when nothing
    float Left = 0.f;      // free length of the feeler at +FeelerAngle; FeelerSide when nothing
    float Right = 0.f;     // at -FeelerAngle
    bool Wrecked = false;  // the pedals do nothing
    float Dt = 0.f;        // seconds since the last decision
};

/// The pedals and steering the bot asks for, 0 .. 1 each, as InputModel takes them.
struct BotControls {
    float Up = 0.f;
    float Down = 0.f;
    float Left = 0.f;
    float Right = 0.f;
};

/// A bot's decisions, apart from the scene so that they can be tried on made-up situations:
/// steer at the target unless a feeler finds something in the way, then round it on the freer
/// side; when the car stays slow with the pedal down it is stuck, and backs out with the wheel
/// turned so that its nose swings towards the target.
class BotBrain {
public:
    static constexpr float AimTolerance = 7.f;  // degrees off the target still driven straight
    static constexpr float FullLock = 35.f;     // degrees off from which the wheel is full over
    static constexpr float FeelerAhead = 9.f;   // world units, plus SpeedShare of the speed
    static constexpr float SpeedShare = 0.3f;
    static constexpr float FeelerSide = 6.f;     // world units
    static constexpr float FeelerAngle = 35.f;   // degrees off the heading
    static constexpr float PickupDetour = 10.f;  // world units a pickup may lengthen the way
    static constexpr float StuckSpeed = 1.f;
    static constexpr float StuckSeconds = 1.2f;  // slow this long with the pedal down: stuck
    static constexpr float BackOutSeconds = 1.1f;

    static float AheadLength(float speed);
    /// The end point, or the pickup that lengthens the way there least, if by under
    /// PickupDetour; one the car is on already does not count.
    static Platform::Vec2 ChooseTarget(Platform::Vec2 car, Platform::Vec2 end,
                                       std::span<const Platform::Vec2> pickups);

    BotControls Decide(const BotSenses& senses);

    bool BackingOut() const { return _backingFor > 0.f; }
    int StuckCount() const { return _stuckCount; }

private:
    float _slowFor = 0.f;
    float _backingFor = 0.f;
    float _backSteer = 0.f;
    int _stuckCount = 0;
};

/// Degrees in (-180, 180].
float WrapDegrees(float degrees);
/// The heading (0 up, counter-clockwise) that points along `d`.
float HeadingOf(Platform::Vec2 d);
/// The unit vector a car with this heading drives along.
Platform::Vec2 AheadOf(float heading);

}  // namespace Game::Scripts::Bots
