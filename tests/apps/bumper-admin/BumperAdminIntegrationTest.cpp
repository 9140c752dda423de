// bumper-admin on a backend database that a service in this process uses at the same time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/backend/BackendTestSupport.h"
#include "support/ChildProcess.h"

namespace {

struct AdminRun {
    int Status = -1;
    std::string Out;  // stdout and stderr together
};

// Runs bumper-admin once to its end. The output is read to its end before the wait, since a child
// that fills the pipe would block and not exit while nobody reads.
AdminRun Admin(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(BUMPER_BINARY_DIR) + "/bin/bumper-admin");
    TestSupport::ChildProcess admin(
        std::move(args),
        TestSupport::ChildProcess::Options().Pipe(TestSupport::ChildProcess::Stream::Stdout,
                                                  TestSupport::ChildProcess::Other::SamePipe));
    AdminRun run;
    run.Out = admin.ReadAll();
    run.Status = admin.Wait(30);
    return run;
}

}  // namespace

// Marks and unmarks a bot from a second process while the fixture's service keeps the same
// database open, and reads the leaderboard through the program after each step.
TEST(BumperAdmin, AMarkedBotLeavesTheLeaderboardAndUnmarkedComesBack) {
    BackendTest::ServiceFixture f;
    const std::string bot = f.Login("guest-bot").PlayerId;
    const std::string player = f.Login("guest-player").PlayerId;
    for (const auto& [customId, value] : {std::pair{"guest-bot", 90}, {"guest-player", 10}}) {
        auto update = f.Authed<BackendTest::P::UpdateStatisticsRequest>(f.Login(customId));
        update.Statistics = {{"best_lap", value}};
        ASSERT_TRUE(f.Service->UpdateStatistics(update).Ok());
    }
    const std::string db = (f.Dir.Path / "backend.db").string();
    const auto board = [&] {
        return Admin({"leaderboard", "--db", db, "--title", "title-a", "--statistic", "best_lap"})
            .Out;
    };
    const auto onBoard = [&](const std::string& id) {
        return board().find("\"playerId\": " + id) != std::string::npos;
    };
    // The bot must be on the board first, or its absence after the mark would prove nothing.
    ASSERT_TRUE(onBoard(bot));

    const AdminRun marked = Admin(
        {"players", "mark-bot", "--db", db, "--title", "title-a", "--custom-id", "guest-bot"});
    EXPECT_EQ(marked.Status, 0) << marked.Out;
    EXPECT_EQ(marked.Out, "player " + bot + " is marked as a bot\n");
    EXPECT_FALSE(onBoard(bot));
    // The other player's presence shows that the board was really read: failed or empty output
    // would also lack the bot.
    EXPECT_TRUE(onBoard(player));

    const AdminRun unknown = Admin(
        {"players", "mark-bot", "--db", db, "--title", "title-a", "--custom-id", "guest-nobody"});
    EXPECT_EQ(unknown.Status, 1);
    EXPECT_NE(unknown.Out.find("no such player in title title-a"), std::string::npos)
        << unknown.Out;

    // This time the player is named by id instead of custom id. No statistics are sent again, so
    // the bot's return shows that its score of 90 outlived the mark.
    const AdminRun unmarked = Admin(
        {"players", "mark-bot", "--db", db, "--title", "title-a", "--player-id", bot, "--unmark"});
    EXPECT_EQ(unmarked.Status, 0) << unmarked.Out;
    EXPECT_TRUE(onBoard(bot));
}
