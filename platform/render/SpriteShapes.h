#pragma once

#include <string_view>

#include "platform/render/SdlHandles.h"

namespace Platform {

/// A procedural shape drawn into a new RGBA surface.
struct ShapeImage {
    SurfacePtr Surface;
    int Border = 0;  ///< texture pixels kept unstretched when drawn sliced
};

/// Draws the shapes named in Sprites (Sprite.h), antialiased by drawing at four times the size
/// and averaging down.
class SpriteShapes {
public:
    /// The shape of this name, or an empty image when the name is not a shape.
    static ShapeImage Make(std::string_view name);
    static bool IsShape(std::string_view name);
    /// The picture drawn for a sprite that could not be loaded: a magenta checker.
    static SurfacePtr MakeMissing();
};

}  // namespace Platform
