/*
 * Finds the folder that holds the assets. CurrentPlaces gathers the possible places from the
 * environment, the running binary and the build, and Find tests them in order and returns the
 * first that is a folder. Find works only from the places it is given and the file system, so
 * other places can be passed to it.
 */
#include "platform/resources/AssetLocator.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#ifndef BUMPER_SOURCE_ASSETS
#define BUMPER_SOURCE_ASSETS ""
#endif

namespace Platform {
namespace {

// The error code overload makes a path that cannot be examined count as no folder instead of
// throwing.
bool IsFolder(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

// Resolves links and ".." where it can, and otherwise only makes the path absolute.
std::filesystem::path Absolute(const std::filesystem::path& path) {
    std::error_code error;
    auto canonical = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::absolute(path, error) : canonical;
}

}  // namespace

AssetLocator::Places AssetLocator::CurrentPlaces() {
    Places places;
    if (const char* value = std::getenv("BUMPER_ASSETS"))
        places.Environment = value;
    std::error_code error;
    // On Linux this link names the running executable, so the search does not depend on the
    // working directory. If it cannot be read, BinaryDir stays empty and Find skips those
    // candidates.
    auto binary = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        places.BinaryDir = binary.parent_path();
    places.SourceAssets = BUMPER_SOURCE_ASSETS;
    return places;
}

Result<std::filesystem::path> AssetLocator::Find(const Places& places) {
    if (!places.Environment.empty()) {
        // A value that is set settles the matter: a wrong one is an error, not a reason to search
        // elsewhere, so a mistyped path is noticed.
        if (IsFolder(places.Environment))
            return Absolute(places.Environment);
        return Error{"AssetLocator: BUMPER_ASSETS is set to '" + places.Environment +
                     "', which is not a folder"};
    }
    std::vector<std::filesystem::path> candidates;
    if (!places.BinaryDir.empty()) {
        // For a binary in /game/build/bin these are /game/build/bin/assets, /game/build/assets and
        // /game/assets, nearest first.
        candidates.push_back(places.BinaryDir / "assets");
        candidates.push_back(places.BinaryDir / ".." / "assets");
        candidates.push_back(places.BinaryDir / ".." / ".." / "assets");
    }
    if (!places.SourceAssets.empty())
        candidates.push_back(places.SourceAssets);
    std::string looked;
    for (const auto& candidate : candidates) {
        if (IsFolder(candidate))
            return Absolute(candidate);
        looked += (looked.empty() ? "" : ", ") + candidate.lexically_normal().string();
    }
    return Error{"AssetLocator: no assets folder (looked in " +
                 (looked.empty() ? std::string("no place") : looked) +
                 "); set BUMPER_ASSETS to it"};
}

}  // namespace Platform
