#pragma once

#include <cstdint>
#include <random>

namespace Platform {

/// The one seedable source of random numbers.
class Random {
public:
    explicit Random(std::uint32_t seed = 1) : _engine(seed) {}

    void Seed(std::uint32_t seed) { _engine.seed(seed); }
    /// A whole number in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive) {
        if (maxExclusive <= min)
            return min;
        return std::uniform_int_distribution<int>(min, maxExclusive - 1)(_engine);
    }
    /// A real number in [min, max].
    float Range(float min, float max) {
        if (max <= min)
            return min;
        return min + (max - min) * Value();
    }
    /// A real number in [0, 1].
    float Value() {
        return static_cast<float>(_engine() - std::mt19937::min()) /
               static_cast<float>(std::mt19937::max() - std::mt19937::min());
    }

private:
    std::mt19937 _engine;
};

}  // namespace Platform
