/*
 * Exercises leaderboards and display names by calling the service as a game client would, on a
 * fixture that offers the titles title-a and title-b. Racers are built through login, statistics
 * and naming calls, and boards are read back with a ticket of the same title. Refusals are checked
 * by error code, and some tests read the store directly to see what was kept. The last test uses
 * no service: it opens a database of the first schema and works on the store.
 */
#include <gtest/gtest.h>

#include "BackendTestSupport.h"
#include "services/backend/BackendService.h"
#include "services/backend/SqliteConnection.h"

using namespace BackendTest;
using P::ErrorCode;

namespace {

// Keeps the title next to its login, because a ticket is accepted only by the title that issued
// it.
struct Racer {
    P::LoginResponse Login;
    std::string Title = "title-a";
};

// A player of `title` holding `value` of "best_lap" (a max statistic, so one update sets it).
Racer MakeRacer(ServiceFixture& f, const std::string& customId, std::int64_t value,
                const std::string& displayName = {}, const std::string& title = "title-a") {
    Racer racer{f.Login(customId, title), title};
    auto update = f.Authed<P::UpdateStatisticsRequest>(racer.Login, title);
    update.Statistics = {{"best_lap", value}};
    // EXPECT and not ASSERT, since a fatal gtest assertion can only stand in a function returning
    // void.
    EXPECT_TRUE(f.Service->UpdateStatistics(update).Ok());
    // An empty name is not sent, because the service would refuse it as invalid. Such a racer
    // stays unnamed and shows up on the board with an empty name.
    if (!displayName.empty()) {
        auto name = f.Authed<P::SetDisplayNameRequest>(racer.Login, title);
        name.DisplayName = displayName;
        EXPECT_TRUE(f.Service->SetDisplayName(name).Ok()) << displayName;
    }
    return racer;
}

// Hands back the outcome unchecked, so that callers can test refusals as well as boards. The title
// must be the one the login was made on.
P::Outcome<P::GetLeaderboardResponse> Board(ServiceFixture& f, const P::LoginResponse& login,
                                            const std::string& statistic, std::int64_t count,
                                            const std::string& title = "title-a") {
    auto request = f.Authed<P::GetLeaderboardRequest>(login, title);
    request.StatisticName = statistic;
    request.MaxResultsCount = count;
    return f.Service->GetLeaderboard(request);
}

}  // namespace

TEST(BackendService, LeaderboardRanksByValueThenOlderAccountAndKeepsToItsTitle) {
    ServiceFixture f;
    const Racer slow = MakeRacer(f, "guest-slow", 10, "Slowpoke");
    const Racer tiedFirst = MakeRacer(f, "guest-tie1", 50);  // no display name
    const Racer fast = MakeRacer(f, "guest-fast", 90, "TurboTina");
    const Racer tiedSecond = MakeRacer(f, "guest-tie2", 50, "Second");
    // With 1000 this player would lead the board if titles were mixed, so its absence below proves
    // the separation.
    MakeRacer(f, "guest-other", 1000, "Elsewhere", "title-b");
    f.Login("guest-never-raced");

    auto board = Board(f, slow.Login, "best_lap", 10);
    ASSERT_TRUE(board.Ok()) << board.Error().Message;
    EXPECT_EQ(board.Value().StatisticName, "best_lap");
    // Ordered 90, 50, 50, 10. The two tied racers get positions 2 and 3 rather than sharing one,
    // and the account made first goes ahead.
    const std::vector<P::LeaderboardEntry> expected{
        {1, fast.Login.PlayerId, "TurboTina", 90},
        {2, tiedFirst.Login.PlayerId, "", 50},
        {3, tiedSecond.Login.PlayerId, "Second", 50},
        {4, slow.Login.PlayerId, "Slowpoke", 10},
    };
    EXPECT_EQ(board.Value().Entries, expected);

    // The limit of 2 cuts through the tie at 50, so the tie rule also decides who is left out:
    // tiedSecond.
    auto top = Board(f, slow.Login, "best_lap", 2);
    ASSERT_TRUE(top.Ok());
    EXPECT_EQ(top.Value().Entries.size(), 2u);
    EXPECT_EQ(top.Value().Entries[1].PlayerId, tiedFirst.Login.PlayerId);

    // A statistic nobody has reported yet is an empty board, not an error.
    auto empty = Board(f, slow.Login, "last_rank", 10);
    ASSERT_TRUE(empty.Ok());
    EXPECT_TRUE(empty.Value().Entries.empty());
}

TEST(BackendService, OperatorMarkedBotsLeaveTheLeaderboardAndANameMarksNobody) {
    ServiceFixture f;
    const Racer bot = MakeRacer(f, "guest-bot", 90, "Bot123");
    const Racer named = MakeRacer(f, "guest-named", 50, "Bot456");  // a player by that name
    const Racer slow = MakeRacer(f, "guest-slow", 10);
    const Racer elsewhere = MakeRacer(f, "guest-bot", 70, {}, "title-b");

    auto marked = f.Service->OperatorMarkBot("title-a", "guest-bot");
    ASSERT_TRUE(marked.Ok()) << marked.Error().Message;
    EXPECT_EQ(std::to_string(marked.Value()), bot.Login.PlayerId);
    EXPECT_EQ(f.Service->OperatorMarkBot("title-a", "guest-unknown").Error().Code,
              ErrorCode::AccountNotFound);

    // Positions close up once the bot's 90 is gone: the 50 moves from second to first.
    const std::vector<P::LeaderboardEntry> expected{
        {1, named.Login.PlayerId, "Bot456", 50},
        {2, slow.Login.PlayerId, "", 10},
    };
    EXPECT_EQ(Board(f, slow.Login, "best_lap", 10).Value().Entries, expected);
    // The same custom id on another title is another account, not marked.
    EXPECT_EQ(Board(f, elsewhere.Login, "best_lap", 10, "title-b").Value().Entries.size(), 1u);
    // Its wins still count for itself.
    auto update = f.Authed<P::UpdateStatisticsRequest>(bot.Login, "title-a");
    update.Statistics = {{"best_lap", 95}};
    EXPECT_TRUE(f.Service->UpdateStatistics(update).Ok());
}

TEST(BackendService, LeaderboardCountIsCappedAndMustBePositive) {
    ServiceFixture f;
    std::vector<Racer> racers;
    // Racer i holds the value i, so 105 racers hold 0 to 104. The cap of 100 keeps 104 down to 5
    // and drops the five lowest, although 1000 entries are asked for.
    for (int i = 0; i < 105; ++i)
        racers.push_back(MakeRacer(f, "guest-" + std::to_string(1000 + i), i));
    auto board = Board(f, racers[0].Login, "best_lap", 1000);
    ASSERT_TRUE(board.Ok());
    ASSERT_EQ(board.Value().Entries.size(), 100u);
    EXPECT_EQ(board.Value().Entries.front().Value, 104);
    EXPECT_EQ(board.Value().Entries.back().Value, 5);
    EXPECT_EQ(board.Value().Entries.back().Position, 100);

    for (std::int64_t count : {0, -3}) {
        auto refused = Board(f, racers[0].Login, "best_lap", count);
        ASSERT_FALSE(refused.Ok());
        EXPECT_EQ(refused.Error().Code, ErrorCode::InvalidRequest);
    }
}

TEST(BackendService, LeaderboardOfAnUnknownStatisticSaysWhich) {
    ServiceFixture f;
    auto login = f.Login("guest-0001");
    auto board = Board(f, login, "fastest_crash", 10);
    ASSERT_FALSE(board.Ok());
    EXPECT_EQ(board.Error().Code, ErrorCode::UnknownStatistic);
    EXPECT_NE(board.Error().Message.find("'fastest_crash'"), std::string::npos)
        << board.Error().Message;
}

TEST(BackendService, SocialCallsNeedAValidTicketOfTheTitle) {
    ServiceFixture f;
    auto login = f.Login("guest-0001");
    // Same custom id, but an account of title-b: the ticket is genuine and fails only because of
    // its title.
    auto foreign = f.Login("guest-0001", "title-b");
    struct Case {
        std::string Ticket;
        ErrorCode Code;
    } cases[] = {
        {"", ErrorCode::MissingTicket},
        {std::string(64, 'a'), ErrorCode::InvalidTicket},
        {foreign.SessionTicket, ErrorCode::TicketOfOtherTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ticket);
        P::SetDisplayNameRequest name;
        name.TitleId = "title-a";
        name.SessionTicket = c.Ticket;
        name.DisplayName = "Intruder";
        EXPECT_EQ(f.Service->SetDisplayName(name).Error().Code, c.Code);
        P::GetLeaderboardRequest board;
        board.TitleId = "title-a";
        board.SessionTicket = c.Ticket;
        board.StatisticName = "best_lap";
        EXPECT_EQ(f.Service->GetLeaderboard(board).Error().Code, c.Code);
    }
    EXPECT_TRUE(f.Store->FindPlayerById(std::stoll(login.PlayerId)).Value()->DisplayName.empty());
}

TEST(BackendService, DisplayNameLengthAndCharacters) {
    ServiceFixture f;
    auto login = f.Login("guest-0001");
    // The limits are 3 and 32 characters, so 2 and 33 are the nearest refused lengths. Spaces are
    // allowed inside a name but not at its ends. In the escapes, the character after a \x sequence
    // must not be a hex digit, or the compiler would read it as part of the byte.
    struct Case {
        std::string Name;
        bool Ok;
    } cases[] = {
        {"ab", false},
        {"abc", true},
        {std::string(32, 'x'), true},
        {std::string(33, 'x'), false},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", true},  // three characters, six bytes
        {"Drift King", true},
        {"", false},
        {" Leading", false},
        {"Trailing ", false},
        {"tab\there", false},
        {"line\nbreak", false},
        {"del\x7F", false},
        {"c1\xC2\x85x", false},
        {"zero\xE2\x80\x8Bwidth", false},  // U+200B
        {"flip\xE2\x80\xAEtext", false},   // U+202E right-to-left override
        {"bad\xFF\xFEutf8", false},        // not UTF-8
        {"over\xC0\xAFlong", false},       // overlong '/'
        {"\xF0\x9F\x9A\x97 racer", true},  // a car emoji is a character like any other
    };
    // The check after the loop expects the name of the last row, so a new accepted row belongs
    // above it.
    for (const auto& c : cases) {
        auto request = f.Authed<P::SetDisplayNameRequest>(login);
        request.DisplayName = c.Name;
        auto answer = f.Service->SetDisplayName(request);
        EXPECT_EQ(answer.Ok(), c.Ok) << c.Name;
        if (c.Ok)
            EXPECT_EQ(answer.Value().DisplayName, c.Name);
        else
            EXPECT_EQ(answer.Error().Code, ErrorCode::InvalidDisplayName) << c.Name;
    }
    // A refused name leaves the last accepted one.
    EXPECT_EQ(f.Store->FindPlayerById(std::stoll(login.PlayerId)).Value()->DisplayName,
              "\xF0\x9F\x9A\x97 racer");
}

TEST(BackendService, DisplayNamesWithQuotesAndSqlAreStoredAsTheyAre) {
    ServiceFixture f;
    // Each name holds quotes that would break out of SQL text built by joining strings. They must
    // also pass the name rules: the first is 31 characters long, one below the limit.
    const std::string names[] = {"Robert'); DROP TABLE players;--", "O\"Brien' OR '1'='1",
                                 "x' || display_name || '"};
    std::vector<Racer> racers;
    // Values 30, 29 and 28 make the board's order that of the array, so entry i can be compared
    // with names[i].
    for (std::size_t i = 0; i < std::size(names); ++i)
        racers.push_back(
            MakeRacer(f, "guest-sql-" + std::to_string(i), 30 - static_cast<int>(i), names[i]));
    auto board = Board(f, racers[0].Login, "best_lap", 10);
    ASSERT_TRUE(board.Ok());
    ASSERT_EQ(board.Value().Entries.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(board.Value().Entries[i].DisplayName, names[i]);
    // The players table still exists and has one row for each racer, so no statement hidden in a
    // name was run.
    EXPECT_EQ(f.Store->ListPlayers("title-a", 10, 0).Value().size(), std::size(names));
}

TEST(BackendService, AnOlderDatabaseGainsDisplayNamesAndKeepsItsPlayers) {
    TempDir dir;
    // The first schema alone, with one player.
    auto store = OpenOlderDatabase(dir.Path / "old.db", 1,
                                   "INSERT INTO titles (title_id) VALUES ('title-a');"
                                   "INSERT INTO players (title_id, custom_id, created_at, "
                                   "last_login_at) VALUES ('title-a', 'guest-old-1', 1, 1)");
    // Its custom id is kept hashed from then on.
    const std::string hashed = B::SessionTickets::CustomIdHash("guest-old-1");
    // The store looks up the text it is given. The plain id finds nothing because opening the old
    // file replaced it with its hash.
    EXPECT_FALSE(store->FindPlayer("title-a", "guest-old-1").Value().has_value());
    auto player = store->FindPlayer("title-a", hashed);
    ASSERT_TRUE(player.Ok());
    ASSERT_TRUE(player.Value().has_value());
    // A row written before names existed reads as an empty name, not as a failure.
    EXPECT_EQ(player.Value()->DisplayName, "");
    ASSERT_TRUE(store->SetDisplayName(player.Value()->PlayerId, "Veteran").Ok());
    EXPECT_EQ(store->FindPlayer("title-a", hashed).Value()->DisplayName, "Veteran");
}
