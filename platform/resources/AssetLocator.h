#pragma once

#include <filesystem>
#include <string>

#include "base/Result.h"

namespace Platform {

/// Finds the folder of the application's assets.
class AssetLocator {
public:
    /// Where to look, in this order: `Environment` (BUMPER_ASSETS; when set it is the answer
    /// or an error, never skipped), then `assets`, `../assets` and `../../assets` beside the
    /// binary (installed programs and build trees), then the source tree's folder.
    struct Places {
        std::string Environment;
        std::filesystem::path BinaryDir;
        std::filesystem::path SourceAssets;
    };

    /// The places of this process: $BUMPER_ASSETS, the running binary's folder and the source
    /// tree it was built from.
    static Places CurrentPlaces();
    /// The assets folder (absolute) of this process.
    static Result<std::filesystem::path> Find() { return Find(CurrentPlaces()); }
    /// The assets folder among the given places, or an error naming where it looked.
    static Result<std::filesystem::path> Find(const Places& places);
};

}  // namespace Platform
