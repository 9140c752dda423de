#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <vector>

#include "base/Result.h"

namespace Platform {

/// File steps that survive a crash or a power cut at any point: contents reach the disk before a
/// rename publishes them, and a rename reaches the disk before the caller goes on.
class DurableFile {
public:
    enum class ReadState { Ok, Missing, Failed };

    /// A whole file; `Error` is set when `State` is Failed.
    struct ReadOutcome {
        ReadState State = ReadState::Missing;
        std::vector<unsigned char> Bytes;
        std::string Error;
    };

    /// Reads a whole file of at most `maxSize` bytes; a bigger one is a failure.
    static ReadOutcome Read(const std::filesystem::path& path, std::size_t maxSize);

    /// Writes the bytes to `path` (created 0600, truncated) and flushes them to the disk.
    static Result<void> WriteAndSync(const std::filesystem::path& path,
                                     std::span<const unsigned char> bytes);

    /// Renames `from` over `to`, replacing it atomically; the folder is not flushed.
    static Result<void> Replace(const std::filesystem::path& from, const std::filesystem::path& to);

    /// Makes `copy` a second name (or, where links are refused, a flushed copy) of `original`,
    /// replacing an older `copy` atomically. `scratch` is a free name in the same folder.
    static Result<void> KeepCopy(const std::filesystem::path& original,
                                 const std::filesystem::path& copy,
                                 const std::filesystem::path& scratch);

    /// Renames `path` to `<path><tag>`, or `<path><tag>-N` when that exists: never replaces.
    static Result<std::filesystem::path> MoveAside(const std::filesystem::path& path,
                                                   const std::string& tag);

    /// Flushes a folder's entries (renames, new files) to the disk.
    static Result<void> SyncFolder(const std::filesystem::path& folder);
};

}  // namespace Platform
