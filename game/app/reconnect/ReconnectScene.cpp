/*
 * Builds the reconnect screen and wires it to the work behind it. The pipeline component runs the
 * load actions and publishes its progress; the progress component on the canvas listens and writes
 * each value to the slider and the label. The two know each other only through the references set
 * at the end.
 */
#include "game/app/reconnect/ReconnectScene.h"

#include "game/app/reconnect/ReconnectingController.h"
#include "game/app/reconnect/ReconnectingProgressController.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteShapes.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

namespace CoreEngine::Scripts::Reconnecting {

using namespace Platform::UiBuilder;

void ReconnectScene::Fill(Platform::Scene& scene) {
    Platform::GameObject& canvas = CreateCanvas(scene, "Canvas");
    AddImage(Stretch(canvas, "Backdrop"), Platform::Sprites::Square, {0.06f, 0.07f, 0.1f, 1.f},
             false);
    Label(canvas, "Reconnecting...", {0.f, -220.f}, {1280.f, 90.f}, 56.f,
          Platform::TextAnchor::MiddleCenter, {1.f, 0.78f, 0.2f, 1.f})
        .Bold = true;

    Platform::GameObject& pipeline = scene.CreateObject("ReconnectingController");
    // Its Construct uses the injected container to run the actions, so the scene's container has
    // to be installed before this point. Actions stays empty here, which selects the standard
    // reconnection list.
    auto& controller = pipeline.AddComponent<ReconnectingController>();

    Platform::Slider& bar = MakeSlider(canvas, {340.f, -470.f}, 600.f, 0.f);
    bar.Interactable = false;
    if (bar.HandleRect)
        bar.HandleRect->GetGameObject().SetActive(false);  // a bar, not a control
    // Empty until the first action completes and reports its share.
    Platform::Text& percent =
        Label(canvas, "", {340.f, -505.f}, {600.f, 40.f}, 26.f, Platform::TextAnchor::MiddleCenter);
    auto& progress = canvas.AddComponent<ReconnectingProgressController>();
    // The progress component subscribes only if Controller is set by the time it wakes; without it
    // the bar would stay still.
    progress.Controller = controller;
    progress.Slider = bar;
    progress.Text = percent;
}

}  // namespace CoreEngine::Scripts::Reconnecting
