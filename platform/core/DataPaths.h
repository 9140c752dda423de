#pragma once

#include <filesystem>
#include <string_view>

#include "base/Result.h"

namespace Platform {

/// The client's user-data folders: one folder per profile, `<root>/<profile>/`, where the root is
/// the `--data-dir` override when given, else `$XDG_DATA_HOME/bumper-rally`, else
/// `~/.local/share/bumper-rally`. The preferences and the embedded backend's database live there.
class DataPaths {
public:
    /// The name of the client's folder under the user's data folder.
    static constexpr std::string_view AppFolder = "bumper-rally";

    /// Accepts a profile name that names one folder: not empty, no path separator, no "..".
    static Result<void> CheckProfile(std::string_view profile);

    /// The folder that holds the profiles; not created. `overrideRoot` empty means the default.
    static Result<std::filesystem::path> Root(std::string_view overrideRoot = {});

    /// The folder of one profile, created (with its missing parents) as 0700 when absent.
    static Result<std::filesystem::path> ProfileFolder(std::string_view profile,
                                                       std::string_view overrideRoot = {});
};

}  // namespace Platform
