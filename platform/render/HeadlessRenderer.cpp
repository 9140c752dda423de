/*
 * Sets up an SDL software renderer that draws into a surface in memory and hands it to the
 * SdlRenderer base, which does the drawing. PixelAt reads that surface back.
 */
#include "platform/render/HeadlessRenderer.h"

#include <SDL.h>

#include <algorithm>

#include "base/Assert.h"
#include "platform/render/SpritePath.h"

namespace Platform {

HeadlessRenderer::HeadlessRenderer(HeadlessRendererDef def)
    : SdlRenderer(def.AssetsRoot.empty() ? SpritePath::DefaultRoot() : def.AssetsRoot),
      _width(std::max(1, def.Width)),
      _height(std::max(1, def.Height)) {
    // Created here and not in the initialiser list, because _surface is declared before _width and
    // _height and would be built from unset sizes.
    _surface.reset(
        SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_ARGB8888));
    BUMPER_ASSERT(_surface, "HeadlessRenderer: cannot allocate the frame surface");
    _native.reset(SDL_CreateSoftwareRenderer(_surface.get()));
    BUMPER_ASSERT(_native, "HeadlessRenderer: cannot make a software renderer");
    Attach(_native.get());
    if (def.FillWhenRead)
        DrawLater();
}

HeadlessRenderer::~HeadlessRenderer() {
    // Textures belong to the renderer: the base drops them first.
    ReleaseTextures();
}

Color HeadlessRenderer::PixelAt(int x, int y) {
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        return Color::Clear();
    Flush();
    // SDL batches its calls, so the surface may lack them until this flush.
    SDL_RenderFlush(_native.get());
    // The pitch is in bytes per row: with a pitch of 5120, pixel (3, 2) lies at 2 * 5120 + 3 * 4 =
    // 10252.
    Uint32 pixel = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(_surface->pixels) +
                                                    y * _surface->pitch + x * 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(pixel, _surface->format, &r, &g, &b, &a);
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}

}  // namespace Platform
