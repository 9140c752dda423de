/*
 * Reads, writes and renames files through POSIX and Linux calls so that a finished write can
 * survive a crash. A durable replacement takes an order of calls: WriteAndSync to a scratch file,
 * Replace to rename it over the target, then SyncFolder to make the new name itself durable.
 * KeepCopy and MoveAside preserve an existing file under another name before it is replaced or
 * given up. Failures come back as values carrying the system's error text.
 */
#include "platform/prefs/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace Platform {
namespace {

// Reads errno, so it has to be called straight after the failing call, before another one can
// overwrite it.
Error SystemError(const char* action, const std::filesystem::path& path) {
    return Error{std::string(action) + " " + path.string() + ": " + std::strerror(errno)};
}

// Closes a descriptor on every path out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (_fd >= 0)
            close(_fd);
    }
    int Get() const { return _fd; }
    // Hands the descriptor to the caller; the -1 left behind stops the destructor from closing it
    // again.
    int Release() { return std::exchange(_fd, -1); }

private:
    int _fd;
};

// write may take only part of the bytes, so the loop continues from what was accepted and retries
// when a signal interrupts. On false, errno still tells the reason.
bool WriteAll(int fd, std::span<const unsigned char> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

DurableFile::ReadOutcome DurableFile::Read(const std::filesystem::path& path, std::size_t maxSize) {
    ReadOutcome outcome;
    Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        // A file that does not exist is not a failure: the outcome goes back as constructed,
        // without error text.
        if (errno == ENOENT)
            return outcome;
        outcome.State = ReadState::Failed;
        outcome.Error = std::strerror(errno);
        return outcome;
    }
    // Failed is set up front so that every early return below reports it; only reaching the end of
    // the file turns it into Ok.
    outcome.State = ReadState::Failed;
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0) {
        outcome.Error = std::strerror(errno);
        return outcome;
    }
    // Opening a directory read-only succeeds, so the kind of file is checked here.
    if (!S_ISREG(info.st_mode)) {
        outcome.Error = "not a regular file";
        return outcome;
    }
    if (static_cast<std::size_t>(info.st_size) > maxSize) {
        outcome.Error = "too large";
        return outcome;
    }
    // Read to the end rather than trusting the size: the file may change under us.
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t count = read(fd.Get(), buffer, sizeof(buffer));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            outcome.Error = std::strerror(errno);
            outcome.Bytes.clear();
            return outcome;
        }
        if (count == 0)
            break;
        outcome.Bytes.insert(outcome.Bytes.end(), buffer, buffer + count);
        // The limit is checked again because the file may have grown since fstat. With a limit of
        // 100000, a second full buffer makes 131072 bytes and the read fails with nothing kept.
        if (outcome.Bytes.size() > maxSize) {
            outcome.Error = "too large";
            outcome.Bytes.clear();
            return outcome;
        }
    }
    outcome.State = ReadState::Ok;
    return outcome;
}

Result<void> DurableFile::WriteAndSync(const std::filesystem::path& path,
                                       std::span<const unsigned char> bytes) {
    // Truncates in place, so a crash midway leaves a partial file; the mode 0600 applies only when
    // the file is created.
    Descriptor fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.Get() < 0)
        return SystemError("cannot create", path);
    if (!WriteAll(fd.Get(), bytes))
        return SystemError("cannot write", path);
    if (fsync(fd.Get()) != 0)
        return SystemError("cannot flush", path);
    // Closed by hand because close can report a late write error that the destructor would drop.
    if (close(fd.Release()) != 0)
        return SystemError("cannot close", path);
    return {};
}

// On one file system the rename is atomic: `to` names either the old file or the new one, never a
// mixture.
Result<void> DurableFile::Replace(const std::filesystem::path& from,
                                  const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return SystemError("cannot rename", from);
    return {};
}

Result<void> DurableFile::KeepCopy(const std::filesystem::path& original,
                                   const std::filesystem::path& copy,
                                   const std::filesystem::path& scratch) {
    // A scratch file left by an earlier run would make link fail with EEXIST.
    if (unlink(scratch.c_str()) != 0 && errno != ENOENT) {
        return SystemError("cannot remove", scratch);
    }
    // The link shares the original's data, so the copy keeps the old contents only if the original
    // is later replaced by rename, not rewritten in place.
    if (link(original.c_str(), scratch.c_str()) != 0) {
        // Some file systems have no hard links: fall back to a flushed copy of the bytes.
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EXDEV) {
            return SystemError("cannot link", original);
        }
        // The largest size_t means no size limit.
        ReadOutcome contents = Read(original, static_cast<std::size_t>(-1));
        if (contents.State != ReadState::Ok) {
            return Error{"cannot read " + original.string() + ": " + contents.Error};
        }
        if (auto written = WriteAndSync(scratch, contents.Bytes); !written)
            return written;
    }
    return Replace(scratch, copy);
}

Result<std::filesystem::path> DurableFile::MoveAside(const std::filesystem::path& path,
                                                     const std::string& tag) {
    // With the tag ".bad", "a.dat" tries "a.dat.bad", then "a.dat.bad-1", up to "a.dat.bad-999".
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string suffix = tag;
        if (attempt > 0)
            suffix.append("-").append(std::to_string(attempt));
        std::filesystem::path target = path;
        target += suffix;
        // RENAME_NOREPLACE keeps an earlier file of the same name; file systems without it get a
        // check first, which is enough for files only this program writes.
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            return target;
        }
        if (errno == EEXIST)
            continue;
        // EINVAL and ENOSYS mean the flag or the call is not supported and lead to the fallback;
        // other errors would not change with another name.
        if (errno != EINVAL && errno != ENOSYS)
            return SystemError("cannot move aside", path);
        std::error_code ignored;
        if (std::filesystem::exists(target, ignored))
            continue;
        if (std::rename(path.c_str(), target.c_str()) == 0)
            return target;
        return SystemError("cannot move aside", path);
    }
    return Error{"cannot move aside " + path.string() + ": no free name"};
}

// Syncing a file does not cover its directory entry, so a rename or a new file can be lost in a
// crash until its folder is flushed too.
Result<void> DurableFile::SyncFolder(const std::filesystem::path& folder) {
    Descriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0)
        return SystemError("cannot open", folder);
    if (fsync(fd.Get()) != 0)
        return SystemError("cannot flush", folder);
    return {};
}

}  // namespace Platform
