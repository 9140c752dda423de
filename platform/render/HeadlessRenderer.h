#pragma once

#include <string>

#include "platform/render/SdlHandles.h"
#include "platform/render/SdlRenderer.h"

namespace Platform {

/// Settings of an off-screen renderer.
struct HeadlessRendererDef {
    int Width = 1280;          ///< pixels
    int Height = 720;          ///< pixels
    std::string AssetsRoot{};  ///< empty: SpritePath::DefaultRoot()
    /// Fill pixels only when they are read (a screenshot, PixelAt), not at every call: the
    /// same picture, and frames nobody looks at cost no fill.
    bool FillWhenRead = true;
};

/// Draws in software into a surface in memory: no display, no video driver needed.
class HeadlessRenderer final : public SdlRenderer {
public:
    explicit HeadlessRenderer(HeadlessRendererDef def = {});
    ~HeadlessRenderer() override;

    int OutputWidth() const override { return _width; }
    int OutputHeight() const override { return _height; }
    bool HasWindow() const override { return false; }

    /// The pixel at (x, y) of what has been drawn, as RGBA (for tests).
    Color PixelAt(int x, int y);

private:
    SurfacePtr _surface;
    RendererPtr _native;  // after _surface: draws into it, so goes first
    int _width;
    int _height;
};

}  // namespace Platform
