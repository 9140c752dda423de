#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "platform/core/CallbackList.h"
#include "platform/prefs/PreferencesCodec.h"

namespace Platform {

/// The protected preferences of one profile: text, bool and int values by key, kept sealed in the
/// profile's folder (`prefs.bin`, its backup `prefs.bin.bak`, the installation key `prefs.key`).
/// Sealing keeps values unreadable and uneditable in a text editor and makes edits detectable; it
/// is not secrecy from the local user, who can read the key.
///
/// Every change is written through: a Set or Delete returns only once the new store is on the disk
/// (temp file, flush, rename, flush of the folder), so what the game stores survives a crash or a
/// power cut right after the call. A write that fails keeps the value in memory, logs one error
/// and is retried by the next change or by Save().
///
/// A damaged store is moved aside as `prefs.bin.broken-<time>` (never overwritten) and the backup,
/// the store as it was before the last write, takes its place; one error line says what happened.
///
/// Main thread only. Processes that use one profile one after the other see each other's values;
/// writes of processes running at once are serialised by a lock file, the last write wins.
class Preferences {
public:
    /// Opens the store of a profile folder (see DataPaths); a missing store reads as empty.
    explicit Preferences(std::filesystem::path folder);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    /// Whether the key holds a value of any type.
    bool HasKey(std::string_view key) const;
    /// The text under the key; empty when absent or of another type.
    std::string GetString(std::string_view key) const;
    /// The bool under the key; false when absent or of another type.
    bool GetBool(std::string_view key) const;
    /// The int under the key; 0 when absent or of another type.
    int GetInt(std::string_view key) const;

    /// Stores a text under the key (replacing a value of any type) and writes the store.
    void SetString(std::string_view key, std::string_view value);
    /// Stores a bool under the key and writes the store.
    void SetBool(std::string_view key, bool value);
    /// Stores an int under the key and writes the store.
    void SetInt(std::string_view key, int value);
    /// Removes the key, if present, and writes the store.
    void DeleteKey(std::string_view key);

    /// Writes changes that an earlier write failed to store; success when nothing is pending.
    Result<void> Save();

    /// The folder the store lives in.
    const std::filesystem::path& Folder() const { return _folder; }

    /// Every value held in memory. Transient reference: do not store.
    const PreferenceMap& Values() const { return _values; }
    /// Calls `handler` after each Set or Delete that changed a value, until the subscription goes.
    Subscription OnChange(std::function<void()> handler) {
        return _onChange.Add(std::move(handler));
    }

    /// What the store's file holds now, against what this store last read or wrote there.
    enum class FileState {
        Unchanged,  ///< the same bytes
        Resealed,   ///< other bytes sealed under this installation's key (another process)
        Unsealed,   ///< other bytes that fail to open under the key: written by something else
        Unreadable  ///< missing, unreadable, or nothing read or written yet to compare with
    };
    /// Reads the file and compares; a changed file becomes the one compared with next time.
    FileState CheckFile();

private:
    void Set(std::string_view key, PreferenceValue value);
    void Load();
    Result<void> Write();
    Result<void> EnsureKey(std::string& note);
    /// The keys the two key files hold, the main file's first; unusable files are skipped.
    std::vector<PreferencesCodec::Key> StoredKeys() const;
    /// Makes both key files hold `_key`, moving a differing or unusable one aside first; a
    /// missing main file is worth a note only when `reportMissing` (the copy is new in old
    /// profiles, and both are new in a fresh one).
    Result<void> KeepKeyCopies(std::string& note, bool reportMissing);
    std::string MoveAsideForLog(const std::filesystem::path& path);

    std::filesystem::path _folder;
    std::filesystem::path _file;
    std::filesystem::path _backup;
    PreferenceMap _values;
    std::optional<PreferencesCodec::Key> _key;
    bool _dirty = false;
    bool _failing = false;
    std::vector<unsigned char> _lastSealed;  // the file's bytes as last read or written here
    CallbackList<> _onChange;
};

}  // namespace Platform
