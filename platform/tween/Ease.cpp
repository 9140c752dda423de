/*
 * Turns a tween's linear progress into eased progress, with one formula per curve. Evaluate is the
 * entry point: it clamps t, answers the two ends itself and passes the values in between to Raw.
 * Nothing here keeps state, so equal arguments give equal results.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"

namespace Platform {
namespace {

constexpr float BackOvershoot = 1.70158f;

// Four parabolas share the steepness n, which is d squared, so the first reaches exactly 1 at t =
// 1/d. Each later piece is centred on its own middle and raised to meet its neighbours at 1: in
// the second, t = 1/d becomes -0.5/d, giving 0.25 + 0.75. Changing one constant alone breaks the
// joins.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.f / d)
        return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Raw(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.f - (1.f - t) * (1.f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.f * t * t : 1.f - std::pow(-2.f * t + 2.f, 2.f) / 2.f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.f - std::pow(1.f - t, 3.f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.f * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 3.f) / 2.f;
        case Ease::InSine:
            return 1.f - std::cos(t * Pi / 2.f);
        case Ease::OutSine:
            return std::sin(t * Pi / 2.f);
        case Ease::InOutSine:
            return -(std::cos(Pi * t) - 1.f) / 2.f;
        case Ease::InExpo:
            // At t = 0 the power is still 2^-10, about 0.001, so zero is returned outright;
            // OutExpo has the same gap at 1.
            return t <= 0.f ? 0.f : std::pow(2.f, 10.f * t - 10.f);
        case Ease::OutExpo:
            return t >= 1.f ? 1.f : 1.f - std::pow(2.f, -10.f * t);
        case Ease::InOutExpo:
            if (t <= 0.f || t >= 1.f)
                return t;
            return t < 0.5f ? std::pow(2.f, 20.f * t - 10.f) / 2.f
                            : (2.f - std::pow(2.f, -20.f * t + 10.f)) / 2.f;
        case Ease::InBack:
            // Dips below 0 before rising: t = 0.5 gives 0.338 - 0.425, about -0.088. Whatever
            // receives an eased value must accept results outside 0..1 from the back and elastic
            // curves.
            return (BackOvershoot + 1.f) * t * t * t - BackOvershoot * t * t;
        case Ease::OutBack: {
            const float u = t - 1.f;
            return 1.f + (BackOvershoot + 1.f) * u * u * u + BackOvershoot * u * u;
        }
        case Ease::InOutBack: {
            constexpr float c = BackOvershoot * 1.525f;
            return t < 0.5f
                       ? (std::pow(2.f * t, 2.f) * ((c + 1.f) * 2.f * t - c)) / 2.f
                       : (std::pow(2.f * t - 2.f, 2.f) * ((c + 1.f) * (t * 2.f - 2.f) + c) + 2.f) /
                             2.f;
        }
        case Ease::InElastic: {
            if (t <= 0.f || t >= 1.f)
                return t;
            constexpr float c = 2.f * Pi / 3.f;
            return -std::pow(2.f, 10.f * t - 10.f) * std::sin((t * 10.f - 10.75f) * c);
        }
        case Ease::OutElastic: {
            if (t <= 0.f || t >= 1.f)
                return t;
            constexpr float c = 2.f * Pi / 3.f;
            return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * c) + 1.f;
        }
        case Ease::InOutElastic: {
            if (t <= 0.f || t >= 1.f)
                return t;
            constexpr float c = 2.f * Pi / 4.5f;
            // The halves meet at 0.5: there the sine's argument is -1.125 * c, a quarter turn
            // back, so the sine is -1.
            return t < 0.5f
                       ? -(std::pow(2.f, 20.f * t - 10.f) * std::sin((20.f * t - 11.125f) * c)) /
                             2.f
                       : (std::pow(2.f, -20.f * t + 10.f) * std::sin((20.f * t - 11.125f) * c)) /
                                 2.f +
                             1.f;
        }
        case Ease::InBounce:
            return 1.f - OutBounce(1.f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) / 2.f
                            : (1.f + OutBounce(2.f * t - 1.f)) / 2.f;
    }
    // Reached only by a value outside the enum, which then runs linearly.
    return t;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    // The ends are returned exactly, since rounding in cos or pow could leave a finished tween
    // slightly off its end value.
    if (t <= 0.f)
        return 0.f;
    if (t >= 1.f)
        return 1.f;
    return Raw(ease, t);
}

}  // namespace Platform
