/*
 * Checks what a log line becomes in a capture and in a file: the bare text with its level in the
 * first, a level prefix and a newline in the second. The log is shared by the whole process, so
 * each test turns stderr off at its start and on again at its end.
 */
#include "base/Log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace Base;

TEST(Log, SinksGetExactlyTheTextGivenAndTheFileGetsEveryLevel) {
    Log::SetStderr(false);
    std::string folder = (std::filesystem::temp_directory_path() / "log-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs the string's own writable buffer.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::filesystem::path file = std::filesystem::path(folder) / "bumper.log";
    ASSERT_TRUE(Log::SetFile(file.string()));

    LogCapture capture;
    Log::Info("LoadingManager: done");
    Log::Warning("SignalBus: fired signal 'X' with no subscribers");
    Log::Error("ParseConfigs: parse error: ");  // trailing space kept
    // An empty path closes the file while the capture goes on: four lines are captured, three
    // written.
    ASSERT_TRUE(Log::SetFile(""));
    Log::Info("after the file closed");

    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].Level, LogLevel::Info);
    EXPECT_EQ(lines[0].Text, "LoadingManager: done");
    EXPECT_EQ(lines[1].Level, LogLevel::Warning);
    EXPECT_EQ(lines[2].Level, LogLevel::Error);
    EXPECT_EQ(lines[2].Text, "ParseConfigs: parse error: ");

    std::ifstream in(file);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written,
              "[info] LoadingManager: done\n"
              "[warning] SignalBus: fired signal 'X' with no subscribers\n"
              "[error] ParseConfigs: parse error: \n");

    EXPECT_FALSE(Log::SetFile((std::filesystem::path(folder) / "no/such/dir/x.log").string()));
    std::filesystem::remove_all(folder);
    Log::SetStderr(true);
}

TEST(Log, CaptureStopsWhenItGoes) {
    Log::SetStderr(false);
    LogCapture outer;
    {
        LogCapture inner;
        Log::Info("both");
        EXPECT_TRUE(inner.Has(LogLevel::Info, "both"));
    }
    // inner is gone by now, and outer has heard both lines.
    Log::Info("outer only");
    EXPECT_EQ(outer.Lines().size(), 2u);
    Log::SetStderr(true);
}
