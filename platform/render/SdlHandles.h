#pragma once

#include <memory>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace Platform {

// Out of line, so that a header holding a handle need not include SDL.
struct SdlSurfaceDeleter {
    void operator()(SDL_Surface* surface) const;
};
struct SdlTextureDeleter {
    void operator()(SDL_Texture* texture) const;
};
struct SdlRendererDeleter {
    void operator()(SDL_Renderer* renderer) const;
};
/// An SDL surface we own.
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;
/// A texture we own; it must go before the SDL_Renderer that made it.
using TexturePtr = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlRendererDeleter>;

}  // namespace Platform
