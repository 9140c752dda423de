#pragma once

#include <memory>
#include <string>

#include "base/Result.h"
#include "platform/render/SdlRenderer.h"

struct SDL_Window;
union SDL_Event;

namespace Platform {

class Application;

/// Settings of the game window.
struct WindowRendererDef {
    std::string Title = "Bumper Rally";
    int Width = 1280;  ///< window size in screen coordinates at start
    int Height = 720;
    bool Vsync = true;
    std::string AssetsRoot{};  ///< empty: SpritePath::DefaultRoot()
};

/// A resizable window with a hardware renderer when one is available (software otherwise).
/// The picture keeps 16:9 with bars; the window can be resized and minimised freely.
class WindowRenderer final : public SdlRenderer {
public:
    /// Opens the window; an error when there is no display or SDL cannot start its video.
    /// Tells `application` that a window is shown while the renderer lives.
    static Result<std::unique_ptr<WindowRenderer>> Create(WindowRendererDef def,
                                                          Application& application);
    ~WindowRenderer() override;

    int OutputWidth() const override;
    int OutputHeight() const override;
    bool HasWindow() const override { return true; }
    bool ShowsLastFrame() const override { return _shown && !_spoilt; }
    SDL_Window* Window() const { return _window; }

protected:
    void Show() override;

private:
    WindowRenderer(std::string assetsRoot, Application& application);
    // Sees window events as SDL queues them, whoever polls them.
    static int Watch(void* self, SDL_Event* event);

    Application& _application;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _native = nullptr;
    bool _watching = false;
    bool _shown = false;   // a frame was presented
    bool _spoilt = false;  // the window lost or resized what it shows since then
};

}  // namespace Platform
