/*
 * Frees surfaces, textures and renderers when their owning pointers let go, keeping the SDL calls
 * out of the header.
 */
#include "platform/render/SdlHandles.h"

#include <SDL.h>

namespace Platform {

void SdlSurfaceDeleter::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}

void SdlTextureDeleter::operator()(SDL_Texture* texture) const {
    SDL_DestroyTexture(texture);
}

void SdlRendererDeleter::operator()(SDL_Renderer* renderer) const {
    SDL_DestroyRenderer(renderer);
}

}  // namespace Platform
