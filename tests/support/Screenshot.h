#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <optional>
#include <set>

namespace TestSupport {

/// What a screenshot file holds, read back: its size and how many colours a coarse grid finds.
struct ScreenshotFacts {
    int Width = 0;
    int Height = 0;
    std::size_t Colours = 0;
};

/// Reads a PNG the client wrote; empty when it is missing or unreadable.
inline std::optional<ScreenshotFacts> ReadScreenshot(const std::filesystem::path& png) {
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    if (!loaded)
        return std::nullopt;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba)
        return std::nullopt;
    ScreenshotFacts facts{rgba->w, rgba->h, 0};
    std::set<Uint32> colours;
    for (int y = 0; y < rgba->h; y += 8)
        for (int x = 0; x < rgba->w; x += 8)
            colours.insert(*reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4));
    SDL_FreeSurface(rgba);
    facts.Colours = colours.size();
    return facts;
}

}  // namespace TestSupport
