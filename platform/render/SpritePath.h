#pragma once

#include <string>
#include <string_view>

#include "base/Result.h"

namespace Platform {

/// Turns sprite names into PNG paths under the assets folder, refusing names that could leave it.
class SpritePath {
public:
    /// $BUMPER_ASSETS when set, else "assets" (relative to the working folder).
    static std::string DefaultRoot();
    /// root/name.png (".png" added when missing); an error for names with "..", a leading '/',
    /// a backslash, an empty part or a character outside letters, digits and " _-./".
    static Result<std::string> Resolve(const std::string& root, std::string_view name);
};

}  // namespace Platform
