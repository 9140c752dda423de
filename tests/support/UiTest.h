#pragma once

#include <memory>
#include <string>

#include "platform/input/InputSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineTest.h"
#include "support/UiSystems.h"

namespace TestSupport {

/// An engine with the input and UI systems (no renderer) and one canvas, with helpers to place
/// elements and to press the pointer as a player would.
class UiTest : public EngineTest {
public:
    UiTest() {
        const UiSystems systems = AddUiSystems(Engine);
        Input = systems.Input;
        Ui = systems.Ui;
        CanvasObject = &ActiveScene().CreateObject<Platform::RectTransform>("Canvas");
        CanvasObject->AddComponent<Platform::Canvas>();
    }

protected:
    static Platform::RectTransform& RectOf(Platform::GameObject& object) {
        return static_cast<Platform::RectTransform&>(object.GetTransform());
    }
    /// An element centred at a canvas point (anchored to the bottom-left corner).
    Platform::GameObject& Box(Platform::GameObject& parent, const std::string& name,
                              Platform::Vec2 centre, Platform::Vec2 size) {
        Platform::GameObject& object = parent.CreateChild<Platform::RectTransform>(name);
        RectOf(object).Place({0.f, 0.f}, {0.f, 0.f}, {0.5f, 0.5f}, centre, size);
        return object;
    }
    Platform::GameObject& Box(const std::string& name, Platform::Vec2 centre, Platform::Vec2 size) {
        return Box(*CanvasObject, name, centre, size);
    }
    Platform::Image& WithImage(Platform::GameObject& object) {
        return object.AddComponent<Platform::Image>();
    }
    /// A press and release at points, each in its own frame.
    void Tap(Platform::Vec2 down, Platform::Vec2 up) {
        Input->PointerDown(0, down);
        Engine.Step(1.f / 60.f);
        Input->PointerUp(0, up);
        Engine.Step(1.f / 60.f);
    }
    void Tap(Platform::Vec2 at) { Tap(at, at); }

    Platform::Input* Input = nullptr;
    Platform::UiSystem* Ui = nullptr;
    Platform::GameObject* CanvasObject = nullptr;
};

}  // namespace TestSupport
