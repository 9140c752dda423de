/*
 * Decides a bot's steering from plain numbers, without touching the scene. ChooseTarget picks the
 * point to drive to, and Decide compares its direction with the car's heading and turns the result
 * into pedals. Decide keeps timers between calls, so each bot needs its own BotBrain and Decide
 * should run once per time step.
 */
#include "game/bots/BotBrain.h"

#include <cmath>

namespace Game::Scripts::Bots {

namespace {

constexpr float Deg2Rad = 3.14159265f / 180.f;

float Distance(Platform::Vec2 a, Platform::Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

// Takes the short way round: 270 becomes fmod(450, 360) - 180 = -90, and -270 gives a remainder of
// -90, lifted to 270, so 90.
float WrapDegrees(float degrees) {
    degrees = std::fmod(degrees + 180.f, 360.f);
    if (degrees < 0.f)
        degrees += 360.f;
    return degrees - 180.f;
}

// Negating x makes angles grow counter-clockwise from up: (0, 1) gives 0 and (-1, 0) gives 90.
// AheadOf is the inverse for unit vectors.
float HeadingOf(Platform::Vec2 d) {
    return std::atan2(-d.x, d.y) / Deg2Rad;
}

Platform::Vec2 AheadOf(float heading) {
    return {-std::sin(heading * Deg2Rad), std::cos(heading * Deg2Rad)};
}

float BotBrain::AheadLength(float speed) {
    return FeelerAhead + std::fabs(speed) * SpeedShare;
}

Platform::Vec2 BotBrain::ChooseTarget(Platform::Vec2 car, Platform::Vec2 end,
                                      std::span<const Platform::Vec2> pickups) {
    Platform::Vec2 best = end;
    // The detour allowance is added once, up front: with the end 100 away, a pickup route of 108
    // beats 110, and the next pickup must then beat 108.
    float bestWay = Distance(car, end) + PickupDetour;
    for (const Platform::Vec2 at : pickups) {
        const float way = Distance(car, at) + Distance(at, end);
        if (way < bestWay && Distance(car, at) > 1.f) {
            bestWay = way;
            best = at;
        }
    }
    return best;
}

BotControls BotBrain::Decide(const BotSenses& senses) {
    BotControls controls;
    const float toTarget = WrapDegrees(HeadingOf(senses.Target - senses.Car) - senses.Heading);
    // While backing out, feelers and target are ignored and the wheel stays as chosen when the car
    // got stuck.
    if (_backingFor > 0.f) {
        _backingFor -= senses.Dt;
        controls.Down = 1.f;
        controls.Left = _backSteer > 0.f ? 1.f : 0.f;
        controls.Right = _backSteer < 0.f ? 1.f : 0.f;
        return controls;
    }

    float steer = toTarget;
    // An obstacle ahead outranks the side feelers, which count only below 4.2 units. At speed 10
    // the limit ahead is 12.
    if (senses.Ahead < AheadLength(senses.Speed))
        steer = senses.Left >= senses.Right ? 60.f : -60.f;  // round it on the freer side
    else if (senses.Left < FeelerSide * 0.7f)
        steer = -30.f;
    else if (senses.Right < FeelerSide * 0.7f)
        steer = 30.f;
    controls.Up = 1.f;
    controls.Left = steer > AimTolerance ? 1.f : 0.f;
    controls.Right = steer < -AimTolerance ? 1.f : 0.f;

    // Slow with the pedal down, and not because it is wrecked: stuck against something.
    _slowFor =
        (std::fabs(senses.Speed) < StuckSpeed && !senses.Wrecked) ? _slowFor + senses.Dt : 0.f;
    if (_slowFor > StuckSeconds) {
        _slowFor = 0.f;
        // Reverse starts with the next call; this one still returns the forward controls set
        // above.
        _backingFor = BackOutSeconds;
        // Backwards the turn is mirrored: steer the same way to swing the nose towards it.
        _backSteer = toTarget >= 0.f ? -1.f : 1.f;
        ++_stuckCount;
    }
    return controls;
}

}  // namespace Game::Scripts::Bots
