/*
 * Paints the built-in sprites in code, so they need no image files. Make checks the name against
 * the lists in IsShape, then Build, trying BuildArt first, pairs it with a picture size, a slice
 * border and a paint function. Draw runs that function through a Painter on a canvas four times as
 * large and averages it down into the finished surface. Coordinates are in final pixels with y
 * down, and later shapes cover earlier ones, so the order of paint calls matters. A new shape
 * needs both an entry in IsShape and a branch in Build or BuildArt.
 */
#include "platform/render/SpriteShapes.h"

#include <SDL.h>
#include <SDL2_gfxPrimitives.h>

#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace Platform {
namespace {

// Each final pixel averages 4 x 4 = 16 samples, so edge alpha has 17 possible levels.
constexpr int Supersample = 4;

struct Rgb {
    Uint8 r, g, b;
};
constexpr Rgb White{255, 255, 255};
// Painted where a shape has a hole; averaged down as transparent.
constexpr Rgb Hole{255, 0, 255};

// Draws on a supersampled canvas in final-pixel coordinates.
class Painter {
public:
    Painter(SDL_Renderer* renderer) : _r(renderer) {}

    // The far edges are exclusive: SDL2_gfx fills both corners it is given, so a box from 0 to 8
    // becomes samples 0 to 31 and two boxes sharing an edge do not overlap.
    void RoundedBox(float x1, float y1, float x2, float y2, float radius, Rgb c) {
        roundedBoxRGBA(_r, S(x1), S(y1), S(x2) - 1, S(y2) - 1, S(radius), c.r, c.g, c.b, 255);
    }
    void Circle(float x, float y, float radius, Rgb c) {
        filledCircleRGBA(_r, S(x), S(y), S(radius), c.r, c.g, c.b, 255);
    }
    void Ellipse(float x, float y, float rx, float ry, Rgb c) {
        filledEllipseRGBA(_r, S(x), S(y), S(rx), S(ry), c.r, c.g, c.b, 255);
    }
    // Points go round the outline in order and the last joins the first; at least three are
    // needed.
    void Polygon(const std::vector<Vec2>& points, Rgb c) {
        std::vector<Sint16> xs, ys;
        for (Vec2 p : points) {
            xs.push_back(S(p.x));
            ys.push_back(S(p.y));
        }
        filledPolygonRGBA(_r, xs.data(), ys.data(), static_cast<int>(points.size()), c.r, c.g, c.b,
                          255);
    }
    // A star or burst: `points` tips alternating between two radii, optionally jittered.
    void Burst(Vec2 centre, int points, float outer, float inner, Rgb c, float jitter = 0.f,
               float turn = 0.f) {
        // Even corners take the outer radius and odd ones the inner, spaced Pi / points apart.
        // With 5 points that is 10 corners at 36 degrees, starting straight up when turn is 0 and
        // going clockwise, as y grows downwards.
        std::vector<Vec2> shape;
        for (int i = 0; i < points * 2; ++i) {
            const float angle = turn + Pi * static_cast<float>(i) / static_cast<float>(points);
            float radius = (i % 2 == 0) ? outer : inner;
            // Jitter only shortens, to between 1 - jitter and 1 of the radius, and depends on the
            // index alone, so the picture is the same each time. The first corner with jitter 0.3
            // gets 1 - 0.3 * 0.5 = 0.85.
            if (jitter > 0.f)
                radius *= 1.f - jitter * (0.5f + 0.5f * std::sin(static_cast<float>(i) * 2.7f));
            shape.push_back(
                {centre.x + std::sin(angle) * radius, centre.y - std::cos(angle) * radius});
        }
        Polygon(shape, c);
    }

private:
    // Rounds to the nearest sample, so positions keep quarter pixels: 0.3 becomes 1.2 and then
    // sample 1. The largest canvas, 128 pixels, needs 512, well inside 16 bits.
    static Sint16 S(float v) { return static_cast<Sint16>(std::lround(v * Supersample)); }
    SDL_Renderer* _r;
};

// RGBA32 stores r, g, b, a in that byte order on every platform, which the byte indexing in Draw
// and MakeMissing depends on. Null when SDL cannot make the surface.
SurfacePtr NewSurface(int w, int h) {
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
}

// Paints at Supersample times the size, then averages each block into one pixel whose alpha is
// the share of painted, non-hole samples.
SurfacePtr Draw(int width, int height, const std::function<void(Painter&)>& paint) {
    SurfacePtr big = NewSurface(width * Supersample, height * Supersample);
    SurfacePtr out = NewSurface(width, height);
    if (!big || !out)
        return nullptr;
    // A sample whose alpha stays 0 was never painted, which is how the loop below tells background
    // from shape.
    SDL_FillRect(big.get(), nullptr, SDL_MapRGBA(big->format, 0, 0, 0, 0));
    // The renderer draws straight into big and ends with this block, before the surface it points
    // at.
    if (RendererPtr renderer{SDL_CreateSoftwareRenderer(big.get())}) {
        Painter painter(renderer.get());
        paint(painter);
        // SDL may queue drawing; presenting makes it reach the surface before its pixels are read.
        SDL_RenderPresent(renderer.get());
    }
    const auto* src = static_cast<const Uint8*>(big->pixels);
    auto* dst = static_cast<Uint8*>(out->pixels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned sum[3] = {0, 0, 0};
            unsigned covered = 0;
            for (int sy = 0; sy < Supersample; ++sy) {
                const Uint8* row = src + (y * Supersample + sy) * big->pitch;
                for (int sx = 0; sx < Supersample; ++sx) {
                    const Uint8* p = row + (x * Supersample + sx) * 4;
                    // An exact match works because shapes are painted without smoothing; a visible
                    // part in this very colour would vanish.
                    const bool hole = p[0] == Hole.r && p[1] == Hole.g && p[2] == Hole.b;
                    if (p[3] == 0 || hole)
                        continue;
                    ++covered;
                    for (int k = 0; k < 3; ++k)
                        sum[k] += p[k];
                }
            }
            Uint8* q = dst + y * out->pitch + x * 4;
            // Dividing by the covered samples, not by 16, keeps edges in the shape's own colour
            // instead of darkening them. A white edge with 8 covered samples gives colour 255 and
            // alpha 8 * 255 / 16 = 127.
            for (int k = 0; k < 3; ++k)
                q[k] = covered ? static_cast<Uint8>(sum[k] / covered) : 0;
            q[3] = static_cast<Uint8>(covered * 255 / (Supersample * Supersample));
        }
    }
    return out;
}

// Four wheels 10 wide, at x 3..13 and 51..61. The body painted afterwards spans 8..56, so 5 pixels
// show on each side.
void CarWheels(Painter& p) {
    constexpr Rgb tyre{38, 38, 42};
    for (float x : {3.f, 51.f})
        for (float y : {18.f, 84.f})
            p.RoundedBox(x, y, x + 10.f, y + 26.f, 3.f, tyre);
}

// Laid out on 64 x 128 and mirrored about x = 32: the lamp at 12..21 answers the one at 43..52.
// The white body comes first, as the rest is painted on top of it.
void CarBodyShape(Painter& p) {
    constexpr Rgb glass{120, 140, 165};
    constexpr Rgb roof{232, 232, 232};
    constexpr Rgb lamp{255, 244, 190};
    constexpr Rgb tail{210, 40, 40};
    p.RoundedBox(8.f, 3.f, 56.f, 125.f, 16.f, White);
    // Windscreen at the front (top of the picture), rear window behind the roof.
    p.Polygon({{13.f, 46.f}, {51.f, 46.f}, {46.f, 30.f}, {18.f, 30.f}}, glass);
    p.RoundedBox(15.f, 48.f, 49.f, 90.f, 6.f, roof);
    p.Polygon({{15.f, 92.f}, {49.f, 92.f}, {46.f, 106.f}, {18.f, 106.f}}, glass);
    p.RoundedBox(12.f, 5.f, 21.f, 11.f, 2.f, lamp);
    p.RoundedBox(43.f, 5.f, 52.f, 11.f, 2.f, lamp);
    p.RoundedBox(12.f, 118.f, 21.f, 123.f, 2.f, tail);
    p.RoundedBox(43.f, 118.f, 52.f, 123.f, 2.f, tail);
}

// The currency pictures keep their own colours: coins yellow, gold a deeper orange.
constexpr Rgb CoinRim{196, 138, 24};
constexpr Rgb CoinEdge{150, 98, 14};
constexpr Rgb CoinFace{255, 208, 64};
constexpr Rgb CoinInner{238, 176, 38};
constexpr Rgb CoinShine{255, 238, 150};
constexpr Rgb GoldTop{255, 196, 70};
constexpr Rgb GoldFront{228, 128, 16};
constexpr Rgb GoldEdge{162, 84, 8};
constexpr Rgb GoldShine{255, 236, 160};

// A coin seen from the front.
void CoinFront(Painter& p, float x, float y, float r) {
    // Discs of shrinking radius leave rings: at r = 62 the radii are 62, 53.3, 40.9 and 36, so the
    // inner ring is about 5 pixels wide.
    p.Circle(x, y, r, CoinRim);
    p.Circle(x, y, r * 0.86f, CoinFace);
    p.Circle(x, y, r * 0.66f, CoinInner);
    p.Circle(x, y, r * 0.58f, CoinFace);
    // A five-pointed star reaches only about 0.81 of its radius downwards, so the shift of 0.04 r
    // evens out the space above and below.
    p.Burst({x, y + r * 0.04f}, 5, r * 0.42f, r * 0.18f, CoinShine);
}

// A stack of coins lying flat, seen from above at a slant; `base` is the bottom coin's centre.
void CoinStack(Painter& p, float x, float base, float r, int coins) {
    // Everything scales with r. For r = 30, ry is 12.6 and a coin is 7.2 thick, so three coins on
    // base 96 have their faces at 96, 88.8 and 81.6.
    const float ry = r * 0.42f;
    const float thick = r * 0.24f;
    for (int k = 0; k < coins; ++k) {
        const float y = base - thick * static_cast<float>(k);
        p.Ellipse(x, y + thick, r, ry, CoinEdge);
        p.RoundedBox(x - r, y, x + r, y + thick, 0.f, CoinEdge);
        p.Ellipse(x, y, r, ry, CoinRim);
        p.Ellipse(x, y, r * 0.84f, ry * 0.8f, CoinFace);
    }
    // Only the top coin shows its whole face, so it alone gets the inner disc and shine. Expects
    // at least one coin; none would put these below base.
    const float top = base - thick * static_cast<float>(coins - 1);
    p.Ellipse(x, top, r * 0.56f, ry * 0.52f, CoinInner);
    p.Ellipse(x - r * 0.1f, top - ry * 0.08f, r * 0.36f, ry * 0.3f, CoinShine);
}

// A gold ingot seen from the front and a little above; (x, y) is the centre of its foot.
void GoldBar(Painter& p, float x, float y, float w) {
    // For w = 120 with the foot at y = 100, the front rises 43.2 to 56.8 and the top face another
    // 24 to 32.8.
    const float h = w * 0.36f;
    const float inset = w * 0.16f;
    const float top = w * 0.2f;
    p.Polygon({{x - w / 2.f, y},
               {x + w / 2.f, y},
               {x + w / 2.f - inset, y - h},
               {x - w / 2.f + inset, y - h}},
              GoldEdge);
    p.Polygon({{x - w / 2.f + 2.f, y - 2.f},
               {x + w / 2.f - 2.f, y - 2.f},
               {x + w / 2.f - inset, y - h},
               {x - w / 2.f + inset, y - h}},
              GoldFront);
    p.Polygon({{x - w / 2.f + inset, y - h},
               {x + w / 2.f - inset, y - h},
               {x + w / 2.f - inset * 1.6f, y - h - top},
               {x - w / 2.f + inset * 1.6f, y - h - top}},
              GoldTop);
    p.Polygon({{x - w * 0.22f, y - h - top * 0.3f},
               {x - w * 0.02f, y - h - top * 0.3f},
               {x - w * 0.08f, y - h - top * 0.75f},
               {x - w * 0.2f, y - h - top * 0.75f}},
              GoldShine);
}

// Bars stacked in rows, the widest row at the bottom; `rows` lists the bars per row.
void GoldStack(Painter& p, std::initializer_list<int> rows, float w, float foot) {
    // The next row stands 2 pixels above the front's upper edge, so its bars cover part of the top
    // faces below. At w = 38 the rise is 15.68, and three rows from 110 have their feet at 110,
    // 94.32 and 78.64.
    const float rise = w * 0.36f + 2.f;
    float y = foot;
    for (int bars : rows) {
        // Bars in a row stand 4 pixels apart and the row is centred on x = 64: three of 38 span
        // 122, from 3 to 125.
        const float span = w * static_cast<float>(bars) + 4.f * static_cast<float>(bars - 1);
        for (int i = 0; i < bars; ++i)
            GoldBar(p, 64.f - span / 2.f + w / 2.f + (w + 4.f) * static_cast<float>(i), y, w);
        y -= rise;
    }
}

void CoinPile(Painter& p, int size) {
    if (size == 0) {
        CoinStack(p, 58.f, 96.f, 30.f, 3);
        CoinFront(p, 84.f, 88.f, 22.f);
    } else if (size == 1) {
        CoinStack(p, 40.f, 100.f, 26.f, 6);
        CoinStack(p, 86.f, 104.f, 26.f, 4);
        CoinFront(p, 64.f, 98.f, 22.f);
    } else {
        CoinStack(p, 30.f, 100.f, 24.f, 7);
        CoinStack(p, 64.f, 96.f, 24.f, 10);
        CoinStack(p, 98.f, 100.f, 24.f, 6);
        CoinFront(p, 44.f, 104.f, 19.f);
        CoinFront(p, 86.f, 106.f, 19.f);
    }
}

// The game's own art, named as its configuration assets name it: the four skins' cars (drawn
// light, tinted by the skin), and the attribute icons (in their colours).
void SkinCar(Painter& p, int kind, bool frontWheels) {
    constexpr Rgb glass{112, 132, 158};
    constexpr Rgb trim{200, 200, 204};
    constexpr Rgb lamp{255, 244, 190};
    constexpr Rgb tail{210, 40, 40};
    constexpr Rgb tyre{38, 38, 42};
    // Kind 2 moves its wheels out by 2 pixels and its body sides by 4, giving wheels at 1..11 and
    // 53..63 and a body at 4..60.
    const float wide = kind == 2 ? 4.f : 0.f;  // the rammer sits wider on its wheels
    // The front wheels are those at y = 18; the y > 50 test keeps just the rear pair when they are
    // left out.
    for (float x : {3.f - wide * 0.5f, 51.f + wide * 0.5f})
        for (float y : {18.f, 84.f})
            if (frontWheels || y > 50.f)
                p.RoundedBox(x, y, x + 10.f, y + 26.f, 3.f, tyre);
    if (kind == 1) {  // a pointed nose
        p.Polygon({{14.f, 20.f}, {32.f, 2.f}, {50.f, 20.f}}, White);
        p.RoundedBox(10.f, 14.f, 54.f, 125.f, 14.f, White);
    } else {
        p.RoundedBox(8.f - wide, 3.f, 56.f + wide, 125.f, kind == 2 ? 10.f : 16.f, White);
    }
    p.Polygon({{13.f, 46.f}, {51.f, 46.f}, {46.f, 30.f}, {18.f, 30.f}}, glass);
    p.RoundedBox(15.f, 48.f, 49.f, 90.f, 6.f, {236, 236, 236});
    p.Polygon({{15.f, 92.f}, {49.f, 92.f}, {46.f, 106.f}, {18.f, 106.f}}, glass);
    if (kind == 2)  // racing stripes over the roof
        for (float x : {24.f, 36.f})
            p.RoundedBox(x, 3.f, x + 4.f, 125.f, 1.f, trim);
    if (kind == 3) {  // a wide rear wing and a bonnet scoop
        p.RoundedBox(2.f, 110.f, 62.f, 122.f, 3.f, trim);
        p.RoundedBox(26.f, 14.f, 38.f, 26.f, 3.f, trim);
    }
    if (kind == 1)
        p.RoundedBox(28.f, 8.f, 36.f, 28.f, 3.f, trim);
    // On kind 1 the lamps sit 10 lower, at y 15..21, as the nose at 5..11 is too narrow to carry
    // them.
    p.RoundedBox(12.f, 5.f + (kind == 1 ? 10.f : 0.f), 21.f, 11.f + (kind == 1 ? 10.f : 0.f), 2.f,
                 lamp);
    p.RoundedBox(43.f, 5.f + (kind == 1 ? 10.f : 0.f), 52.f, 11.f + (kind == 1 ? 10.f : 0.f), 2.f,
                 lamp);
    p.RoundedBox(12.f, 118.f, 21.f, 123.f, 2.f, tail);
    p.RoundedBox(43.f, 118.f, 52.f, 123.f, 2.f, tail);
}

// Gives an empty image for other names, which tells Build to go on with its own.
ShapeImage BuildArt(std::string_view name) {
    for (int kind = 0; kind < 4; ++kind) {
        const std::string car = std::string("car_") + static_cast<char>('0' + kind);
        if (name == car)
            return {Draw(64, 128, [kind](Painter& p) { SkinCar(p, kind, true); }), 0};
        // For cars whose front wheels turn as children of their own.
        if (name == car + "_body")
            return {Draw(64, 128, [kind](Painter& p) { SkinCar(p, kind, false); }), 0};
    }
    if (name == "icon_health")  // a heart with a white cross
        return {Draw(128, 128,
                     [](Painter& p) {
                         constexpr Rgb red{230, 62, 72};
                         p.Circle(42, 46, 30, red);
                         p.Circle(86, 46, 30, red);
                         p.Polygon({{14, 58}, {114, 58}, {64, 118}}, red);
                         p.RoundedBox(56, 34, 72, 86, 3, White);
                         p.RoundedBox(38, 52, 90, 68, 3, White);
                     }),
                0};
    if (name == "icon_defence")  // a shield
        return {Draw(128, 128,
                     [](Painter& p) {
                         p.Polygon({{64, 6}, {116, 24}, {110, 74}, {64, 122}, {18, 74}, {12, 24}},
                                   {70, 130, 230});
                         p.Polygon({{64, 22}, {100, 35}, {96, 72}, {64, 106}}, {150, 195, 255});
                     }),
                0};
    if (name == "icon_attack")  // a spiked ram
        return {Draw(128, 128,
                     [](Painter& p) {
                         constexpr Rgb orange{245, 140, 40};
                         p.Burst({64, 64}, 8, 60, 34, orange);
                         p.Circle(64, 64, 28, {255, 205, 120});
                         p.Circle(64, 64, 14, orange);
                     }),
                0};
    if (name == "icon_speed")  // two chevrons
        return {Draw(128, 128,
                     [](Painter& p) {
                         constexpr Rgb green{70, 205, 110};
                         for (float x : {14.f, 58.f})
                             p.Polygon({{x, 14},
                                        {x + 30, 14},
                                        {x + 62, 64},
                                        {x + 30, 114},
                                        {x, 114},
                                        {x + 32, 64}},
                                       green);
                     }),
                0};
    return {};
}

ShapeImage Build(std::string_view name) {
    if (ShapeImage art = BuildArt(name); art.Surface)
        return art;
    if (name == "Square")
        return {Draw(8, 8, [](Painter& p) { p.RoundedBox(0, 0, 8, 8, 0, White); }), 0};
    // The corner radius of 22 fits inside the border of 24, so slicing keeps the curve within the
    // corner cells; the middle 64 - 48 = 16 pixels do the stretching.
    if (name == "RoundedRect")
        return {Draw(64, 64, [](Painter& p) { p.RoundedBox(0, 0, 64, 64, 22, White); }), 24};
    if (name == "Circle")
        return {Draw(128, 128, [](Painter& p) { p.Circle(64, 64, 63, White); }), 0};
    if (name == "Ring")
        return {Draw(128, 128,
                     [](Painter& p) {
                         // The hole has to come after the disc it cuts; radii 63 and 49 leave a
                         // band 14 wide.
                         p.Circle(64, 64, 63, White);
                         p.Circle(64, 64, 49, Hole);
                     }),
                0};
    if (name == "Arrow")
        return {
            Draw(128, 128,
                 [](Painter& p) {
                     p.Polygon(
                         {{64, 4}, {118, 62}, {84, 62}, {84, 124}, {44, 124}, {44, 62}, {10, 62}},
                         White);
                 }),
            0};
    if (name == "Star")
        return {Draw(128, 128, [](Painter& p) { p.Burst({64, 68}, 5, 62, 26, White); }), 0};
    if (name == "Car")
        return {Draw(64, 128,
                     [](Painter& p) {
                         CarWheels(p);
                         CarBodyShape(p);
                     }),
                0};
    if (name == "CarBody")
        return {Draw(64, 128, CarBodyShape), 0};
    if (name == "Wheel")
        return {Draw(16, 32, [](Painter& p) { p.RoundedBox(1, 1, 15, 31, 4, {38, 38, 42}); }), 0};
    if (name == "CarWreck")
        return {Draw(64, 128,
                     [](Painter& p) {
                         constexpr Rgb tyre{30, 30, 30};
                         p.RoundedBox(3, 20, 13, 44, 3, tyre);
                         p.RoundedBox(51, 86, 61, 110, 3, tyre);
                         p.RoundedBox(4, 88, 14, 112, 3, tyre);
                         p.Polygon({{10, 8},
                                    {30, 2},
                                    {54, 6},
                                    {57, 40},
                                    {52, 70},
                                    {58, 104},
                                    {50, 126},
                                    {24, 122},
                                    {8, 124},
                                    {11, 90},
                                    {6, 58}},
                                   {96, 90, 84});
                         p.Burst({30, 64}, 7, 20, 9, {34, 30, 28}, 0.3f);
                         p.Polygon({{14, 44}, {50, 46}, {44, 30}, {20, 28}}, {50, 50, 54});
                         p.Burst({44, 104}, 5, 10, 4, {52, 44, 40}, 0.2f, 0.4f);
                         p.Burst({20, 20}, 6, 7, 3, {60, 52, 46}, 0.2f, 0.8f);
                     }),
                0};
    if (name == "Spark")
        return {Draw(64, 64, [](Painter& p) { p.Burst({32, 32}, 8, 31, 5, White, 0.25f); }), 0};
    if (name == "Explosion")
        return {Draw(128, 128,
                     [](Painter& p) {
                         // Largest first, each smaller burst on top. The tip counts of 14, 11 and
                         // 9 and the different turns keep the spikes from lining up.
                         p.Burst({64, 64}, 14, 63, 38, {240, 90, 20}, 0.3f);
                         p.Burst({64, 64}, 11, 46, 28, {255, 170, 40}, 0.25f, 0.3f);
                         p.Burst({64, 64}, 9, 30, 18, {255, 230, 110}, 0.2f, 0.6f);
                         p.Circle(64, 64, 13, {255, 252, 230});
                     }),
                0};
    if (name == "Coin")
        return {Draw(128, 128, [](Painter& p) { CoinFront(p, 64, 64, 62); }), 0};
    if (name == "GoldBar")
        return {Draw(128, 128, [](Painter& p) { GoldBar(p, 64, 100, 120); }), 0};
    for (int size = 0; size < 3; ++size) {
        if (name == "CoinPile" + std::to_string(size))
            return {Draw(128, 128, [size](Painter& p) { CoinPile(p, size); }), 0};
    }
    if (name == "GoldPile0")
        return {Draw(128, 128, [](Painter& p) { GoldStack(p, {1}, 84.f, 96.f); }), 0};
    if (name == "GoldPile1")
        return {Draw(128, 128, [](Painter& p) { GoldStack(p, {2, 1}, 56.f, 104.f); }), 0};
    if (name == "GoldPile2")
        return {Draw(128, 128, [](Painter& p) { GoldStack(p, {3, 2, 1}, 38.f, 110.f); }), 0};
    return {};
}

}  // namespace

// Exact and case-sensitive. The renderer paints a name listed here and looks for a PNG only for
// the others; one listed without a branch in Build would come out as the missing sprite.
bool SpriteShapes::IsShape(std::string_view name) {
    static constexpr std::array names{
        "Square",     "RoundedRect", "Circle",      "Ring",         "Arrow",       "Star",
        "Car",        "CarBody",     "Wheel",       "CarWreck",     "Spark",       "Explosion",
        "car_0",      "car_1",       "car_2",       "car_3",        "car_0_body",  "car_1_body",
        "car_2_body", "car_3_body",  "icon_health", "icon_defence", "icon_attack", "icon_speed"};
    for (const char* n : names)
        if (name == n)
            return true;
    static constexpr std::array currencies{"Coin",      "GoldBar",   "CoinPile0", "CoinPile1",
                                           "CoinPile2", "GoldPile0", "GoldPile1", "GoldPile2"};
    for (const char* n : currencies)
        if (name == n)
            return true;
    return false;
}

ShapeImage SpriteShapes::Make(std::string_view name) {
    if (!IsShape(name))
        return {};
    return Build(name);
}

SurfacePtr SpriteShapes::MakeMissing() {
    SurfacePtr s = NewSurface(16, 16);
    if (!s)
        return nullptr;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            // Squares of 4 pixels: (0, 0) is dark, and (5, 0) gives 1 + 0 = 1, so bright.
            const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
            p[0] = dark ? 120 : 255;
            p[1] = 0;
            p[2] = dark ? 120 : 255;
            p[3] = 255;
        }
    return s;
}

}  // namespace Platform
