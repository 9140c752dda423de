/*
 * Turns sprites, text and rectangles into calls on a draw list, which fills pixels at once or,
 * when drawing waits, at the next Flush. Sprites and text become textures on first use and are
 * kept in maps, by name for sprites and by owner for text; on a software renderer, tinted copies
 * are kept as well. Attach must come before any drawing, and ReleaseTextures before the subclass
 * destroys its SDL renderer. Listed calls hold plain texture pointers, so a texture leaves a map
 * through the draw list, or after the list is discarded.
 */
#include "platform/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "platform/render/DrawList.h"
#include "platform/render/SpritePath.h"
#include "platform/render/SpriteShapes.h"

namespace Platform {
namespace {

Uint8 Byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

SDL_Color Bytes(Color c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// Point at fractions u (from corner 0 towards corner 1) and v (from corner 0 towards corner 3).
// Fractions outside 0..1 give points outside the quad, which text larger than its rectangle relies
// on.
Vec2 Along(const Quad& q, float u, float v) {
    const Vec2 origin = q.Corners[0];
    return origin + (q.Corners[1] - origin) * u + (q.Corners[3] - origin) * v;
}

// True only for an upright quad that is neither turned nor mirrored, within a thousandth of a
// pixel. The last two tests send flipped and empty quads to the vertex path, as a plain rectangle
// copy cannot mirror.
bool AxisAligned(const Quad& q) {
    constexpr float eps = 1e-3f;
    const Vec2* c = q.Corners;
    return std::fabs(c[0].y - c[1].y) < eps && std::fabs(c[2].y - c[3].y) < eps &&
           std::fabs(c[0].x - c[3].x) < eps && std::fabs(c[1].x - c[2].x) < eps &&
           c[1].x > c[0].x && c[3].y > c[0].y;
}

// Takes the entries that match out of the cache and hands their textures to the draw list, which
// destroys each once no waiting call uses it.
template <typename Cache, typename Match>
void ReleaseWhere(Cache& cache, DrawList& calls, const Match& match) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (!match(it->second)) {
            ++it;
            continue;
        }
        // The map must give up ownership before the erase, or the smart pointer would destroy a
        // texture that a waiting call still names.
        calls.Release(it->second.Texture.release());
        it = cache.erase(it);
    }
}

}  // namespace

SdlRenderer::SdlRenderer(std::string assetsRoot)
    : _assetsRoot(std::move(assetsRoot)), _calls(std::make_unique<DrawList>()) {
    IMG_Init(IMG_INIT_PNG);
}

SdlRenderer::~SdlRenderer() {
    ReleaseTextures();
    IMG_Quit();
}

void SdlRenderer::ReleaseTextures() {
    _calls->Discard();
    _tinted.clear();
    _sprites.clear();
    _texts.clear();
}

void SdlRenderer::Attach(SDL_Renderer* renderer) {
    _renderer = renderer;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    // Decides whether Load keeps pixels for tinting, so it has to be settled before the first
    // sprite loads. If the query fails, tints are left to SDL.
    _bakeTints = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

void SdlRenderer::Flush() {
    _calls->RunOn(_renderer);
}

void SdlRenderer::Drawn() {
    if (!_drawLater)
        Flush();
}

TexturePtr SdlRenderer::Upload(SDL_Surface* surface) {
    if (!surface)
        return nullptr;
    TexturePtr texture(SDL_CreateTextureFromSurface(_renderer, surface));
    if (texture) {
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    }
    return texture;
}

const SdlRenderer::LoadedSprite& SdlRenderer::Load(const Sprite& sprite) {
    const std::string& name = sprite.Empty() ? Sprites::Square.Name : sprite.Name;
    if (auto it = _sprites.find(name); it != _sprites.end())
        return it->second;
    LoadedSprite loaded;
    SurfacePtr surface;
    if (SpriteShapes::IsShape(name)) {
        ShapeImage shape = SpriteShapes::Make(name);
        surface = std::move(shape.Surface);
        loaded.Info.Border = shape.Border;
    } else {
        auto path = SpritePath::Resolve(_assetsRoot, name);
        if (!path)
            Log::Warning("SdlRenderer: " + path.ErrorText());
        else if (surface.reset(IMG_Load(path.Value().c_str())); !surface)
            Log::Warning("SdlRenderer: cannot load sprite '" + name + "' from " + path.Value() +
                         ": " + IMG_GetError());
    }
    // A sprite that cannot be loaded is still cached, with Found false and the missing picture, so
    // its warning is logged once and the disk is not tried again until ReleaseTextures.
    loaded.Info.Found = surface != nullptr;
    if (!surface)
        surface = SpriteShapes::MakeMissing();
    if (surface) {
        loaded.Info.Width = surface->w;
        loaded.Info.Height = surface->h;
        loaded.Texture = Upload(surface.get());
        if (_bakeTints)
            loaded.Pixels.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
    // References to map elements survive a rehash, so the result stays valid while other sprites
    // load, until ReleaseTextures.
    return _sprites.emplace(name, std::move(loaded)).first->second;
}

SDL_Texture* SdlRenderer::Tinted(const std::string& name, const LoadedSprite& sprite, Color tint) {
    // The key uses the rounded bytes, not the floats, so tints that look the same share one copy:
    // alpha 0.500 and 0.501 both give 128.
    const Uint8 rgba[4] = {Byte(tint.r), Byte(tint.g), Byte(tint.b), Byte(tint.a)};
    std::string key = name;
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(rgba), 4);
    TintedSprite& entry = _tinted[key];
    entry.LastUsed = _frame;
    if (entry.Texture || !sprite.Pixels)
        return entry.Texture.get();
    SurfacePtr copy(SDL_DuplicateSurface(sprite.Pixels.get()));
    if (!copy)
        return nullptr;
    for (int y = 0; y < copy->h; ++y) {
        // Rows may be padded, so each starts at a multiple of the pitch, not of the width. A
        // channel of 200 under a tint byte of 128 becomes 25600 / 255 = 100; a byte of 255 leaves
        // it unchanged.
        auto* row = static_cast<Uint8*>(copy->pixels) + y * copy->pitch;
        for (int x = 0; x < copy->w; ++x)
            for (int k = 0; k < 4; ++k)
                row[x * 4 + k] = static_cast<Uint8>(row[x * 4 + k] * rgba[k] / 255);
    }
    entry.Texture = Upload(copy.get());
    return entry.Texture.get();
}

SpriteInfo SdlRenderer::Describe(const Sprite& sprite) {
    return Load(sprite).Info;
}

void SdlRenderer::Clear(Color colour) {
    _calls->Clear(Bytes(colour.WithAlpha(1.f)));
    Drawn();
}

void SdlRenderer::FillRect(Vec2 min, Vec2 max, Color colour) {
    _calls->FillRect({min.x, min.y, max.x - min.x, max.y - min.y}, Bytes(colour));
    Drawn();
}

void SdlRenderer::DrawQuad(SDL_Texture* texture, float u0, float v0, float u1, float v1,
                           const Quad& quad, Color tint, int textureWidth, int textureHeight) {
    if (!texture || tint.a <= 0.f)
        return;
    if (AxisAligned(quad)) {
        // Edges rounded once each, so cells of a sliced sprite that share an edge meet without
        // the one-pixel gap that rounding position and size apart leaves.
        auto edge = [](float v) { return static_cast<int>(std::lround(v)); };
        const float tw = static_cast<float>(textureWidth);
        const float th = static_cast<float>(textureHeight);
        const int sx = edge(u0 * tw);
        const int sy = edge(v0 * th);
        const SDL_Rect src{sx, sy, edge(u1 * tw) - sx, edge(v1 * th) - sy};
        const Vec2 a = quad.Corners[0];
        const Vec2 c = quad.Corners[2];
        // For edges at 10.4 and 20.8 the rectangle runs from 10 to 21, 11 wide, and a neighbour
        // starting at 20.8 also starts at 21.
        const int dx = edge(a.x);
        const int dy = edge(a.y);
        const SDL_Rect dst{dx, dy, edge(c.x) - dx, edge(c.y) - dy};
        if (src.w > 0 && src.h > 0 && dst.w > 0 && dst.h > 0) {
            _calls->Copy(texture, src, dst, Bytes(tint));
            Drawn();
        }
        return;
    }
    const SDL_Color colour = Bytes(tint);
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = {{quad.Corners[i].x, quad.Corners[i].y}, colour, {us[i], vs[i]}};
    _calls->Quad(texture, vertices);
    Drawn();
}

void SdlRenderer::DrawSprite(const Sprite& sprite, const Quad& quad, Color tint, float sliceScale) {
    const LoadedSprite& loaded = Load(sprite);
    const SpriteInfo& info = loaded.Info;
    SDL_Texture* texture = loaded.Texture.get();
    if (_bakeTints && loaded.Pixels && tint.a > 0.f && tint != Color::White()) {
        if (SDL_Texture* tinted =
                Tinted(sprite.Empty() ? Sprites::Square.Name : sprite.Name, loaded, tint)) {
            // The colour is already in the copy; white keeps it from being applied twice. When no
            // copy could be made, the plain texture goes on with its tint.
            texture = tinted;
            tint = Color::White();
        }
    }
    if (sliceScale <= 0.f || info.Border <= 0) {
        DrawQuad(texture, 0, 0, 1, 1, quad, tint, info.Width, info.Height);
        return;
    }
    // Nine cells: the corners keep their size, edges stretch one way, the middle both.
    const float width = (quad.Corners[1] - quad.Corners[0]).Length();
    const float height = (quad.Corners[3] - quad.Corners[0]).Length();
    if (width <= 0.f || height <= 0.f)
        return;
    // Worked through for a quad 200 pixels wide, a picture 64 wide with border 24 and a scale of
    // 0.5: the border is 12 pixels on screen, so cu = 0.06, while bu = 24 / 64 = 0.375 of the
    // texture.
    const float border = static_cast<float>(info.Border) * sliceScale;
    // On a quad narrower than two borders the corners shrink to half each: 20 pixels with a border
    // of 12 gives 0.5 instead of 0.6, and the middle column, now empty, is skipped in the loop.
    const float cu = std::min(0.5f, border / width);
    const float cv = std::min(0.5f, border / height);
    const float bu = static_cast<float>(info.Border) / static_cast<float>(info.Width);
    const float bv = static_cast<float>(info.Border) / static_cast<float>(info.Height);
    const float qu[4] = {0.f, cu, 1.f - cu, 1.f};
    const float qv[4] = {0.f, cv, 1.f - cv, 1.f};
    const float tu[4] = {0.f, bu, 1.f - bu, 1.f};
    const float tv[4] = {0.f, bv, 1.f - bv, 1.f};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (qu[col + 1] - qu[col] <= 0.f || qv[row + 1] - qv[row] <= 0.f)
                continue;
            Quad cell{{Along(quad, qu[col], qv[row]), Along(quad, qu[col + 1], qv[row]),
                       Along(quad, qu[col + 1], qv[row + 1]), Along(quad, qu[col], qv[row + 1])}};
            DrawQuad(texture, tu[col], tv[row], tu[col + 1], tv[row + 1], cell, tint, info.Width,
                     info.Height);
        }
    }
}

void SdlRenderer::DrawText(const TextDraw& text) {
    if (text.Text.empty() || !text.Owner || text.RectPixels.x <= 0.f || text.RectPixels.y <= 0.f)
        return;
    TextStyle style;
    style.Pixels = std::max(1, static_cast<int>(std::lround(text.FontPixels)));
    // Alpha is left out of the picture and applied when it is drawn, so fading text reuses its
    // cached picture.
    style.Colour = text.Colour.WithAlpha(1.f);
    style.RichText = text.RichText;
    style.WrapWidth = text.Wrap ? std::max(1, static_cast<int>(text.RectPixels.x)) : 0;
    style.Alignment = text.Alignment;
    style.Bold = text.Bold;

    CachedText& cached = _texts[text.Owner];
    // The life check catches a new object at a dead owner's address. Only the horizontal alignment
    // counts, since the vertical one just moves the finished block.
    const bool same =
        cached.Texture && !cached.Life.expired() && cached.Text == text.Text &&
        cached.Style.Pixels == style.Pixels && cached.Style.Colour == style.Colour &&
        cached.Style.RichText == style.RichText && cached.Style.WrapWidth == style.WrapWidth &&
        HorizontalFraction(cached.Style.Alignment) == HorizontalFraction(style.Alignment) &&
        cached.Style.Bold == style.Bold;
    if (!same) {
        // Handed over before the assignment, which would otherwise destroy the old texture while a
        // waiting call may use it.
        _calls->Release(cached.Texture.release());
        cached = CachedText{text.Owner->LifeToken(), std::string(text.Text), style, nullptr};
        if (SurfacePtr surface = _rasterizer.Render(text.Text, style)) {
            cached.Width = surface->w;
            cached.Height = surface->h;
            cached.Texture = Upload(surface.get());
        }
        // Counts attempts: a render that gave no texture is tried again at the next call, as an
        // empty entry never matches.
        ++_textRenders;
    }
    if (!cached.Texture)
        return;
    // Place the block in the rectangle by the alignment, then map through the placement.
    const float w = static_cast<float>(cached.Width);
    const float h = static_cast<float>(cached.Height);
    // A block 80 wide in a rectangle of 200 at a fraction of 0.5 starts at 60; one 140 wide in 100
    // starts at -20 and sticks out evenly on both sides.
    const float x0 = (text.RectPixels.x - w) * HorizontalFraction(text.Alignment);
    const float y0 = (text.RectPixels.y - h) * VerticalFraction(text.Alignment);
    auto at = [&](float x, float y) {
        return Along(text.Placement, x / text.RectPixels.x, y / text.RectPixels.y);
    };
    const Quad quad{{at(x0, y0), at(x0 + w, y0), at(x0 + w, y0 + h), at(x0, y0 + h)}};
    DrawQuad(cached.Texture.get(), 0, 0, 1, 1, quad,
             Color::White().WithAlpha(text.Alpha * text.Colour.a), cached.Width, cached.Height);
}

Result<void> SdlRenderer::SaveScreenshot(const std::string& path) {
    // Waiting calls have not touched the pixels yet, so they must run before the read.
    Flush();
    const int w = OutputWidth();
    const int h = OutputHeight();
    SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!shot)
        return Error{std::string("screenshot: ") + SDL_GetError()};
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                             shot->pitch) != 0) {
        return Error{std::string("screenshot: cannot read the frame: ") + SDL_GetError()};
    }
    // The frame is opaque; read-back alpha can be anything on some drivers.
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<Uint8*>(shot->pixels) + y * shot->pitch;
        for (int x = 0; x < w; ++x)
            row[x * 4 + 3] = 255;
    }
    const int saved = IMG_SavePNG(shot.get(), path.c_str());
    if (saved != 0)
        return Error{"screenshot: cannot write " + path + ": " + IMG_GetError()};
    return {};
}

void SdlRenderer::Present() {
    Show();
    // Tinted copies unused for a few seconds go (fades leave a trail of them).
    ++_frame;
    ReleaseWhere(_tinted, *_calls,
                 [this](const TintedSprite& t) { return _frame - t.LastUsed >= 120; });
    ReleaseWhere(_texts, *_calls, [](const CachedText& t) { return t.Life.expired(); });
}

}  // namespace Platform
