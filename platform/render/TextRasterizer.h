#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/render/SdlHandles.h"
#include "platform/render/TextAnchor.h"

typedef struct _TTF_Font TTF_Font;

namespace Platform {

/// How to lay out a block of text.
struct TextStyle {
    int Pixels = 24;
    Color Colour;
    bool RichText = true;
    int WrapWidth = 0;  ///< pixels; 0 never wraps
    TextAnchor Alignment = TextAnchor::MiddleCenter;
    bool Bold = false;
};

/// Lays text out in lines (line feeds, word wrap, colour tags) and draws it into a surface with
/// DejaVu Sans. Fonts are opened once per pixel size.
class TextRasterizer {
public:
    /// Where the regular and bold faces are read from.
    static constexpr const char* RegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* BoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    TextRasterizer();
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    /// A new surface holding the text, lines aligned among themselves; null for empty text or
    /// when the font cannot be opened (logged once).
    SurfacePtr Render(std::string_view text, const TextStyle& style);

private:
    TTF_Font* Font(int pixels, bool bold);

    std::map<std::pair<int, bool>, TTF_Font*> _fonts;
    bool _reportedMissing = false;
    bool _ttfReady = false;
};

}  // namespace Platform
