// Drives the menu of the real program with keys and a gamepad only, through input scripts.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path TempDir() {
    fs::path dir = fs::temp_directory_path() / ("bumper-menu-keys-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// Exit status of a headless run of the script; 3 when it is still running after the timeout.
int RunScript(const std::string& name, const std::string& script) {
    const fs::path file = TempDir() / (name + ".txt");
    std::ofstream(file) << script;
    const std::string command = std::string(BUMPER_BINARY_DIR) + "/bin/bumper --headless " +
                                "--data-dir " + (TempDir() / "data").string() + " --profile " +
                                name + " --input-script " + file.string() +
                                " --timeout 60 >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(MenuKeys, TheGameIsQuitFromTheMenuWithTheKeyboardOrAGamepadAlone) {
    struct Case {
        const char* Name;
        const char* Script;
    };
    // Back asks; the first press shows the focus (on Yes, the first button), the next presses it.
    const Case cases[] = {
        {"keyboard",
         "wait scene MainScene\n10 key tap Escape\n+20 key tap Return\n"
         "+5 key tap Return\n"},
        // B asks, B again answers No, B asks once more, then A, A: Yes.
        {"gamepad",
         "wait scene MainScene\n10 pad tap B\n+20 pad tap B\n+20 pad tap B\n"
         "+20 pad tap A\n+5 pad tap A\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RunScript(c.Name, c.Script), 0) << "the game did not quit";
    }
    fs::remove_all(TempDir());
}
