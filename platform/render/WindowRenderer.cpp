/*
 * Opens an SDL window, draws through a renderer bound to it, and tracks whether the last presented
 * frame is still intact. Create acquires the video subsystem, window, renderer and event watch in
 * that order, and the destructor releases them in reverse. Show marks a frame as presented, while
 * Watch marks it spoilt when the window or device changes, and ShowsLastFrame combines the two
 * flags.
 */
#include "platform/render/WindowRenderer.h"

#include <SDL.h>

#include "base/Log.h"
#include "platform/core/Application.h"
#include "platform/render/SpritePath.h"

namespace Platform {

WindowRenderer::WindowRenderer(std::string assetsRoot, Application& application)
    : SdlRenderer(std::move(assetsRoot)), _application(application) {}

Result<std::unique_ptr<WindowRenderer>> WindowRenderer::Create(WindowRendererDef def,
                                                               Application& application) {
    // SDL counts these starts, and the destructor's SDL_QuitSubSystem balances this one. On
    // failure no object exists yet, so nothing is left to balance.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return Error{std::string("cannot start the video: ") + SDL_GetError()};
    // From here on an early return destroys this object, and the destructor releases only what was
    // acquired.
    std::unique_ptr<WindowRenderer> renderer(new WindowRenderer(
        def.AssetsRoot.empty() ? SpritePath::DefaultRoot() : def.AssetsRoot, application));
    renderer->_window =
        SDL_CreateWindow(def.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         def.Width, def.Height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!renderer->_window)
        return Error{std::string("cannot open a window: ") + SDL_GetError()};
    SDL_SetWindowMinimumSize(renderer->_window, 320, 180);
    const Uint32 vsync = def.Vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    renderer->_native = SDL_CreateRenderer(renderer->_window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!renderer->_native) {
        Log::Warning(std::string("WindowRenderer: no hardware renderer (") + SDL_GetError() +
                     "), drawing in software");
        renderer->_native = SDL_CreateRenderer(renderer->_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer->_native)
        return Error{std::string("cannot make a renderer: ") + SDL_GetError()};
    renderer->Attach(renderer->_native);
    // SDL keeps the raw pointer. The object lives on the heap, so its address holds when the
    // unique_ptr is moved to the caller.
    SDL_AddEventWatch(&WindowRenderer::Watch, renderer.get());
    renderer->_watching = true;
    application.SetWindowShown(true);
    return renderer;
}

WindowRenderer::~WindowRenderer() {
    // The watch goes first so that no event reaches an object being torn down. Textures go before
    // the renderer that made them, and the renderer before its window.
    if (_watching)
        SDL_DelEventWatch(&WindowRenderer::Watch, this);
    ReleaseTextures();
    if (_native)
        SDL_DestroyRenderer(_native);
    if (_window) {
        SDL_DestroyWindow(_window);
        _application.SetWindowShown(false);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Measured in pixels, which on a high-DPI display can exceed the window size: 1280 wide at a scale
// of two gives 2560. Stays 0 if SDL cannot tell.
int WindowRenderer::OutputWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_native, &w, &h);
    return w;
}

int WindowRenderer::OutputHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_native, &w, &h);
    return h;
}

int WindowRenderer::Watch(void* self, SDL_Event* event) {
    auto& renderer = *static_cast<WindowRenderer*>(self);
    switch (event->type) {
        case SDL_WINDOWEVENT:
            // A watch receives the events of every window, so those of others are passed over.
            if (event->window.windowID != SDL_GetWindowID(renderer._window))
                break;
            switch (event->window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    renderer._spoilt = true;
                    break;
                default:
                    break;
            }
            break;
        // After a reset the contents of render targets or textures may be lost, so the last frame
        // no longer counts as shown.
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            renderer._spoilt = true;
            break;
        default:
            break;
    }
    // SDL ignores the result of an event watch, so the event stays in the queue either way.
    return 1;
}

void WindowRenderer::Show() {
    SDL_RenderPresent(_native);
    _shown = true;
    _spoilt = false;
}

}  // namespace Platform
