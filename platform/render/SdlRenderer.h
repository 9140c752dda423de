#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/render/IRenderer.h"
#include "platform/render/SdlHandles.h"
#include "platform/render/TextRasterizer.h"

namespace Platform {

class DrawList;

/// The drawing shared by the window and the headless renderer, on an SDL_Renderer that the
/// subclass makes. Sprites load on first use: procedural shapes, else PNGs under the assets root.
class SdlRenderer : public IRenderer {
public:
    ~SdlRenderer() override;

    void Clear(Color colour) override;
    void FillRect(Vec2 min, Vec2 max, Color colour) override;
    void DrawSprite(const Sprite& sprite, const Quad& quad, Color tint,
                    float sliceScale = 0.f) override;
    void DrawText(const TextDraw& text) override;
    SpriteInfo Describe(const Sprite& sprite) override;
    Result<void> SaveScreenshot(const std::string& path) override;
    void Present() override;

    /// Text pictures now cached (for tests of the cache).
    std::size_t CachedTextCount() const { return _texts.size(); }
    /// Times a text picture was drawn anew since the renderer was made.
    int TextRenders() const { return _textRenders; }

protected:
    /// `assetsRoot`: the folder PNG sprites are read from.
    explicit SdlRenderer(std::string assetsRoot);
    /// Called by the subclass once its SDL_Renderer exists; the subclass keeps ownership.
    void Attach(SDL_Renderer* renderer);
    /// Shows the frame; the headless renderer has nothing to show.
    virtual void Show() {}
    SDL_Renderer* Native() const { return _renderer; }
    /// Destroys every cached texture; subclasses call it before destroying their SDL_Renderer.
    void ReleaseTextures();
    /// From now on the drawing waits in a list and fills pixels only when they are read
    /// (Flush, SaveScreenshot): the same picture, and frames nobody looks at cost no fill.
    void DrawLater() { _drawLater = true; }
    /// Fills the pixels of the drawing that waits.
    void Flush();

private:
    struct LoadedSprite {
        TexturePtr Texture;
        SurfacePtr Pixels;  // kept (RGBA32) only when tints are baked
        SpriteInfo Info;
    };
    struct TintedSprite {
        TexturePtr Texture;
        long LastUsed = 0;
    };
    struct CachedText {
        std::weak_ptr<void> Life;
        std::string Text;
        TextStyle Style;
        TexturePtr Texture;
        int Width = 0;
        int Height = 0;
    };

    const LoadedSprite& Load(const Sprite& sprite);
    // A copy of the sprite with the tint multiplied in, for software renderers.
    SDL_Texture* Tinted(const std::string& name, const LoadedSprite& sprite, Color tint);
    TexturePtr Upload(SDL_Surface* surface);
    // Runs the call just listed unless drawing waits.
    void Drawn();
    void DrawQuad(SDL_Texture* texture, float u0, float v0, float u1, float v1, const Quad& quad,
                  Color tint, int textureWidth, int textureHeight);

    std::string _assetsRoot;
    SDL_Renderer* _renderer = nullptr;
    // Every SDL drawing call goes through the list, so both ways of drawing fill the same pixels.
    std::unique_ptr<DrawList> _calls;
    bool _drawLater = false;
    std::unordered_map<std::string, LoadedSprite> _sprites;
    std::unordered_map<std::string, TintedSprite> _tinted;
    // Software renderers modulate colours per pixel on a slow path; copies with the tint
    // baked in draw several times faster.
    bool _bakeTints = false;
    long _frame = 0;
    std::unordered_map<const Object*, CachedText> _texts;
    TextRasterizer _rasterizer;
    int _textRenders = 0;
};

}  // namespace Platform
