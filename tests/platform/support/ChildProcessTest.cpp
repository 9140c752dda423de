// The tests' child-program helper: streams, environment, working folder, exit codes, deadlines.
#include "support/ChildProcess.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

using TestSupport::ChildProcess;

TEST(ChildProcess, PipesTheChosenStreamAndSendsTheOtherWhereTold) {
    using Other = ChildProcess::Other;
    using Stream = ChildProcess::Stream;
    struct Case {
        Stream Piped;
        Other Rest;
        std::string Heard;
    };
    // The shell writes one word to each stream and exits with 3. With DevNull only the piped
    // stream is heard. With SamePipe both arrive in the order written, whichever stream was
    // chosen, so the last two rows expect the same text.
    for (const Case& c : {Case{Stream::Stdout, Other::DevNull, "out\n"},
                          Case{Stream::Stderr, Other::DevNull, "err\n"},
                          Case{Stream::Stdout, Other::SamePipe, "out\nerr\n"},
                          Case{Stream::Stderr, Other::SamePipe, "out\nerr\n"}}) {
        SCOPED_TRACE(c.Heard);
        ChildProcess child({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"},
                           ChildProcess::Options().Pipe(c.Piped, c.Rest));
        ASSERT_GT(child.Pid(), 0);
        EXPECT_EQ(child.ReadAll(), c.Heard);
        EXPECT_EQ(child.Wait(15), 3);
    }
}

TEST(ChildProcess, LinesKeepTheirEndAndALateLineIsNotLost) {
    ChildProcess child({"/bin/sh", "-c", "echo one; printf tw; sleep 1; printf 'o\\nthree'"});
    EXPECT_EQ(child.ReadLine(15), "one\n");
    // The deadline passes while the child sleeps, so the read gives up with an empty string. The
    // "tw" stays buffered and is joined to the "o" that comes later.
    EXPECT_EQ(child.ReadLine(0.05), "");  // "tw" so far
    EXPECT_EQ(child.ReadLine(15), "two\n");
    EXPECT_EQ(child.ReadLine(15), "three");  // the last line, cut by the end of the stream
    // The end of the stream also reads as an empty string, so the text alone does not tell it from
    // a timeout.
    EXPECT_EQ(child.ReadLine(15), "");
    EXPECT_EQ(child.Wait(15), 0);
}

TEST(ChildProcess, ChangesTheEnvironmentAndRunsInTheGivenFolder) {
    ::setenv("CHILD_PROCESS_KEPT", "kept", 1);
    ::setenv("CHILD_PROCESS_GONE", "gone", 1);
    // Resolves symbolic links, as pwd -P does in the child; otherwise the two paths could differ
    // where the temporary folder is a link.
    const auto folder = std::filesystem::canonical(std::filesystem::temp_directory_path());
    ChildProcess child(
        {"/bin/sh", "-c",
         "echo \"$CHILD_PROCESS_SET,$CHILD_PROCESS_KEPT,$CHILD_PROCESS_GONE,$(pwd -P)\""},
        ChildProcess::Options()
            .Set("CHILD_PROCESS_SET=set")
            .Unset("CHILD_PROCESS_GONE")
            .In(folder));
    EXPECT_EQ(child.ReadLine(15), "set,kept,," + folder.string() + "\n");
    EXPECT_EQ(child.Wait(15), 0);
    ::unsetenv("CHILD_PROCESS_KEPT");
    ::unsetenv("CHILD_PROCESS_GONE");
}

TEST(ChildProcess, ALateChildIsKilledASignalledOneSaysSoAndNoneOutlivesItsHelper) {
    {
        ChildProcess late({"/bin/sleep", "60"});
        // Missing the deadline kills the child and gives -1, and the pid is cleared with it.
        EXPECT_EQ(late.Wait(0.1), -1);
        EXPECT_EQ(late.Pid(), -1);
    }
    {
        ChildProcess stopped({"/bin/sleep", "60"});
        stopped.Signal(SIGTERM);
        // Death by a signal is reported as plain 128, not as the shell's sum, which for SIGTERM
        // would be 128 + 15 = 143.
        EXPECT_EQ(stopped.Wait(15), 128);
    }
    pid_t pid = -1;
    {
        ChildProcess left({"/bin/sleep", "60"});
        pid = left.Pid();
        // With -1 the waitpid below would ask about any child at all, so the test stops here
        // without a real pid.
        ASSERT_GT(pid, 0);
    }
    // Reaped: no longer a child of this process.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    ChildProcess missing({"/nonexistent/program"});
    // A program that cannot be run shows up as a non-zero result of Wait, not as an error from the
    // constructor.
    EXPECT_NE(missing.Wait(15), 0);
}
