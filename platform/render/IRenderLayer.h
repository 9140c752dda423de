#pragma once

namespace Platform {

class Engine;
class IRenderer;
struct ScreenMapping;

/// Something drawn over the world each frame (the UI canvases).
class IRenderLayer {
public:
    virtual ~IRenderLayer() = default;
    virtual void DrawLayer(Engine& engine, IRenderer& renderer, const ScreenMapping& mapping) = 0;
};

}  // namespace Platform
