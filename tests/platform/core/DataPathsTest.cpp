/*
 * Checks where DataPaths puts user data, how it creates a profile's folder and which profile names
 * it refuses. The fixture gives each test its own temporary folder and removes it afterwards; the
 * tests point HOME, XDG_DATA_HOME or an explicit override into it. Environment variables belong to
 * the whole process, so they are changed through a guard object whose scope limits the change.
 */
#include "platform/core/DataPaths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

namespace Platform {
namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class EnvGuard {
public:
    // A null value unsets the variable, which is not the same as setting it to an empty string.
    EnvGuard(const char* name, const char* value) : _name(name) {
        // The old value is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name))
            _old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvGuard() {
        if (_old) {
            setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
    const char* _name;
    // Empty means the variable was not set before, so the destructor unsets it again.
    std::optional<std::string> _old;
};

class DataPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "datapaths-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _temp = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(_temp); }

    std::filesystem::path _temp;
};

TEST_F(DataPathsTest, RootIsOverrideThenAbsoluteXdgThenHome) {
    const std::string xdg = (_temp / "xdg").string();
    const std::string home = (_temp / "home").string();
    struct Case {
        const char* Name;
        // Null stands for an unset variable and "" for one that is set but empty; both fall back
        // to HOME.
        const char* Xdg;
        std::string Override;
        std::filesystem::path Expected;
    } cases[] = {
        {"override wins", xdg.c_str(), (_temp / "dir").string(), _temp / "dir"},
        {"xdg", xdg.c_str(), "", _temp / "xdg" / "bumper-rally"},
        {"relative xdg ignored", "relative/data", "", _temp / "home/.local/share/bumper-rally"},
        {"empty xdg ignored", "", "", _temp / "home/.local/share/bumper-rally"},
        {"no xdg", nullptr, "", _temp / "home/.local/share/bumper-rally"},
    };
    EnvGuard homeGuard("HOME", home.c_str());
    for (const Case& c : cases) {
        // This guard ends with each pass, so a case does not inherit the previous one's value.
        EnvGuard xdgGuard("XDG_DATA_HOME", c.Xdg);
        auto root = DataPaths::Root(c.Override);
        ASSERT_TRUE(root.Ok()) << c.Name;
        EXPECT_EQ(root.Value(), c.Expected) << c.Name;
    }
}

TEST_F(DataPathsTest, ProfileFolderIsCreatedOwnerOnlyAndReused) {
    EnvGuard xdgGuard("XDG_DATA_HOME", (_temp / "xdg").c_str());
    auto folder = DataPaths::ProfileFolder("player-2");
    ASSERT_TRUE(folder.Ok()) << folder.ErrorText();
    EXPECT_EQ(folder.Value(), _temp / "xdg" / "bumper-rally" / "player-2");
    // None of these three levels existed before the call, so it has to create them all, each open
    // to the owner only.
    for (const auto& created : {_temp / "xdg", _temp / "xdg" / "bumper-rally", folder.Value()}) {
        struct stat info {};
        ASSERT_EQ(stat(created.c_str(), &info), 0) << created;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << created;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << created;
    }
    auto again = DataPaths::ProfileFolder("player-2");
    ASSERT_TRUE(again.Ok()) << again.ErrorText();
    EXPECT_EQ(again.Value(), folder.Value());

    auto overridden = DataPaths::ProfileFolder("default", (_temp / "custom").string());
    ASSERT_TRUE(overridden.Ok()) << overridden.ErrorText();
    EXPECT_TRUE(std::filesystem::is_directory(_temp / "custom" / "default"));
}

TEST_F(DataPathsTest, ProfileFolderFailsWhereAFileBlocksTheWay) {
    std::filesystem::create_directories(_temp / "root");
    {
        // A plain file now holds the name that the profile's folder would need.
        std::FILE* f = std::fopen((_temp / "root" / "taken").c_str(), "w");
        std::fclose(f);
    }
    auto folder = DataPaths::ProfileFolder("taken", (_temp / "root").string());
    EXPECT_FALSE(folder.Ok());
}

TEST_F(DataPathsTest, RefusesProfileNamesThatAreNotOneFolder) {
    for (const char* bad : {"", ".", "..", "../other", "a/b", "/abs", "a\\b", "a..b", "x/.."}) {
        EXPECT_FALSE(DataPaths::CheckProfile(bad).Ok()) << "'" << bad << "'";
        EXPECT_FALSE(DataPaths::ProfileFolder(bad, _temp.string()).Ok()) << "'" << bad << "'";
    }
    // The explicit length keeps the NUL and the "b"; read as a C string this would be just "a", an
    // acceptable name.
    EXPECT_FALSE(DataPaths::CheckProfile(std::string_view("a\0b", 3)).Ok());
    // A leading dot or a single inner dot is accepted, while "a..b" above is refused for its two
    // dots in a row.
    for (const char* good : {"default", "player-2", "Ann Lee", ".hidden", "a.b"}) {
        EXPECT_TRUE(DataPaths::CheckProfile(good).Ok()) << good;
    }
    // Nothing was created outside the root by the refused names.
    EXPECT_TRUE(std::filesystem::is_empty(_temp));
}

}  // namespace
}  // namespace Platform
