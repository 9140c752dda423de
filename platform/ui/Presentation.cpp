/*
 * Builds the input, UI and render systems for a window or an off-screen surface and hands them to
 * the engine. The renderer is chosen first, then the systems are made, linked and added in order.
 */
#include "platform/ui/Presentation.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/input/SdlInputSource.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/WindowRenderer.h"
#include "platform/ui/UiSystem.h"

namespace Platform {

Result<Presentation> Presentation::Install(Engine& engine, const PresentationDef& def) {
    std::unique_ptr<IRenderer> renderer;
    std::unique_ptr<IInputSource> source;
    RenderDef renderDef;
    if (def.Headless) {
        renderer = std::make_unique<HeadlessRenderer>(
            HeadlessRendererDef{def.Width, def.Height, def.AssetsRoot});
        renderDef.DrawOnlyForScreenshots = def.DrawOnlyForScreenshots;
    } else {
        WindowRendererDef windowDef;
        windowDef.Width = def.Width;
        windowDef.Height = def.Height;
        windowDef.Vsync = def.Vsync;
        windowDef.AssetsRoot = def.AssetsRoot;
        auto window = WindowRenderer::Create(windowDef, engine.App());
        // Returns before a system is added, so a failed window leaves the engine's list of systems
        // as it was.
        if (!window)
            return Error{window.ErrorText()};
        renderer = std::move(window).Value();
        source = std::make_unique<SdlInputSource>();
    }
    Presentation presentation;
    // Headless runs pass a null source here, as only the window branch creates one.
    auto input = std::make_shared<InputSystem>(std::move(source));
    auto ui = std::make_shared<UiSystem>();
    auto render = std::make_shared<RenderSystem>(std::move(renderer), renderDef);
    render->AddLayer(ui);
    // Plain pointers that own nothing, taken before the shared pointers are moved away below.
    presentation.Input = input.get();
    presentation.Ui = ui.get();
    presentation.Render = render.get();
    engine.AddSystem(std::move(input));
    engine.AddSystem(std::move(ui));
    engine.AddSystem(std::move(render));
    return presentation;
}

}  // namespace Platform
