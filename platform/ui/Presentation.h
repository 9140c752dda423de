#pragma once

#include <string>

#include "base/Result.h"

namespace Platform {

class Engine;
class InputSystem;
class RenderSystem;
class UiSystem;

/// How the game is shown.
struct PresentationDef {
    /// No window: draw in software off screen (SDL's video is never started).
    bool Headless = false;
    /// Headless: draw only frames that a screenshot waits for.
    bool DrawOnlyForScreenshots = false;
    int Width = 1280;  ///< window or headless surface, pixels
    int Height = 720;
    bool Vsync = true;
    std::string AssetsRoot{};  ///< empty: SpritePath::DefaultRoot()
};

/// The input, UI and render systems of an engine, added in that order (input first, so the UI
/// sees this frame's pointer events; the UI drawn as the renderer's layer over the world).
struct Presentation {
    InputSystem* Input = nullptr;
    UiSystem* Ui = nullptr;
    RenderSystem* Render = nullptr;

    /// Adds the systems; an error when a window was asked for and cannot open (no display).
    static Result<Presentation> Install(Engine& engine, const PresentationDef& def);
};

}  // namespace Platform
