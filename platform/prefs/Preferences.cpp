/*
 * Keeps a map of typed values in memory in step with a sealed file on disk. Load picks the key
 * that opens the data, fills the map from the main file or else the backup, and tries to move
 * unreadable files aside. The setters and DeleteKey change the map, set `_dirty` and call Save,
 * which takes the folder lock around Write; `_dirty` is cleared only after a write succeeds.
 * Write, EnsureKey and KeepKeyCopies take no lock themselves and rely on their caller holding it.
 * `_lastSealed` carries the bytes last read or written over to CheckFile, which uses them to
 * notice a file changed elsewhere.
 */
#include "platform/prefs/Preferences.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

#include "base/Log.h"
#include "platform/prefs/DurableFile.h"

namespace Platform {
namespace {

// The key lives beside the store rather than being derived from a machine secret, so that a
// profile folder copied to another machine (a restored home folder) keeps its identity. It is
// kept twice: losing the key loses the guest identity, so one damaged copy must not.
constexpr const char* KeyName = "prefs.key";
constexpr const char* KeyCopyName = "prefs.key.bak";
constexpr const char* FileName = "prefs.bin";
constexpr const char* BackupName = "prefs.bin.bak";

std::filesystem::path WithSuffix(std::filesystem::path path, const char* suffix) {
    path += suffix;
    return path;
}

// Serialises this store's file work between processes on one profile; the kernel drops the lock
// with a process that dies. Without a lock file (a missing folder) the work goes on unlocked and
// fails where the folder is needed.
class FolderLock {
public:
    // O_CLOEXEC keeps the descriptor out of programs started with exec; an inherited one would
    // hold the lock after this object is gone.
    explicit FolderLock(const std::filesystem::path& folder)
        : _fd(open((folder / "prefs.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (_fd >= 0) {
            // Blocks until the holder lets go. A signal can interrupt the wait, so EINTR tries
            // again; another error ends the loop and leaves the work unlocked.
            while (flock(_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    // A copy would close the same descriptor twice and drop the lock while the other object still
    // counts on it.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // Closing the descriptor releases the lock. The lock file stays: if it were removed, two
    // processes could each lock a different file of the same name.
    ~FolderLock() {
        if (_fd >= 0)
            close(_fd);
    }

private:
    // Negative when the lock file could not be opened.
    int _fd;
};

// The tag is in UTC and exact to the second; two files moved within one second are told apart by
// the number MoveAside adds. Its 24 characters and the terminator fit the 32 bytes of `text`.
std::string BrokenTag() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof(text), ".broken-%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// What one of the store's files holds.
struct Decoded {
    DurableFile::ReadState State = DurableFile::ReadState::Missing;
    PreferenceMap Values;
    std::vector<unsigned char> Bytes;
    std::string Error;
};

// Reads and opens one file. A missing file is reported before the key is looked at, so a fresh
// folder without a key gives Missing and not Failed. Values and Bytes are filled only when the
// state is Ok.
Decoded Decode(const std::filesystem::path& path, const std::optional<PreferencesCodec::Key>& key) {
    DurableFile::ReadOutcome read = DurableFile::Read(path, PreferencesCodec::MaxSealedSize);
    Decoded decoded;
    decoded.State = read.State;
    if (read.State == DurableFile::ReadState::Failed)
        decoded.Error = read.Error;
    if (read.State != DurableFile::ReadState::Ok)
        return decoded;
    if (!key) {
        decoded.State = DurableFile::ReadState::Failed;
        decoded.Error = "no key to open it";
        return decoded;
    }
    auto opened = PreferencesCodec::Open(read.Bytes, *key);
    if (!opened) {
        decoded.State = DurableFile::ReadState::Failed;
        decoded.Error = opened.ErrorText();
        return decoded;
    }
    decoded.Values = std::move(opened).Value();
    decoded.Bytes = std::move(read.Bytes);
    return decoded;
}

}  // namespace

// `_file` and `_backup` are built from the member `_folder`, which is declared before them; the
// parameter has already been moved from by then.
Preferences::Preferences(std::filesystem::path folder)
    : _folder(std::move(folder)), _file(_folder / FileName), _backup(_folder / BackupName) {
    Load();
}

bool Preferences::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

// Returns a copy, so the text stays valid after the key is changed or deleted.
std::string Preferences::GetString(std::string_view key) const {
    const auto found = _values.find(key);
    if (found == _values.end())
        return {};
    const auto* text = std::get_if<std::string>(&found->second);
    return text ? *text : std::string();
}

bool Preferences::GetBool(std::string_view key) const {
    const auto found = _values.find(key);
    if (found == _values.end())
        return false;
    const auto* flag = std::get_if<bool>(&found->second);
    return flag ? *flag : false;
}

int Preferences::GetInt(std::string_view key) const {
    const auto found = _values.find(key);
    if (found == _values.end())
        return 0;
    const auto* number = std::get_if<std::int32_t>(&found->second);
    return number ? *number : 0;
}

// The type is named outright because a string_view converts to std::string only explicitly.
void Preferences::SetString(std::string_view key, std::string_view value) {
    Set(key, PreferenceValue(std::in_place_type<std::string>, value));
}

void Preferences::SetBool(std::string_view key, bool value) {
    Set(key, PreferenceValue(std::in_place_type<bool>, value));
}

void Preferences::SetInt(std::string_view key, int value) {
    Set(key, PreferenceValue(std::in_place_type<std::int32_t>, value));
}

// Deleting an absent key still goes on to Save when an earlier write is pending, so any change
// retries a failed one.
void Preferences::DeleteKey(std::string_view key) {
    const auto found = _values.find(key);
    if (found == _values.end() && !_dirty)
        return;
    if (found != _values.end())
        _values.erase(found);
    // Must be set before Save, which returns at once when nothing is pending.
    _dirty = true;
    (void)Save();
    if (found != _values.end())
        _onChange.Invoke();
}

Result<void> Preferences::Save() {
    if (!_dirty)
        return {};
    // The lambda bounds the lock: it covers the whole of Write and is released before the result
    // is logged.
    Result<void> written = [&] {
        FolderLock lock(_folder);
        return Write();
    }();
    if (written) {
        _dirty = false;
        if (_failing)
            Log::Info("Preferences: saved " + _file.string() + " again");
        _failing = false;
        return written;
    }
    // One line when saving starts to fail, not one per change while the disk stays unusable.
    if (!_failing) {
        Log::Error("Preferences: cannot save " + _file.string() + ": " + written.ErrorText() +
                   "; values are kept in memory and saved at the next change");
    }
    // `_dirty` stays set here, which is what makes the next change or Save try again.
    _failing = true;
    return written;
}

// Puts the value into the map first, then measures the store and rolls back if it is too large.
// Values of different types are unequal, so replacing the int 1 with the bool true counts as a
// change.
void Preferences::Set(std::string_view key, PreferenceValue value) {
    auto found = _values.find(key);
    // An equal value is skipped only when nothing is pending; otherwise it goes on to retry the
    // failed write.
    if (found != _values.end() && found->second == value && !_dirty)
        return;

    // Stays empty for a new key, which tells the rollback whether to restore a value or erase the
    // entry.
    std::optional<PreferenceValue> previous;
    if (found != _values.end()) {
        previous = std::exchange(found->second, std::move(value));
    } else {
        found = _values.emplace(std::string(key), std::move(value)).first;
    }
    // A store too large to read back would be lost at the next start: refuse the value instead.
    if (PreferencesCodec::SealedSize(_values) > PreferencesCodec::MaxSealedSize) {
        if (previous) {
            found->second = std::move(*previous);
        } else {
            _values.erase(found);
        }
        Log::Error("Preferences: the value of '" + std::string(key) +
                   "' is not stored: the store would pass its size limit");
        return;
    }
    // The same value set again to retry a write is no change: it is saved, but the handlers are
    // not called. A changed value is announced even if saving fails, since readers already see it
    // in memory.
    const bool changed = !previous || *previous != found->second;
    _dirty = true;
    (void)Save();
    if (changed)
        _onChange.Invoke();
}

// Settles the key first, then the main file, then the backup. With no data file it makes no key
// and writes nothing; the first Write does both.
void Preferences::Load() {
    FolderLock lock(_folder);
    std::error_code ignored;
    const bool anyFile =
        std::filesystem::exists(_file, ignored) || std::filesystem::exists(_backup, ignored);
    std::string keyNote;
    if (anyFile) {
        // The key is the copy that opens the data: a flipped byte leaves a key of the right
        // size that opens nothing.
        const std::vector<PreferencesCodec::Key> keys = StoredKeys();
        // Tries every key on the main file before turning to the backup. If prefs.key is damaged
        // but prefs.key.bak is good, the first key fails, the second opens prefs.bin and becomes
        // `_key`, and KeepKeyCopies then repairs prefs.key.
        for (const auto& path : {_file, _backup}) {
            for (const auto& key : keys) {
                if (!_key && Decode(path, key).State == DurableFile::ReadState::Ok)
                    _key = key;
            }
        }
        // No key opens either file, so the data is taken to be damaged and the main key file's
        // key, if usable, is kept.
        if (!_key && !keys.empty())
            _key = keys.front();
        // A fresh installation makes its key at the first write; here data without a key is news.
        if (keys.empty() && !std::filesystem::exists(_folder / KeyName, ignored) &&
            !std::filesystem::exists(_folder / KeyCopyName, ignored)) {
            keyNote = "the key file " + (_folder / KeyName).string() + " is missing";
        }
        if (_key) {
            // Failure is only logged: the key is already known, so the data can still be read.
            if (auto kept = KeepKeyCopies(keyNote, true); !kept)
                Log::Error("Preferences: cannot keep both copies of the key: " + kept.ErrorText());
        } else if (auto key = EnsureKey(keyNote); !key) {
            // Without a key nothing can be judged: leave every file as it is and try again at
            // the next write.
            Log::Error("Preferences: cannot open the store in " + _folder.string() + ": " +
                       key.ErrorText() + "; starting empty, the files are left unchanged");
            return;
        }
    }

    // With a newly made key the old data fails to open here and takes the same path as a damaged
    // file.
    Decoded main = Decode(_file, _key);
    if (main.State == DurableFile::ReadState::Ok) {
        _values = std::move(main.Values);
        _lastSealed = std::move(main.Bytes);
        if (!keyNote.empty())
            Log::Error("Preferences: " + keyNote);
        return;
    }
    Decoded backup = Decode(_backup, _key);
    if (main.State == DurableFile::ReadState::Missing &&
        backup.State == DurableFile::ReadState::Missing) {
        if (!keyNote.empty())
            Log::Error("Preferences: " + keyNote);
        return;
    }

    std::string line = "Preferences: " + _file.string();
    // Write moves a damaged file aside before the new one is in place, so a crash in between
    // leaves only the backup.
    if (main.State == DurableFile::ReadState::Missing) {
        line += " is missing";
    } else {
        line += " is unreadable (" + main.Error + "); " + MoveAsideForLog(_file);
    }
    if (backup.State == DurableFile::ReadState::Ok) {
        _values = std::move(backup.Values);
        line += "; restored from the backup (keys: " + std::to_string(_values.size()) + ")";
    } else if (backup.State == DurableFile::ReadState::Missing) {
        line += "; no backup, starting empty";
    } else {
        line += "; the backup is unreadable too (" + backup.Error + "); " +
                MoveAsideForLog(_backup) + "; starting empty";
    }
    if (!keyNote.empty())
        line += "; " + keyNote;
    Log::Error(line);

    // Puts the restored values back under the main name. The damaged file was moved aside, so
    // Write finds no current file and leaves the good backup as it is.
    if (backup.State == DurableFile::ReadState::Ok) {
        _dirty = true;
        // Calls Write and not Save: this function still holds the lock, and flock on a second
        // descriptor of the same file would wait for it forever.
        if (auto restored = Write(); restored) {
            _dirty = false;
        } else {
            Log::Error("Preferences: cannot write the restored store: " + restored.ErrorText());
            _failing = true;
        }
    }
}

// Replaces the store in steps that leave a readable file at each point. If prefs.bin holds state 2
// and the backup state 1, then afterwards prefs.bin holds 3 and the backup 2.
Result<void> Preferences::Write() {
    std::string keyNote;
    if (auto key = EnsureKey(keyNote); !key)
        return key;
    if (!keyNote.empty())
        Log::Error("Preferences: " + keyNote);
    const std::vector<unsigned char> sealed = PreferencesCodec::Seal(_values, *_key);

    // The file about to be replaced becomes the backup only when it is good; a damaged one is
    // kept aside instead of being overwritten.
    const Decoded current = Decode(_file, _key);
    if (current.State == DurableFile::ReadState::Failed) {
        // If the damaged file cannot be moved, the save stops here, before the new contents are
        // written.
        auto moved = DurableFile::MoveAside(_file, BrokenTag());
        if (!moved)
            return Error{moved.ErrorText()};
        Log::Error("Preferences: " + _file.string() + " was unreadable (" + current.Error +
                   ") when saving; moved to " + moved.Value().string());
    }
    // The fixed temporary name is shared by all processes on the profile, so it depends on the
    // folder lock.
    const std::filesystem::path temp = WithSuffix(_file, ".tmp");
    // Comes before the backup is touched: a full disk fails here and leaves both the store and its
    // backup as they were.
    if (auto written = DurableFile::WriteAndSync(temp, sealed); !written)
        return written;
    if (current.State == DurableFile::ReadState::Ok) {
        // The current file keeps its own name while it gains the backup's, so prefs.bin exists
        // until the rename below replaces it.
        auto kept = DurableFile::KeepCopy(_file, _backup, WithSuffix(_backup, ".tmp"));
        if (!kept)
            return kept;
    }
    if (auto replaced = DurableFile::Replace(temp, _file); !replaced)
        return replaced;
    // Set before the folder flush because the file already holds these bytes under its name. If
    // the flush fails, the error keeps the change pending.
    _lastSealed = sealed;
    return DurableFile::SyncFolder(_folder);
}

// Takes no lock: the store is replaced by a rename, so a read finds the old file or the new one.
// The values in memory are not reloaded.
Preferences::FileState Preferences::CheckFile() {
    if (_lastSealed.empty() || !_key)
        return FileState::Unreadable;
    DurableFile::ReadOutcome read = DurableFile::Read(_file, PreferencesCodec::MaxSealedSize);
    if (read.State != DurableFile::ReadState::Ok)
        return FileState::Unreadable;
    // Sealing uses a fresh nonce, so even equal values written again elsewhere give different
    // bytes.
    if (read.Bytes == _lastSealed)
        return FileState::Unchanged;
    bool opens = PreferencesCodec::Open(read.Bytes, *_key).Ok();
    if (!opens) {
        // Another process may have had to make a new key (its old one was unusable).
        const DurableFile::ReadOutcome key =
            DurableFile::Read(_folder / KeyName, PreferencesCodec::KeySize);
        if (key.State == DurableFile::ReadState::Ok &&
            key.Bytes.size() == PreferencesCodec::KeySize) {
            PreferencesCodec::Key onDisk;
            std::copy(key.Bytes.begin(), key.Bytes.end(), onDisk.begin());
            // The key on disk serves only to judge the file; `_key` is not switched to it.
            opens = onDisk != *_key && PreferencesCodec::Open(read.Bytes, onDisk).Ok();
        }
    }
    // Remembered even when the bytes do not open, so one foreign change is reported once and then
    // reads as Unchanged.
    _lastSealed = std::move(read.Bytes);
    return opens ? FileState::Resealed : FileState::Unsealed;
}

// Does nothing once `_key` is set. Otherwise it takes a stored key, or makes one when none is
// usable, and keeps it only if both key files could be written: data sealed under a key that is
// not on disk could not be opened after a restart.
Result<void> Preferences::EnsureKey(std::string& note) {
    if (_key)
        return {};
    const std::vector<PreferencesCodec::Key> keys = StoredKeys();
    _key = keys.empty() ? PreferencesCodec::NewKey() : keys.front();
    auto kept = KeepKeyCopies(note, false);
    if (!kept)
        _key.reset();
    else if (keys.empty() && !note.empty())
        note += "; a new key is made";
    return kept;
}

std::vector<PreferencesCodec::Key> Preferences::StoredKeys() const {
    std::vector<PreferencesCodec::Key> keys;
    for (const char* name : {KeyName, KeyCopyName}) {
        const DurableFile::ReadOutcome read =
            DurableFile::Read(_folder / name, PreferencesCodec::KeySize);
        // Read only limits the size from above, so a short file arrives as Ok and must be refused
        // before the copy into the fixed array.
        if (read.State != DurableFile::ReadState::Ok ||
            read.Bytes.size() != PreferencesCodec::KeySize)
            continue;
        PreferencesCodec::Key key;
        std::copy(read.Bytes.begin(), read.Bytes.end(), key.begin());
        // Two healthy files hold the same key and give one entry, so Load does not try it twice.
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    return keys;
}

// Needs `_key` to be set. An error in the middle can leave the first file already repaired; a
// later call skips it as equal.
Result<void> Preferences::KeepKeyCopies(std::string& note, bool reportMissing) {
    bool wrote = false;
    for (const char* name : {KeyName, KeyCopyName}) {
        const std::filesystem::path path = _folder / name;
        const DurableFile::ReadOutcome read = DurableFile::Read(path, PreferencesCodec::KeySize);
        // Both ranges have an end, so a file shorter than the key compares as different.
        if (read.State == DurableFile::ReadState::Ok &&
            std::equal(read.Bytes.begin(), read.Bytes.end(), _key->begin(), _key->end()))
            continue;
        std::string what = "the key file " + path.string();
        if (read.State != DurableFile::ReadState::Missing) {
            const std::string reason = read.State == DurableFile::ReadState::Failed ? read.Error
                                       : read.Bytes.size() != PreferencesCodec::KeySize
                                           ? "wrong size"
                                           : "another key";
            // Done before the rename below, which would otherwise overwrite a key that may still
            // open other data.
            auto moved = DurableFile::MoveAside(path, BrokenTag());
            if (!moved)
                return Error{what + " is unusable (" + reason +
                             ") and cannot be moved aside: " + moved.ErrorText()};
            what += " was unusable (" + reason + "), moved to " + moved.Value().string();
            note += (note.empty() ? "" : "; ") + what + ", written again";
        } else if (reportMissing && std::string_view(name) == KeyName) {
            note += (note.empty() ? "" : "; ") + what + " was missing, written again";
        }
        const std::filesystem::path temp = WithSuffix(path, ".tmp");
        if (auto written = DurableFile::WriteAndSync(temp, *_key); !written)
            return written;
        if (auto replaced = DurableFile::Replace(temp, path); !replaced)
            return replaced;
        wrote = true;
    }
    // One flush at the end covers the renames of both files.
    return wrote ? DurableFile::SyncFolder(_folder) : Result<void>{};
}

// Turns the outcome into a phrase for Load's single log line, so a failed move is reported and
// does not stop loading.
std::string Preferences::MoveAsideForLog(const std::filesystem::path& path) {
    auto moved = DurableFile::MoveAside(path, BrokenTag());
    if (moved)
        return "moved to " + moved.Value().string();
    return "could not be moved aside (" + moved.ErrorText() + "), so it is left unchanged";
}

}  // namespace Platform
