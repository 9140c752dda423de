/*
 * Picks the assets folder and turns a sprite name into a PNG path below it, refusing a name at the
 * first rule it breaks; nothing here looks at the disk.
 */
#include "platform/render/SpritePath.h"

#include <cstdlib>

namespace Platform {

std::string SpritePath::DefaultRoot() {
    const char* env = std::getenv("BUMPER_ASSETS");
    // A variable set to nothing counts as unset.
    return env && *env ? std::string(env) : std::string("assets");
}

Result<std::string> SpritePath::Resolve(const std::string& root, std::string_view name) {
    auto refuse = [&](const char* why) {
        return Error{"sprite name '" + std::string(name) + "' refused: " + why};
    };
    if (name.empty())
        return refuse("empty");
    if (name.front() == '/')
        return refuse("absolute path");
    // Runs once more when start equals the size, so the empty part after a closing slash in
    // "Icons/" is refused too.
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, slash - start);
        if (part.empty())
            return refuse("empty path part");
        if (part == "." || part == "..")
            return refuse("relative path part");
        start = slash + 1;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-' || c == '.' ||
                        c == '/';
        if (!ok)
            return refuse("unexpected character");
    }
    std::string path = root + "/" + std::string(name);
    // The test is case-sensitive: "Coin.PNG" becomes "Coin.PNG.png".
    if (!name.ends_with(".png"))
        path += ".png";
    return path;
}

}  // namespace Platform
