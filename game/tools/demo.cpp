/*
 * Collects the scene's cars at Start and moves control among them by enabling one CarBehavior and
 * disabling the others.
 */
#include "game/tools/demo.h"

#include "base/Log.h"
#include "game/gameplay/CarBehavior.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"

namespace CoreEngine::Scripts::DebugCore {

void demo::Start() {
    cars.clear();
    for (CarBehavior* car : GetEngine().FindObjectsOfType<CarBehavior>())
        cars.emplace_back(*car);
}

void demo::Control(int index) {
    // Disabling the whole list first leaves at most one car in control, whatever was enabled
    // before.
    for (auto& car : cars)
        if (car)
            car->SetEnabled(false);
    current = index;
    if (cars[current])
        cars[current]->SetEnabled(true);
    Platform::Log::Info("demo: car " + std::to_string(current) + " in control");
}

void demo::Update() {
    const Platform::Input* input = Platform::InputSystem::Of(GetEngine());
    if (!input)
        return;
    // Signed, so that with no cars count - 1 is -1 and E does nothing. With three cars E stops at
    // index 2; there is no wrap-around.
    const int count = static_cast<int>(cars.size());
    if (input->GetKeyDown(Platform::Key::E) && current < count - 1)
        Control(current + 1);
    if (input->GetKeyDown(Platform::Key::Q) && current > 0)
        Control(current - 1);
}

}  // namespace CoreEngine::Scripts::DebugCore
