/*
 * Checks that a key-value store kept in a folder holds on to its values through restarts, killed
 * writers, failed writes and damaged files. A test usually writes through one Preferences, harms
 * the files or the process, then opens another on the same folder to see what the disk really
 * holds. LogCapture counts the errors reported on the way, and files the store moved aside are
 * recognised by ".broken-" in their names. Stores are often closed by an inner scope, because the
 * files must be settled before a test reads or damages them.
 */
#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/Log.h"

namespace Platform {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<char>;

// A file that cannot be opened reads as empty instead of raising an error.
Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncates first, so damage shorter than the old contents leaves no tail of them. The stream
// closes on return, so a store opened next sees the bytes.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs `body` in a child process and returns its exit status (the body's result, 0 = good).
int RunInChild(const std::function<int()>& body) {
    // The body returns before _exit, so a store inside it is closed normally. _exit then skips the
    // exit handlers and buffered output the child inherited from the test runner.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal maps to 128 plus its number, such as 137 for SIGKILL, so it can't pass for
    // a good 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The setting does not belong to the fixture and would outlast the test, so TearDown turns
        // it back on.
        Log::SetStderr(false);
        // mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds
        // the real folder name.
        std::string pattern = (fs::temp_directory_path() / "prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
    }
    void TearDown() override {
        fs::remove_all(_folder);
        Log::SetStderr(true);
    }

    fs::path File() const { return _folder / "prefs.bin"; }
    fs::path Backup() const { return _folder / "prefs.bin.bak"; }

    std::vector<fs::path> BrokenFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(_folder)) {
            if (entry.path().filename().string().find(".broken-") != std::string::npos) {
                found.push_back(entry.path());
            }
        }
        // Directory order is unspecified; sorting lets two listings be compared file by file.
        std::sort(found.begin(), found.end());
        return found;
    }

    // The store of a player who logged in once and then counted one start.
    void WriteTwoGenerations() {
        // Each setter saves at once, so the second save turns the first store into the backup:
        // prefs.bin holds both keys, prefs.bin.bak only guest_account_id.
        Preferences prefs(_folder);
        prefs.SetString("guest_account_id", "0f8fad5b-d9cb-469f-a165-70867728950e");
        prefs.SetInt("ads_showed", 1);
    }

    fs::path _folder;
};

// With neither a store nor a backup this is a first start, not a loss, so nothing is logged. Save
// without any change succeeds and creates no prefs.bin.
TEST_F(PreferencesTest, FreshStoreReadsDefaultsAndWritesNothing) {
    LogCapture log;
    Preferences prefs(_folder);
    EXPECT_FALSE(prefs.HasKey("guest_account_id"));
    EXPECT_EQ(prefs.GetString("local_data"), "");
    EXPECT_FALSE(prefs.GetBool("should_local_data"));
    EXPECT_EQ(prefs.GetInt("ads_showed"), 0);
    EXPECT_TRUE(prefs.Save().Ok());
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(log.Lines().empty());
}

// The writer is still open when the reader loads, so a save put off until the destructor would
// fail here.
TEST_F(PreferencesTest, EveryChangeIsOnDiskWhenTheCallReturns) {
    Preferences writer(_folder);
    writer.SetString("local_data", "{\"Nick\":\"first\"}");
    writer.SetString("local_data", "{\"Nick\":\"second\"}");
    writer.SetBool("should_local_data", true);
    writer.SetInt("ads_showed", -7);
    writer.SetString("empty", "");
    writer.SetString("retyped", "text");
    writer.SetInt("retyped", 3);
    writer.SetInt("gone", 1);
    writer.DeleteKey("gone");
    writer.DeleteKey("never there");

    // A second store on the folder reads only what reached the disk.
    const Preferences reader(_folder);
    EXPECT_EQ(reader.GetString("local_data"), "{\"Nick\":\"second\"}");
    EXPECT_TRUE(reader.GetBool("should_local_data"));
    EXPECT_EQ(reader.GetInt("ads_showed"), -7);
    EXPECT_TRUE(reader.HasKey("empty"));
    EXPECT_EQ(reader.GetString("empty"), "");
    // A key holds one value of one type; the others read as their defaults.
    EXPECT_EQ(reader.GetInt("retyped"), 3);
    EXPECT_EQ(reader.GetString("retyped"), "");
    EXPECT_FALSE(reader.GetBool("retyped"));
    EXPECT_EQ(reader.GetInt("local_data"), 0);
    EXPECT_FALSE(reader.HasKey("gone"));
}

TEST_F(PreferencesTest, ValuesPassBetweenProcessesOneAfterTheOther) {
    // RunInChild waits for the child to end, so the store is never open in two processes at once.
    const int wrote = RunInChild([&] {
        Preferences prefs(_folder);
        prefs.SetString("guest_account_id", "from-child");
        prefs.SetBool("should_local_data", true);
        prefs.SetInt("ads_showed", 41);
        return 0;
    });
    ASSERT_EQ(wrote, 0);
    {
        // The scope closes this store before the second child is forked.
        Preferences prefs(_folder);
        EXPECT_EQ(prefs.GetString("guest_account_id"), "from-child");
        EXPECT_TRUE(prefs.GetBool("should_local_data"));
        EXPECT_EQ(prefs.GetInt("ads_showed"), 41);
        prefs.SetInt("ads_showed", 42);
        prefs.DeleteKey("should_local_data");
    }
    const int read = RunInChild([&] {
        const Preferences prefs(_folder);
        const bool seen = prefs.GetString("guest_account_id") == "from-child" &&
                          prefs.GetInt("ads_showed") == 42 && !prefs.HasKey("should_local_data");
        // A failed expectation inside the child would be lost with its process, so the verdict
        // travels as the exit status.
        return seen ? 0 : 1;
    });
    EXPECT_EQ(read, 0);
}

TEST_F(PreferencesTest, StoredValuesAreNotPlainText) {
    {
        Preferences prefs(_folder);
        prefs.SetString("guest_account_id", "0f8fad5b-d9cb-469f-a165-70867728950e");
    }
    const Bytes bytes = ReadBytes(File());
    const std::string text(bytes.begin(), bytes.end());
    // The first eight characters are enough: finding even this part would show that the id is
    // stored as it is. The key name is looked for in the same way.
    EXPECT_EQ(text.find("0f8fad5b"), std::string::npos);
    EXPECT_EQ(text.find("guest_account_id"), std::string::npos);
}

TEST_F(PreferencesTest, WriterKilledMidWriteLeavesACompleteStore) {
    // Each round kills a writer that rewrites a large value in a loop, right after it announced
    // a write, then checks that the store opens cleanly and holds one whole generation.
    for (int round = 0; round < 20; ++round) {
        // Carries one byte from the writer before each round of its loop, so the parent knows how
        // far it has got.
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            Preferences prefs(_folder);
            // The loop has no end, so the child never runs on into the parent's code below.
            for (int i = 1;; ++i) {
                const char tick = 1;
                if (write(pipeFds[1], &tick, 1) != 1)
                    _exit(2);
                const std::string mark = std::to_string(i);
                // The number stands on both sides of a long run of one letter, as in "1bbb…b1", so
                // a blob cut short or mixed from two writes does not match.
                prefs.SetString("blob", mark + std::string(300000, 'a' + i % 26) + mark);
                prefs.SetInt("n", i);
            }
        }
        // Leaves the child as the only holder of the write end; otherwise the pipe would stay open
        // after its death.
        close(pipeFds[1]);
        // Runs from 2 to 6 and then starts over. The second tick is sent only after both setters
        // of write 1 have returned, so at least one blob and one n are on disk by the time of the
        // kill.
        const int ticksBeforeKill = 2 + round % 5;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int ticks = 0;
        while (ticks < ticksBeforeKill && std::chrono::steady_clock::now() < deadline) {
            pollfd waiting{pipeFds[0], POLLIN, 0};
            // Waits at most a second at a time, so the deadline is checked even if the writer
            // stays silent.
            if (poll(&waiting, 1, 1000) == 1) {
                char tick;
                if (read(pipeFds[0], &tick, 1) == 1)
                    ++ticks;
            }
        }
        // SIGKILL can't be caught, so no destructor gets to finish the write. The wait makes sure
        // the child is gone before the folder is opened again.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(pipeFds[0]);
        // Checked after the child is reaped and the pipe closed, so a failure here leaves neither
        // behind.
        ASSERT_EQ(ticks, ticksBeforeKill) << "the writer did not get going";

        LogCapture log;
        const Preferences prefs(_folder);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "round " << round;
        const std::string blob = prefs.GetString("blob");
        const int n = prefs.GetInt("n");
        ASSERT_FALSE(blob.empty()) << "round " << round;
        // The blob of write i is followed by n = i: a kill between the two leaves n one behind.
        const int blobMark = std::stoi(blob);
        EXPECT_TRUE(blobMark == n || blobMark == n + 1) << blobMark << " vs " << n;
        const std::string mark = std::to_string(blobMark);
        // stoi stops at the first letter, so "3ddd…d3" gives 3, and the whole blob is rebuilt from
        // that number and compared.
        EXPECT_EQ(blob, mark + std::string(300000, 'a' + blobMark % 26) + mark);
        EXPECT_TRUE(BrokenFiles().empty());
    }
}

TEST_F(PreferencesTest, WriterDyingInsideTheFileWriteLeavesThePreviousStore) {
    // A file-size limit kills the writer with SIGXFSZ exactly when its write passes the limit:
    // the crash lands inside the write at a chosen byte, not wherever a timer happens to fall.
    const std::string big(300000, 'z');
    // The limits go from before the first byte to just short of the 300000 characters of the
    // value. A limit that the whole write fits under would raise no signal.
    for (const rlim_t cut : {rlim_t{0}, rlim_t{1}, rlim_t{4096}, rlim_t{150000}, rlim_t{299000}}) {
        SCOPED_TRACE(cut);
        fs::remove_all(_folder);
        fs::create_directory(_folder);
        {
            Preferences prefs(_folder);
            prefs.SetString("guest_account_id", "before");
        }
        const pid_t pid = fork();
        if (pid == 0) {
            // Opened before the limit is set, so that only the SetString below runs under it.
            Preferences prefs(_folder);
            const rlimit noCore{0, 0};
            // SIGXFSZ dumps core by default; a zero limit keeps core files from being written.
            setrlimit(RLIMIT_CORE, &noCore);
            const rlimit limit{cut, cut};
            setrlimit(RLIMIT_FSIZE, &limit);
            prefs.SetString("local_data", big);
            // Reached only if the write stayed within the limit; the normal exit then fails the
            // signal check in the parent.
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;

        LogCapture log;
        const Preferences prefs(_folder);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        EXPECT_EQ(prefs.GetString("guest_account_id"), "before");
        EXPECT_FALSE(prefs.HasKey("local_data"));
        // An interrupted write must not count as damage: the earlier prefs.bin is still whole, so
        // nothing is moved aside.
        EXPECT_TRUE(BrokenFiles().empty());
    }
}

TEST_F(PreferencesTest, DamagedStoreFallsBackToTheBackup) {
    struct Case {
        const char* Name;
        // Takes the bytes of a good store and returns what is to be put in its place.
        std::function<Bytes(Bytes)> Damage;
    } cases[] = {
        {"one byte flipped",
         [](Bytes b) {
             // The length stays right, so only a check of the contents can notice this.
             b[b.size() / 2] ^= 0x01;
             return b;
         }},
        {"cut in half",
         [](Bytes b) {
             b.resize(b.size() / 2);
             return b;
         }},
        {"emptied", [](Bytes) { return Bytes(); }},
        {"edited as text",
         [](Bytes) {
             const std::string text = "guest_account_id=someone-else\n";
             return Bytes(text.begin(), text.end());
         }},
        {"extra byte appended",
         [](Bytes b) {
             // All the original bytes are still there, so the store also has to notice data past
             // its end.
             b.push_back(0);
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder for each case, so files moved aside by an earlier one are not counted.
        fs::remove_all(_folder);
        fs::create_directory(_folder);
        WriteTwoGenerations();
        const Bytes damaged = c.Damage(ReadBytes(File()));
        WriteBytes(File(), damaged);

        LogCapture log;
        {
            const Preferences prefs(_folder);
            EXPECT_EQ(prefs.GetString("guest_account_id"), "0f8fad5b-d9cb-469f-a165-70867728950e");
            // The backup is the store before its last write.
            EXPECT_FALSE(prefs.HasKey("ads_showed"));
        }
        ASSERT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains("prefs.bin is unreadable"));
        EXPECT_TRUE(log.Contains("restored from the backup (keys: 1)"));
        const auto broken = BrokenFiles();
        ASSERT_EQ(broken.size(), 1u);
        // The damaged file is kept byte for byte, not just replaced by the backup.
        EXPECT_EQ(ReadBytes(broken[0]), damaged);

        // The restored store was written back: the next start is clean.
        log.Clear();
        const Preferences again(_folder);
        EXPECT_EQ(again.GetString("guest_account_id"), "0f8fad5b-d9cb-469f-a165-70867728950e");
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    }
}

TEST_F(PreferencesTest, MissingStoreIsRestoredFromTheBackup) {
    WriteTwoGenerations();
    // The backup remains, which tells a lost store from a first start.
    fs::remove(File());
    LogCapture log;
    const Preferences prefs(_folder);
    EXPECT_EQ(prefs.GetString("guest_account_id"), "0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("prefs.bin is missing"));
    // Opening alone puts the file back; no setter was called.
    EXPECT_TRUE(fs::exists(File()));
}

TEST_F(PreferencesTest, UnreadableStoreWithoutGoodBackupIsMovedAsideNotOverwritten) {
    const Bytes garbage = {'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'o', 'r', 'e'};
    struct Case {
        const char* Name;
        std::function<void()> Damage;
        std::size_t BrokenCount;  // files moved aside
        const char* Reported;
    } cases[] = {
        {"no backup",
         [&] {
             fs::remove(Backup());
             WriteBytes(File(), garbage);
         },
         1, "no backup, starting empty"},
        {"backup damaged too",
         [&] {
             WriteBytes(File(), garbage);
             WriteBytes(Backup(), garbage);
         },
         2, "the backup is unreadable too"},
        {"both key files lost",
         [&] {
             // The store and its backup are both intact but can't be read without a key, so both
             // are moved aside.
             fs::remove(_folder / "prefs.key");
             fs::remove(_folder / "prefs.key.bak");
         },
         2, "prefs.key is missing"},
        {"both key files damaged",
         [&] {
             // The two bad key files are moved aside along with the store and its backup, which
             // makes four.
             WriteBytes(_folder / "prefs.key", garbage);
             WriteBytes(_folder / "prefs.key.bak", garbage);
         },
         4, "prefs.key was unusable (wrong size)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(_folder);
        fs::create_directory(_folder);
        WriteTwoGenerations();
        c.Damage();
        std::vector<Bytes> before;
        LogCapture log;
        {
            Preferences prefs(_folder);
            EXPECT_FALSE(prefs.HasKey("guest_account_id"));
            // Opening alone has already moved the files, before anything new is written.
            ASSERT_EQ(BrokenFiles().size(), c.BrokenCount);
            for (const auto& path : BrokenFiles())
                before.push_back(ReadBytes(path));
            // Writes a new store where the old one was, which must not touch the files set aside.
            prefs.SetString("guest_account_id", "new-identity");
        }
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(c.Reported));

        // The fresh store opens cleanly and what was moved aside is untouched.
        log.Clear();
        const Preferences prefs(_folder);
        EXPECT_EQ(prefs.GetString("guest_account_id"), "new-identity");
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        std::vector<Bytes> after;
        for (const auto& path : BrokenFiles())
            after.push_back(ReadBytes(path));
        // Both lists follow the sorted names, so this compares each file with itself and also
        // fails if one was added or lost.
        EXPECT_EQ(after, before);
    }
}

TEST_F(PreferencesTest, OneDamagedCopyOfTheKeyKeepsTheIdentityAndIsWrittenAgain) {
    const fs::path key = _folder / "prefs.key";
    const fs::path copy = _folder / "prefs.key.bak";
    const auto flip = [](const fs::path& path) {
        Bytes bytes = ReadBytes(path);
        // One bit changes and the size stays right, so the size alone can't tell which copy is the
        // good one.
        bytes[5] ^= 0x01;
        WriteBytes(path, bytes);
    };
    const auto truncate = [](const fs::path& path) {
        Bytes bytes = ReadBytes(path);
        bytes.resize(bytes.size() / 2);
        WriteBytes(path, bytes);
    };
    struct Case {
        const char* Name;
        std::function<void()> Damage;
        std::size_t BrokenCount;  // the damaged copy, moved aside
    } cases[] = {
        {"key deleted", [&] { fs::remove(key); }, 0},
        {"key truncated", [&] { truncate(key); }, 1},
        {"key flipped", [&] { flip(key); }, 1},
        {"copy deleted", [&] { fs::remove(copy); }, 0},
        {"copy flipped", [&] { flip(copy); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(_folder);
        fs::create_directory(_folder);
        WriteTwoGenerations();
        const Bytes good = ReadBytes(key);
        // Both files hold the same key, so either one can replace the other.
        ASSERT_EQ(ReadBytes(copy), good);
        c.Damage();
        {
            Preferences prefs(_folder);
            EXPECT_EQ(prefs.GetString("guest_account_id"), "0f8fad5b-d9cb-469f-a165-70867728950e");
            // The backup lacks ads_showed, so reading 1 shows that prefs.bin itself was opened
            // with the surviving key.
            EXPECT_EQ(prefs.GetInt("ads_showed"), 1);
        }
        // Both files must end up with the original bytes; a newly made key could not open the
        // existing store.
        EXPECT_EQ(ReadBytes(key), good);
        EXPECT_EQ(ReadBytes(copy), good);
        EXPECT_EQ(BrokenFiles().size(), c.BrokenCount);
    }
}

TEST_F(PreferencesTest, RepeatedDamageKeepsEveryMovedAsideFile) {
    for (int i = 0; i < 3; ++i) {
        {
            Preferences prefs(_folder);
            prefs.SetInt("ads_showed", i);
        }
        // With no backup there is nothing to restore. Removing a file that does not exist is no
        // error, so it does not matter whether one was made.
        fs::remove(Backup());
        // Ten equal characters, a different one each round, so the three files can be told apart
        // later.
        WriteBytes(File(), Bytes(10, static_cast<char>('0' + i)));
        const Preferences reopened(_folder);
    }
    const auto broken = BrokenFiles();
    ASSERT_EQ(broken.size(), 3u);
    std::vector<Bytes> contents;
    for (const auto& path : broken)
        contents.push_back(ReadBytes(path));
    // The order of the names need not be the order of the damage, so the contents are sorted
    // before the comparison.
    std::sort(contents.begin(), contents.end());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(contents[i], Bytes(10, static_cast<char>('0' + i)));
}

TEST_F(PreferencesTest, StoreDamagedWhileOpenIsMovedAsideAtTheNextSave) {
    Preferences prefs(_folder);
    prefs.SetString("guest_account_id", "kept");
    // Empty if no backup exists yet; either way the later comparison tells whether it changed.
    const Bytes goodBackupBefore = ReadBytes(Backup());
    const Bytes garbage(64, 'x');
    WriteBytes(File(), garbage);

    LogCapture log;
    // The save meets the garbage on disk and writes the new store from the values in memory, which
    // is why guest_account_id survives as well.
    prefs.SetInt("ads_showed", 5);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    const auto broken = BrokenFiles();
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(ReadBytes(broken[0]), garbage);
    // The damaged file never becomes the backup.
    EXPECT_EQ(ReadBytes(Backup()), goodBackupBefore);

    const Preferences reader(_folder);
    EXPECT_EQ(reader.GetString("guest_account_id"), "kept");
    EXPECT_EQ(reader.GetInt("ads_showed"), 5);
}

TEST_F(PreferencesTest, FailedWriteKeepsValuesReportsOnceAndSaveRetries) {
    Preferences prefs(_folder);
    // With its folder gone the open store has nowhere to write, so the saves below fail.
    fs::remove_all(_folder);

    LogCapture log;
    prefs.SetString("guest_account_id", "kept in memory");
    prefs.SetBool("should_local_data", true);
    // Two saves failed but only the first is reported; Save still returns the failure to its
    // caller.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(prefs.GetString("guest_account_id"), "kept in memory");
    EXPECT_FALSE(prefs.Save().Ok());

    fs::create_directory(_folder);
    // Nothing was set since the failures, so Save itself has to remember that both values are
    // still unwritten.
    ASSERT_TRUE(prefs.Save().Ok());
    const Preferences reader(_folder);
    EXPECT_EQ(reader.GetString("guest_account_id"), "kept in memory");
    EXPECT_TRUE(reader.GetBool("should_local_data"));
}

TEST_F(PreferencesTest, ValueThatWouldMakeTheStoreUnreadableIsRefused) {
    Preferences prefs(_folder);
    prefs.SetString("local_data", "small");
    LogCapture log;
    // The value alone is as long as the limit for the whole sealed store, so together with its key
    // it can't fit.
    prefs.SetString("local_data", std::string(PreferencesCodec::MaxSealedSize, 'x'));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    // Unlike a value whose write failed, a refused one is not kept in memory either: the old value
    // stays in both places.
    EXPECT_EQ(prefs.GetString("local_data"), "small");
    EXPECT_EQ(Preferences(_folder).GetString("local_data"), "small");
}

}  // namespace
}  // namespace Platform
