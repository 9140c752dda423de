/*
 * Draws a frame in a fixed order: background, world sprites by SortingOrder, layers, waiting
 * screenshots, then Present. With a window, all of this goes to a FrameRecorder, which decides at
 * Present whether the window needs painting; otherwise it goes straight to the renderer. DrawWorld
 * gathers the visible sprites afresh each time but keeps the camera until the engine's structure
 * revision changes.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace Platform {
namespace {

// Appends parents before their children. An inactive or unbuilt object cuts off its whole subtree,
// while a disabled or hidden sprite leaves out only itself.
void Collect(const GameObject& object, std::vector<SpriteRenderer*>& out) {
    if (!object.ActiveSelf() || !object.IsBuilt())
        return;
    for (const auto& component : object.Components())
        if (auto* sprite = dynamic_cast<SpriteRenderer*>(component.get()))
            if (sprite->Enabled() && !sprite->Hidden)
                out.push_back(sprite);
    for (const auto& child : object.Children())
        Collect(*child, out);
}

}  // namespace

RenderSystem::RenderSystem(std::unique_ptr<IRenderer> renderer, RenderDef def)
    : _renderer(std::move(renderer)), _def(def) {
    // Reads the member, as the parameter has been moved from. The recorder keeps a reference to
    // the renderer, so it is declared after it and destroyed first.
    if (_renderer->HasWindow())
        _recorder = std::make_unique<FrameRecorder>(*_renderer);
}

void RenderSystem::AddLayer(std::shared_ptr<IRenderLayer> layer) {
    _layers.push_back(std::move(layer));
}

void RenderSystem::RequestScreenshot(std::string path,
                                     std::function<void(const Result<void>&)> done) {
    _shots.push_back({std::move(path), std::move(done)});
}

ScreenMapping RenderSystem::Mapping() const {
    return ScreenMapping::Fit(_renderer->OutputWidth(), _renderer->OutputHeight());
}

void RenderSystem::Render(Engine& engine) {
    if (_def.DrawOnlyForScreenshots && _shots.empty())
        return;
    const ScreenMapping mapping = Mapping();
    IRenderer& target = _recorder ? static_cast<IRenderer&>(*_recorder) : *_renderer;
    DrawWorld(engine, target, mapping);
    for (const auto& layer : _layers)
        layer->DrawLayer(engine, target, mapping);
    ++_stats.FramesDrawn;

    // Taken out of the member first, so a Done callback can request another screenshot without
    // disturbing this loop; that one waits for the next drawn frame.
    auto shots = std::move(_shots);
    _shots.clear();
    for (auto& shot : shots) {
        Result<void> result = target.SaveScreenshot(shot.Path);
        if (result)
            Log::Info("RenderSystem: screenshot written to " + shot.Path);
        else
            Log::Error("RenderSystem: " + result.ErrorText());
        if (shot.Done)
            shot.Done(result);
    }
    // Must follow the screenshots, because Present empties the recorder. A frame saved through the
    // recorder counts as drawn, never as unchanged.
    target.Present();
    if (_recorder && !_recorder->LastFrameDrawn())
        ++_stats.FramesUnchanged;
}

void RenderSystem::DrawWorld(Engine& engine, IRenderer& renderer, const ScreenMapping& mapping) {
    // The search walks every object: done again only when the trees changed.
    if (!_cameraFound || _cameraRevision != engine.StructureRevision()) {
        _camera = Camera::Main(engine);
        _cameraRevision = engine.StructureRevision();
        // Marks that a search was made, not that it succeeded, so a missing camera is not searched
        // for every frame either.
        _cameraFound = true;
    }
    const Camera* camera = _camera;
    const Color background = camera ? camera->Background : _def.NoCamera;
    // Screen y points up and output y down, so the top-left corner is at y = Screen::Height.
    const Vec2 topLeft = mapping.ToOutput({0.f, Screen::Height});
    const Vec2 bottomRight = mapping.ToOutput({Screen::Width, 0.f});
    // One pass over the pixels when the picture fills the output (no bars to paint).
    const bool bars = topLeft.x >= 0.5f || topLeft.y >= 0.5f ||
                      bottomRight.x <= static_cast<float>(mapping.OutputWidth) - 0.5f ||
                      bottomRight.y <= static_cast<float>(mapping.OutputHeight) - 0.5f;
    renderer.Clear(bars ? _def.Letterbox : background);
    if (bars)
        renderer.FillRect(topLeft, bottomRight, background);
    _stats.Sprites = 0;
    if (!camera)
        return;

    _visible.clear();
    for (Scene* scene : engine.Scenes().AllScenes())
        for (const auto& root : scene->RootObjects())
            Collect(*root, _visible);
    // Stable, so sprites of equal order keep their tree order and later ones cover earlier ones. A
    // changing order among equals would also make the recorder see a different frame.
    std::stable_sort(_visible.begin(), _visible.end(),
                     [](const SpriteRenderer* a, const SpriteRenderer* b) {
                         return a->SortingOrder < b->SortingOrder;
                     });

    // Drawn poses: bodies (and a camera riding one) between their last two physics steps.
    Vec3 eye;
    float cameraTurn = 0.f;
    camera->GetTransform().DrawnPose(eye, cameraTurn);
    for (const SpriteRenderer* sprite : _visible) {
        const Color tint = sprite->Color.WithAlpha(sprite->Color.a * sprite->Opacity);
        if (tint.a <= 0.f)
            continue;
        const Transform& t = sprite->GetTransform();
        Vec3 position;
        float rotation = 0.f;
        t.DrawnPose(position, rotation);
        const float depth = position.z - eye.z;
        // Also drops sprites behind the camera, whose depth is negative; ScreenScaleAt would clamp
        // that depth and give them a huge size.
        if (depth < camera->NearDistance)
            continue;
        const Vec3 centre = camera->WorldToScreenPointFrom(eye, cameraTurn, position);
        const float scale = camera->ScreenScaleAt(depth);
        const Vec3 lossy = t.LossyScale();
        const Vec2 half{sprite->Size.x * lossy.x * scale * 0.5f,
                        sprite->Size.y * lossy.y * scale * 0.5f};
        // Half the diagonal covers the sprite at any turn: a half size of 30 by 40 reaches 50, so
        // it is skipped once its centre is more than 50 units outside the screen.
        const float reach = half.Length();
        if (centre.x + reach < 0.f || centre.x - reach > Screen::Width || centre.y + reach < 0.f ||
            centre.y - reach > Screen::Height)
            continue;
        const float turn = rotation - cameraTurn;
        // Listed in the corner order Quad asks for, with y up; ToOutput turns them to y down after
        // the rotation.
        const Vec2 local[4] = {
            {-half.x, half.y}, {half.x, half.y}, {half.x, -half.y}, {-half.x, -half.y}};
        Quad quad;
        for (int i = 0; i < 4; ++i)
            quad.Corners[i] = mapping.ToOutput(centre.XY() + local[i].Rotated(turn));
        renderer.DrawSprite(sprite->Sprite, quad, tint);
        ++_stats.Sprites;
    }
}

}  // namespace Platform
