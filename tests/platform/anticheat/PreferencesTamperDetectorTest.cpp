/*
 * Checks which changes to a preferences store count as tampering, in memory and in its file. Each
 * test starts with a store holding one saved value and a detector built on it. It then writes
 * through the store, edits the map directly, flips a bit in the file or lets a forked process
 * write, and calls Check by hand. The callback gathers the findings in Reports.
 */
#include "platform/anticheat/PreferencesTamperDetector.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/Log.h"
#include "platform/prefs/Preferences.h"

namespace Platform::AntiCheat {
namespace {

namespace fs = std::filesystem;

class PreferencesTamper : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        std::string pattern = (fs::temp_directory_path() / "prefs-tamper-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
        Prefs = std::make_unique<Preferences>(Folder);
        // Puts a file on disk before the detector starts; the tests that damage the file need its
        // bytes.
        Prefs->SetString("local_data", "{}");
        Detector = std::make_unique<PreferencesTamperDetector>(
            *Prefs, [this](const std::string& what) { Reports.push_back(what); });
    }
    void TearDown() override {
        // The detector was built on *Prefs, so it goes before the store, and the folder goes last.
        Detector.reset();
        Prefs.reset();
        fs::remove_all(Folder);
        Log::SetStderr(true);
    }
    std::vector<char> FileBytes() const {
        std::ifstream in(Folder / "prefs.bin", std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
    void WriteFile(const std::vector<char>& bytes) const {
        std::ofstream out(Folder / "prefs.bin", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path Folder;
    std::unique_ptr<Preferences> Prefs;
    std::unique_ptr<PreferencesTamperDetector> Detector;
    std::vector<std::string> Reports;
};

TEST_F(PreferencesTamper, AnHonestSessionASlowFrameAndASuspendedProcessAreNotReported) {
    for (int i = 0; i < 30; ++i) {
        Prefs->SetInt("ads_showed", i);
        Prefs->SetBool("should_local_data", i % 2 == 0);
        // Checking on every third round lets several accepted writes pile up between two checks.
        if (i % 3 == 0)
            Detector->Check();
    }
    Prefs->DeleteKey("ads_showed");
    Detector->Check();
    Detector->Check();  // a long pause between checks changes nothing
    // While this process was stopped, another one of the same profile wrote the store.
    const pid_t child = fork();
    if (child == 0) {
        Preferences other(Folder);
        other.SetString("guest_account_id", "other process");
        // _exit skips destructors and the test framework's own shutdown in the child. The exit
        // status tells the parent whether the write could be read back.
        _exit(other.GetString("guest_account_id") == "other process" ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The file now holds a write this process did not make, but one made through Preferences, so
    // it must pass.
    Detector->Check();
    Prefs->SetInt("ads_showed", 1);
    Detector->Check();
    EXPECT_TRUE(Reports.empty());
}

TEST_F(PreferencesTamper, AnotherProcessThatHadToMakeANewKeyIsNotTakenForTampering) {
    const pid_t child = fork();
    if (child == 0) {
        // The temporary stream closes at the end of this statement, so the bad key is on disk
        // before the store opens.
        std::ofstream(Folder / "prefs.key", std::ios::binary | std::ios::trunc) << "bad";
        Preferences other(Folder);  // the key is unusable: a new one is made
        other.SetInt("ads_showed", 5);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Detector->Check();
    EXPECT_TRUE(Reports.empty());
}

TEST_F(PreferencesTamper, ValuesChangedInMemoryAreReportedOnce) {
    // Casting const away reaches the map without the store's setters, as a foreign write to memory
    // would.
    auto& values = const_cast<PreferenceMap&>(Prefs->Values());
    values["local_data"] = PreferenceValue(std::in_place_type<std::string>, R"({"Xp":1e9})");
    Detector->Check();
    // The changed value is still there; a second check must not report it again.
    Detector->Check();
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_NE(Reports[0].find("memory"), std::string::npos);
}

TEST_F(PreferencesTamper, AFileReplacedByUnsealedBytesWhileRunningIsReportedOnce) {
    std::vector<char> bytes = FileBytes();
    ASSERT_FALSE(bytes.empty());
    // Flipping one bit with XOR always changes the byte and keeps the file's length.
    bytes[bytes.size() / 2] ^= 0x20;
    WriteFile(bytes);
    Detector->Check();
    Detector->Check();
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_NE(Reports[0].find("file"), std::string::npos);
}

TEST_F(PreferencesTamper, AFileDamagedBeforeTheStoreOpenedItIsLeftToTheStore) {
    // Store and detector are closed first, so the damage happens while nothing here watches the
    // file. The new detector starts from whatever the new store made of it.
    Detector.reset();
    Prefs.reset();
    std::vector<char> bytes = FileBytes();
    bytes[bytes.size() / 2] ^= 0x20;
    WriteFile(bytes);
    Prefs = std::make_unique<Preferences>(Folder);
    Detector = std::make_unique<PreferencesTamperDetector>(
        *Prefs, [this](const std::string& what) { Reports.push_back(what); });
    Detector->Check();
    // A write after the damaged start must not look like tampering either.
    Prefs->SetInt("ads_showed", 2);
    Detector->Check();
    EXPECT_TRUE(Reports.empty());
}

}  // namespace
}  // namespace Platform::AntiCheat
