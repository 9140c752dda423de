/*
 * Turns text into one transparent surface in three steps: split into coloured runs, lay the runs
 * out in measured lines, then draw each piece at its offset. Font keeps the opened fonts for the
 * life of the object, and Layout and the drawing loop use the same font, so measured widths match
 * what is drawn. SDL_ttf must have started before a font is opened, and the fonts must be closed
 * before it stops.
 */
#include "platform/render/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <vector>

#include "base/Log.h"
#include "platform/render/TextMarkup.h"

namespace Platform {
namespace {

// A stretch of one line in one colour. Width belongs to the whole of Text and is measured again
// whenever Text grows.
struct Piece {
    std::string Text;
    Color Colour;
    int Width = 0;
};
using Line = std::vector<Piece>;

SDL_Color ToSdl(Color c) {
    // Adding a half rounds to the nearest byte: 0.5 gives 127.5, then 128. The clamp keeps the
    // result within 0 to 255.
    auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

int Measure(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    // Text that is empty or cannot be measured counts as zero wide.
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

int LineWidth(const Line& line) {
    int w = 0;
    for (const auto& p : line)
        w += p.Width;
    return w;
}

// Splits runs into lines at line feeds and, with a width, greedily at spaces. A word wider
// than the line stays whole on a line of its own.
std::vector<Line> Layout(TTF_Font* font, const std::vector<TextRun>& runs, int wrapWidth) {
    // One line exists from the start, so there is a last line to append to even before the first
    // word.
    std::vector<Line> lines(1);
    auto append = [&](const std::string& word, Color colour) {
        Line& line = lines.back();
        if (!line.empty() && line.back().Colour == colour)
            line.back().Text += word;
        else
            line.push_back({word, colour, 0});
        // The joined text is measured as a whole, since kerning can make it differ from the sum of
        // its parts.
        line.back().Width = Measure(font, line.back().Text);
    };
    for (const auto& run : runs) {
        std::size_t i = 0;
        while (i < run.Text.size()) {
            if (run.Text[i] == '\n') {
                // Each line feed opens a line, so two in a row leave an empty one that still takes
                // up height.
                lines.emplace_back();
                ++i;
                continue;
            }
            // One word and the spaces before it.
            std::size_t end = i;
            // "a b  c" splits into "a", " b" and "  c". The first character is not a line feed, so
            // at least one is consumed and the loop advances.
            while (end < run.Text.size() && run.Text[end] == ' ')
                ++end;
            while (end < run.Text.size() && run.Text[end] != ' ' && run.Text[end] != '\n')
                ++end;
            std::string word = run.Text.substr(i, end - i);
            i = end;
            // The first word of a line is not tested, so an overlong word cannot keep opening new
            // lines.
            if (wrapWidth > 0 && !lines.back().empty()) {
                const int width = Measure(font, word);
                if (LineWidth(lines.back()) + width > wrapWidth) {
                    // With a wrap width of 100, a line of 70 and " word" of 40 make 110, so "word"
                    // starts the next line without its space. A stretch of spaces alone stays on
                    // the current line.
                    const auto firstLetter = word.find_first_not_of(' ');
                    if (firstLetter != std::string::npos) {
                        lines.emplace_back();
                        word = word.substr(firstLetter);
                    }
                }
            }
            append(word, run.Colour);
        }
    }
    return lines;
}

}  // namespace

TextRasterizer::TextRasterizer() {
    // Remembered so that fonts are opened, and TTF_Quit called, only after a successful start.
    _ttfReady = TTF_Init() == 0;
    if (!_ttfReady)
        Log::Error(std::string("TextRasterizer: TTF_Init failed: ") + TTF_GetError());
}

TextRasterizer::~TextRasterizer() {
    // Null entries stand for fonts that failed to open. The rest must be closed while SDL_ttf is
    // still running.
    for (auto& [key, font] : _fonts)
        if (font)
            TTF_CloseFont(font);
    if (_ttfReady)
        TTF_Quit();
}

// Returns a font owned by the cache, or null. Failures are cached too, so a size that could not be
// opened is not tried again. A bold request that falls back to the regular face opens its own
// handle under the bold key, so no handle is closed twice.
TTF_Font* TextRasterizer::Font(int pixels, bool bold) {
    const auto key = std::pair{pixels, bold};
    if (auto it = _fonts.find(key); it != _fonts.end())
        return it->second;
    TTF_Font* font = _ttfReady ? TTF_OpenFont(bold ? BoldFont : RegularFont, pixels) : nullptr;
    if (!font && bold)
        font = _ttfReady ? TTF_OpenFont(RegularFont, pixels) : nullptr;
    if (!font && !_reportedMissing) {
        _reportedMissing = true;
        Log::Error(std::string("TextRasterizer: cannot open ") + RegularFont +
                   " (install fonts-dejavu-core): " + TTF_GetError());
    }
    _fonts[key] = font;
    return font;
}

SurfacePtr TextRasterizer::Render(std::string_view text, const TextStyle& style) {
    if (text.empty() || style.Pixels <= 0)
        return nullptr;
    TTF_Font* font = Font(std::min(style.Pixels, 512), style.Bold);
    if (!font)
        return nullptr;
    const auto runs = style.RichText ? TextMarkup::Parse(text, style.Colour)
                                     : std::vector<TextRun>{{std::string(text), style.Colour}};
    const auto lines = Layout(font, runs, style.WrapWidth);
    const int lineSkip = TTF_FontLineSkip(font);
    // Starting at 1 keeps the surface size valid when no line has any width, as with text made
    // only of line feeds.
    int width = 1;
    for (const auto& line : lines)
        width = std::max(width, LineWidth(line));
    const int height = std::max(1, lineSkip * static_cast<int>(lines.size()));
    SurfacePtr block(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!block)
        return nullptr;
    SDL_FillRect(block.get(), nullptr, SDL_MapRGBA(block->format, 0, 0, 0, 0));
    const float align = HorizontalFraction(style.Alignment);
    for (std::size_t row = 0; row < lines.size(); ++row) {
        // The slack is shared out by the alignment: in a block 200 wide, a centred line of 120
        // starts at 40. Only the horizontal part of the alignment matters here.
        int x = static_cast<int>(static_cast<float>(width - LineWidth(lines[row])) * align);
        for (const auto& piece : lines[row]) {
            SurfacePtr glyphs(
                TTF_RenderUTF8_Blended(font, piece.Text.c_str(), ToSdl(piece.Colour)));
            if (glyphs) {
                // Copy, not blend: pieces do not overlap and the block starts transparent.
                SDL_SetSurfaceBlendMode(glyphs.get(), SDL_BLENDMODE_NONE);
                SDL_Rect at{x, static_cast<int>(row) * lineSkip, glyphs->w, glyphs->h};
                SDL_BlitSurface(glyphs.get(), nullptr, block.get(), &at);
            }
            // Advances even when the piece could not be drawn, so later pieces keep their places.
            x += piece.Width;
        }
    }
    return block;
}

}  // namespace Platform
