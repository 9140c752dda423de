#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class CarBehavior;

namespace CoreEngine::Scripts::DebugCore {

/// Switches the driven car of a practice scene: E to the next car, Q to the previous one.
class demo final : public Platform::Component {
public:
    std::vector<Platform::Ref<CarBehavior>> cars;
    /// Index in `cars` of the car in control.
    int current = 0;

    void Start() override;
    void Update() override;

private:
    void Control(int index);
};

}  // namespace CoreEngine::Scripts::DebugCore
