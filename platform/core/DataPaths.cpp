/*
 * Works out where a profile's files live and creates that folder. ProfileFolder checks the name
 * first, because it is appended to the root as a path, then resolves the root and makes each
 * missing level. Failures come back as an Error, and no folder is created before both name and
 * root are known.
 */
#include "platform/core/DataPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Platform {
namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return home;
    // getpwuid_r keeps the entry's strings in this buffer, so pw_dir must be copied into the
    // returned string before the buffer goes.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

}  // namespace

Result<void> DataPaths::CheckProfile(std::string_view profile) {
    if (profile.empty())
        return Error{"DataPaths: the profile name is empty"};
    // The name becomes one folder name: nothing in it may climb out of the root or nest.
    if (profile.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos ||
        profile.find("..") != std::string_view::npos || profile == ".") {
        return Error{"DataPaths: the profile name '" + std::string(profile) +
                     "' must not contain path separators or '..'"};
    }
    return {};
}

Result<std::filesystem::path> DataPaths::Root(std::string_view overrideRoot) {
    // An override is the root itself; AppFolder is not appended to it.
    if (!overrideRoot.empty())
        return std::filesystem::path(overrideRoot);
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / AppFolder;
    }
    const std::string home = HomeFolder();
    if (home.empty())
        return Error{"DataPaths: neither XDG_DATA_HOME nor a home folder is known"};
    return std::filesystem::path(home) / ".local" / "share" / AppFolder;
}

Result<std::filesystem::path> DataPaths::ProfileFolder(std::string_view profile,
                                                       std::string_view overrideRoot) {
    if (auto checked = CheckProfile(profile); !checked)
        return Error{checked.ErrorText()};
    auto root = Root(overrideRoot);
    if (!root)
        return Error{root.ErrorText()};
    const std::filesystem::path folder = root.Value() / std::string(profile);

    std::filesystem::path partial;
    // Grows the path one part at a time: "/", "/home", "/home/a" and so on. A level that exists
    // gives EEXIST and keeps its mode.
    for (const auto& part : folder) {
        partial /= part;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return Error{"DataPaths: cannot create " + partial.string() + ": " +
                         std::strerror(errno)};
        }
    }
    struct stat info {};
    // EEXIST is also what mkdir reports for a plain file of that name, so the last level is
    // checked to be a folder.
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return Error{"DataPaths: " + folder.string() + " is not a folder"};
    }
    return folder;
}

}  // namespace Platform
