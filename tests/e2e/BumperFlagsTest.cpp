// Runs the bumper binary the way an operator would and looks at what it leaves behind.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include "support/ScratchFolder.h"
#include "support/Screenshot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The static folder is made on the first call and shared by the tests of this process, so they
// must use different file and profile names.
fs::path TempDir() {
    static const TestSupport::ScratchFolder dir("bumper-e2e");
    return dir.Path();
}

// Profiles go to a folder of the test's own, never the user's.
int RunBumper(const std::string& arguments) {
    // A shell splits this line, so paths and arguments must hold no spaces or special characters.
    const std::string command = std::string(BUMPER_BINARY_DIR) + "/bin/bumper --data-dir " +
                                (TempDir() / "data").string() + " " + arguments +
                                " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // An exit status is 0 or more, so -1 stands apart: the command could not be run or was ended
    // by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path TempFile(const std::string& name) {
    return TempDir() / name;
}

}  // namespace

TEST(BumperFlags, HeadlessGalleryScreenshotShowsMoreThanTheBackground) {
    const fs::path shot = TempFile("gallery.png");
    ASSERT_EQ(
        RunBumper("--headless --scene WidgetGallery --frames 5 --screenshot " + shot.string()), 0);
    const auto facts = TestSupport::ReadScreenshot(shot);
    ASSERT_TRUE(facts) << IMG_GetError();
    EXPECT_EQ(facts->Width, 1280);
    EXPECT_EQ(facts->Height, 720);
    // A frame with nothing but the background would have far fewer colours.
    EXPECT_GT(facts->Colours, 100u);
}

TEST(BumperFlags, RefusesUnknownScenesAndScreenshotsWithoutFrames) {
    EXPECT_EQ(RunBumper("--headless --scene NoSuchScene --frames 1"), 2);
    EXPECT_EQ(RunBumper("--headless --frames 0 --screenshot " + TempFile("none.png").string()), 2);
    EXPECT_NE(RunBumper("--headless --screenshot " + TempFile("none.png").string()), 0);
    // Looked at after both refused runs, since they name the same file.
    EXPECT_FALSE(fs::exists(TempFile("none.png")));
    EXPECT_EQ(RunBumper("--help"), 0);
}

TEST(BumperClient, StartsHeadlessWithItsEmbeddedBackendAndKeepsTheProfileAcrossRuns) {
    ASSERT_EQ(RunBumper("--headless --profile e2e --frames 30"), 0);
    const fs::path profile = TempDir() / "data" / "e2e";
    EXPECT_TRUE(fs::exists(profile / "backend.db"));
    const auto firstSize = fs::file_size(profile / "backend.db");
    ASSERT_EQ(RunBumper("--headless --profile e2e --frames 5"), 0);  // opens, does not seed again
    EXPECT_GE(fs::file_size(profile / "backend.db"), firstSize);
    // The name would lead from data up to its parent folder, so that is where the next line looks
    // for a stray profile.
    EXPECT_EQ(RunBumper("--headless --profile ../escape --frames 1"), 2);
    EXPECT_FALSE(fs::exists(TempDir() / "escape"));
}

TEST(BumperFlags, InputScriptPressesPlayInTheMenuOfAWindowOfTheGivenSize) {
    const fs::path script = TempFile("play.txt");
    // The script waits for the menu before it taps, however long loading takes. 640 is the middle
    // of a layout 1280 wide, not of the 960-pixel window, and 74 is near the bottom, so y grows
    // upwards.
    std::ofstream(script) << "# Play sits at the bottom centre of the menu\n"
                             "wait scene MainScene\n"
                             "10 pointer tap 640 74\n";
    const fs::path shot = TempFile("match.png");
    // Only a press of Play leads from the menu through the connection scene to the match.
    ASSERT_EQ(RunBumper("--headless --profile script --window 960x540 --input-script " +
                        script.string() + " --exit-on-scene Game --timeout 120 " +
                        "--screenshot " + shot.string()),
              0);
    const auto facts = TestSupport::ReadScreenshot(shot);
    ASSERT_TRUE(facts) << IMG_GetError();
    EXPECT_EQ(facts->Width, 960);
    EXPECT_EQ(facts->Height, 540);
}

TEST(BumperFlags, RefusesBadInputScriptsAndWindowSizes) {
    const fs::path script = TempFile("bad.txt");
    // The first line is valid and the second has an unknown key action: one bad line is enough to
    // refuse the script.
    std::ofstream(script) << "10 key down W\n10 key dance W\n";
    EXPECT_EQ(RunBumper("--headless --frames 1 --input-script " + script.string()), 2);
    EXPECT_EQ(RunBumper("--headless --frames 1 --input-script " + TempFile("none.txt").string()),
              2);
    // Each size fails in its own way: too small, a missing part, a negative width, or a third
    // number.
    for (const char* size : {"100x100", "1280", "1280x", "x720", "-1280x720", "1280x720x3"})
        EXPECT_EQ(RunBumper(std::string("--headless --frames 1 --window ") + size), 2) << size;
}
