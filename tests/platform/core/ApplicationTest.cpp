/*
 * Checks how Application answers reachability from a settable provider and how it opens URLs
 * through xdg-open. For the latter, a small shell script placed first on PATH takes the place of
 * the real tool and records its arguments in a folder that the test watches. PATH belongs to the
 * whole process, so the test saves it and puts it back once the call has arrived or the wait has
 * run out. At the end /proc is scanned to show that the started child was reaped.
 */
#include "platform/core/Application.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

// True once no child of this process is a zombie; looks, never reaps, so the reaping must be
// the program's own.
bool WaitUntilNoZombieChildren() {
    const std::string self = std::to_string(::getpid());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
        bool zombie = false;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;  // not a process
            // A process may exit between the listing and this read; the text is then empty, holds
            // no ')' and is skipped below.
            std::ifstream in(entry.path() / "stat");
            std::string stat((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            // "pid (name) state ppid ...": the name may hold spaces, so read after its ')'.
            const auto close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            // For "12 (a b) Z 7 ..." the text after the ')' gives state "Z" and ppid "7".
            std::istringstream rest(stat.substr(close + 1));
            std::string state, ppid;
            rest >> state >> ppid;
            zombie = zombie || (state == "Z" && ppid == self);
        }
        if (!zombie)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

TEST(Application, ReachabilityComesFromTheProviderOnceOneIsSet) {
    Application app;
    EXPECT_EQ(app.InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    bool up = false;
    // The provider captures up by reference and is asked again by the next call, so flipping up is
    // enough to change the answer.
    app.SetReachabilityProvider([&] {
        return up ? NetworkReachability::ReachableViaLocalAreaNetwork
                  : NetworkReachability::NotReachable;
    });
    EXPECT_EQ(app.InternetReachability(), NetworkReachability::NotReachable);
    up = true;
    EXPECT_EQ(app.InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

// A stand-in xdg-open on PATH leaves one file per call, holding its arguments one per line.
TEST(Application, OpenUrlIsLoggedAndHandedToXdgOpenAsOneArgumentOnlyWithAWindow) {
    Log::SetStderr(false);
    // mkdtemp writes the chosen name over the X's in place, so it needs this writable string.
    std::string folder = (fs::temp_directory_path() / "open-url-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const fs::path calls = fs::path(folder) / "calls";
    fs::create_directory(calls);
    const fs::path tool = fs::path(folder) / "xdg-open";
    {
        std::ofstream script(tool);
        // The script writes a part file first and then moves it into calls. The wait below ends as
        // soon as calls is not empty, so writing there directly could let it read half a record.
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << folder << "/part.$$\"\nmv \"" << folder
               << "/part.$$\" \"" << calls.string() << "/$$\"\n";
    }
    ASSERT_EQ(chmod(tool.c_str(), 0700), 0);
    const char* oldPath = getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (folder + ":" + savedPath).c_str(), 1);

    Application app;
    LogCapture log;
    app.OpenURL("https://example.invalid/headless");  // no window: logged only
    EXPECT_TRUE(log.Has(LogLevel::Info, "Application: open URL https://example.invalid/headless"));
    // A URL that a shell would split and run a command from.
    const std::string url = "market://details?id=com.bumperrally.game;touch " + folder + "/ran $x";
    app.SetWindowShown(true);
    app.OpenURL(url);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (fs::is_empty(calls) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    setenv("PATH", savedPath.c_str(), 1);
    std::vector<std::string> seen;
    for (const auto& entry : fs::directory_iterator(calls)) {
        std::ifstream in(entry.path());
        seen.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A file left by the headless call would add a second element here, and a split URL would add
    // extra lines.
    EXPECT_EQ(seen, (std::vector<std::string>{url + "\n"}));  // whole, as one argument
    // This file would exist only if a shell had run the text after the semicolon.
    EXPECT_FALSE(fs::exists(fs::path(folder) / "ran"));
    EXPECT_TRUE(WaitUntilNoZombieChildren()) << "xdg-open was never reaped";
    fs::remove_all(folder);
    Log::SetStderr(true);
}
