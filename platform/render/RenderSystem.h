#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "platform/core/Engine.h"
#include "platform/render/FrameRecorder.h"
#include "platform/render/IRenderLayer.h"
#include "platform/render/IRenderer.h"
#include "platform/render/Screen.h"

namespace Platform {

class Camera;
class SpriteRenderer;

/// Settings of the render system.
struct RenderDef {
    /// Draw only frames that a screenshot waits for (headless runs that draw for nobody).
    bool DrawOnlyForScreenshots = false;
    /// The bars around the 16:9 picture.
    Color Letterbox = Color::Black();
    /// What the screen shows where there is no camera.
    Color NoCamera{0.08f, 0.08f, 0.1f, 1.f};
};

/// What the last drawn frame held.
struct RenderStats {
    int Sprites = 0;  ///< world sprites drawn (after culling)
    int FramesDrawn = 0;
    /// Of those, frames the same as the one a window showed already, so not painted again.
    int FramesUnchanged = 0;
};

/// Draws each frame in the Render hook: the world sprites through the main camera, then the
/// layers (the UI canvases) in the order added, then shows it. A window is painted only when
/// the frame differs from the one it shows (FrameRecorder).
class RenderSystem final : public EngineSystem {
public:
    explicit RenderSystem(std::unique_ptr<IRenderer> renderer, RenderDef def = {});

    void Render(Engine& engine) override;

    /// Adds a layer drawn over the world; the layer must outlive the system.
    void AddLayer(std::shared_ptr<IRenderLayer> layer);
    /// Writes the next drawn frame to a PNG file; `done` gets the outcome.
    void RequestScreenshot(std::string path, std::function<void(const Result<void>&)> done = {});
    bool ScreenshotPending() const { return !_shots.empty(); }

    IRenderer& Renderer() const { return *_renderer; }
    /// Where the screen lies on the renderer's output now.
    ScreenMapping Mapping() const;
    const RenderStats& Stats() const { return _stats; }

    /// The engine's render system, or nullptr when none was added.
    static RenderSystem* Of(const Engine& engine) { return engine.GetSystem<RenderSystem>(); }

private:
    struct Shot {
        std::string Path;
        std::function<void(const Result<void>&)> Done;
    };
    void DrawWorld(Engine& engine, IRenderer& renderer, const ScreenMapping& mapping);

    std::unique_ptr<IRenderer> _renderer;
    std::unique_ptr<FrameRecorder> _recorder;  // with a window: what the frame is drawn on
    RenderDef _def;
    std::vector<std::shared_ptr<IRenderLayer>> _layers;
    std::vector<Shot> _shots;
    std::vector<SpriteRenderer*> _visible;  // reused each frame
    const Camera* _camera = nullptr;
    std::uint64_t _cameraRevision = 0;
    bool _cameraFound = false;
    RenderStats _stats;
};

}  // namespace Platform
