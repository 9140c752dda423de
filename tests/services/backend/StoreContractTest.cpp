// One table of cases for every Store: the SQLite file and the PostgreSQL server. Two stores
// opened on one database stand for two backend processes sharing it.
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "BackendTestSupport.h"
#include "PostgresTestServer.h"
#include "services/backend/PostgresSchema.h"
#include "services/backend/PostgresStore.h"
#include "services/backend/ReceiptVerifier.h"
#include "services/backend/SessionTickets.h"

using namespace BackendTest;
using P::ErrorCode;

namespace {

// Runs every case once for each store. GoogleTest builds a new fixture for each test, so no test
// sees another's data, and stores held as locals in the test body are gone before the fixture
// removes their directory or database.
class StoreContract : public testing::TestWithParam<std::string> {
protected:
    // A skip in SetUp keeps the test body from running, so Open is not reached with an empty Url.
    void SetUp() override {
        if (GetParam() == "Postgres" && !_postgres.Available())
            GTEST_SKIP() << kNoPostgres;
    }

    /// A store on this test's database; every call opens one more on the same database.
    std::shared_ptr<B::Store> Open(std::function<void(const char*)> failPoint = {}) {
        if (GetParam() == "Sqlite")
            return OpenStore(_dir.Path / "b.db", std::move(failPoint));
        B::PostgresStoreOptions options;
        options.Url = _postgres.Url;
        options.FailPoint = std::move(failPoint);
        auto store = B::PostgresStore::Open(options);
        // The caller gets a plain pointer, so a failed opening is thrown, and GoogleTest reports
        // it as a failure of the test.
        if (!store)
            throw std::runtime_error(store.Error().Message);
        return std::move(store).Value();
    }

    /// A seeded store and one player of title "t" (C0 350, C1 20).
    std::int64_t SeededPlayer(B::Store& store, const std::string& customId = "guest-0001") {
        EXPECT_TRUE(store.Seed(MakeSeed("t"), 1).Ok());
        return NewPlayer(store, customId);
    }
    // Needs title "t" to be seeded. The title's currencies are passed as the deposits, which gives
    // the new account its starting balances, and the ticket hash contains the custom id, so that
    // players do not share a session. It throws because ASSERT macros cannot be used in a function
    // that returns a value.
    static std::int64_t NewPlayer(B::Store& store, const std::string& customId) {
        auto currencies = store.Currencies("t").Value();
        auto login = store.Login("t", customId, true, currencies, {"hash-" + customId, 10, 1000});
        if (!login)
            throw std::runtime_error(login.Error().Message);
        return login.Value().PlayerId;
    }

    TempDir _dir;
    PostgresTestDatabase _postgres;
};

// Ends the test's name with the store, as in ".../Sqlite", instead of an index.
std::string Name(const testing::TestParamInfo<std::string>& info) {
    return info.param;
}

// Open takes any value other than "Sqlite" for PostgreSQL, while SetUp skips only on exactly
// "Postgres", so a further store needs a branch in both.
INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, testing::Values("Sqlite", "Postgres"), Name);

TEST_P(StoreContract, SeedIsReadBackAndRunningItAgainChangesNothing) {
    auto store = Open();
    auto seed = MakeSeed("t");
    seed.Title.DisplayName = "Title T";
    ASSERT_TRUE(store->Seed(seed, 1).Ok());
    ASSERT_TRUE(store->Seed(MakeSeed("a"), 1).Ok());
    // The repeat runs at a later time and after another title was seeded; neither may alter or
    // double what "t" holds.
    ASSERT_TRUE(store->Seed(seed, 2).Ok());

    auto title = store->FindTitle("t").Value();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->DisplayName, "Title T");
    EXPECT_EQ(title->StorePublicKey, DevPublicKey());
    EXPECT_EQ(title->MaxUserDataKeys, 8);
    EXPECT_FALSE(store->FindTitle("nope").Value());
    std::vector<std::string> ids;
    for (const auto& t : store->ListTitles().Value())
        ids.push_back(t.TitleId);
    // Titles come sorted by id and not in seeding order: "t" was seeded first.
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "t"}));

    auto currencies = store->Currencies("t").Value();
    ASSERT_EQ(currencies.size(), 2u);
    EXPECT_EQ(currencies[0].Code, "C0");
    EXPECT_EQ(currencies[0].InitialDeposit, 350);
    EXPECT_EQ(*store->CatalogItems("t", "v1").Value(), seed.Catalogs["v1"]);
    // An unknown catalog version is a successful answer without a value, not an error.
    EXPECT_FALSE(store->CatalogItems("t", "v9").Value());
    auto lap = store->FindStatistic("t", "best_lap").Value();
    ASSERT_TRUE(lap);
    EXPECT_EQ(lap->Mode, B::Aggregation::Max);
    // A statistic seeded without a change limit reads back as having none, which differs from the
    // limit of 1 checked next.
    EXPECT_FALSE(lap->MaxChange);
    EXPECT_EQ(store->FindStatistic("t", "daily_end_race").Value()->MaxChange, 1);
    EXPECT_EQ(store->FindStatistic("t", "last_rank").Value()->MinIntervalMs, 1000);

    EXPECT_EQ(store->TitleData("t", {}).Value(), seed.TitleData);
    ASSERT_TRUE(store->SetTitleData("t", "k", "v", 3).Ok());
    // A key that does not exist is left out of the answer instead of appearing with an empty
    // value.
    EXPECT_EQ(store->TitleData("t", {"k", "missing"}).Value(),
              (std::map<std::string, std::string>{{"k", "v"}}));
    // Reading an unknown title gives nothing, but writing to one is refused.
    EXPECT_EQ(store->SetTitleData("nope", "k", "v", 3).Error().Code, ErrorCode::UnknownTitle);
}

TEST_P(StoreContract, LoginCreatesOnceFindsSessionsAndRefusesUnknownAccounts) {
    auto store = Open();
    ASSERT_TRUE(store->Seed(MakeSeed("t"), 1).Ok());
    const auto deposits = store->Currencies("t").Value();
    // The third argument permits creating the account. The last one holds the ticket's hash, the
    // time of issue and the expiry.
    auto first = store->Login("t", "guest-0001", true, deposits, {"h1", 10, 1000});
    ASSERT_TRUE(first);
    EXPECT_TRUE(first.Value().NewlyCreated);
    auto again = store->Login("t", "guest-0001", false, deposits, {"h2", 20, 1000});
    ASSERT_TRUE(again);
    EXPECT_FALSE(again.Value().NewlyCreated);
    EXPECT_EQ(again.Value().PlayerId, first.Value().PlayerId);
    // The account does not exist and creating it is not allowed. The refusal must also leave no
    // session behind, which the lookup of "h3" checks below.
    EXPECT_EQ(store->Login("t", "guest-0002", false, deposits, {"h3", 20, 1000}).Error().Code,
              ErrorCode::AccountNotFound);

    const auto id = first.Value().PlayerId;
    // The second login passed the deposits again, but they are paid only on creation: C0 is 350
    // and not 700.
    EXPECT_EQ(store->Balances(id).Value(),
              (std::map<std::string, std::int64_t>{{"C0", 350}, {"C1", 20}}));
    EXPECT_EQ(store->Ledger(id, 10).Value().size(), 2u);  // one initial deposit each
    auto session = store->FindSession("h2").Value();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->PlayerId, id);
    EXPECT_EQ(session->TitleId, "t");
    EXPECT_EQ(session->ExpiresAt, 1000);
    EXPECT_FALSE(store->FindSession("h3").Value());

    auto player = store->FindPlayer("t", "guest-0001").Value();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->PlayerId, id);
    EXPECT_EQ(player->LastLoginAt, 20);
    EXPECT_EQ(store->FindPlayerById(id).Value()->CustomId, "guest-0001");
    EXPECT_FALSE(store->FindPlayerById(id + 100).Value());
    NewPlayer(*store, "guest-0003");
    NewPlayer(*store, "guest-0004");
    // At most 2 players after skipping 1. The accounts are 0001, 0003 and 0004, because the
    // refused 0002 was never created.
    auto page = store->ListPlayers("t", 2, 1).Value();
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].CustomId, "guest-0003");
    EXPECT_EQ(page[1].CustomId, "guest-0004");
}

TEST_P(StoreContract, ALoginPastTheSessionCapEndsTheOldestSessionsOfThatPlayerOnly) {
    auto store = Open();
    ASSERT_TRUE(store->Seed(MakeSeed("t"), 1).Ok());
    const auto deposits = store->Currencies("t").Value();
    // This player's one session is older than all those below. It must survive the other player's
    // logins, since the cap counts for each player alone.
    ASSERT_TRUE(store->Login("t", "guest-other", true, deposits, {"other", 5, 1000, 2}));
    // Issued out of hash order, so that the age decides and not the hash.
    const std::vector<std::string> hashes = {"h5", "h1", "h4", "h2", "h3"};
    // Issue times run from 10 to 14 under a cap of 3, so the fourth login ends h5 (10) and the
    // fifth ends h1 (11).
    for (std::size_t i = 0; i < hashes.size(); ++i)
        ASSERT_TRUE(store->Login("t", "guest-0001", true, deposits,
                                 {hashes[i], 10 + static_cast<std::int64_t>(i), 1000, 3}));
    std::vector<std::string> kept;
    for (const auto& hash : hashes)
        if (store->FindSession(hash).Value())
            kept.push_back(hash);
    EXPECT_EQ(kept, (std::vector<std::string>{"h4", "h2", "h3"}));
    EXPECT_TRUE(store->FindSession("other").Value());
    // Sessions of one second go by their hash, the same way on every store.
    for (const char* hash : {"t1", "t3", "t2"})
        ASSERT_TRUE(store->Login("t", "guest-other", false, deposits, {hash, 30, 1000, 2}));
    // "other" (issued at 5) goes when t3 arrives. The login with t2 then leaves three sessions
    // issued at 30, and the lowest hash, t1, goes.
    kept.clear();
    for (const char* hash : {"other", "t1", "t2", "t3"})
        if (store->FindSession(hash).Value())
            kept.push_back(hash);
    EXPECT_EQ(kept, (std::vector<std::string>{"t2", "t3"}));
    // An expired session goes at the next login and holds no place under the cap.
    ASSERT_TRUE(store->Login("t", "guest-0003", true, deposits, {"e1", 1, 5, 2}));
    // This login at 10 comes after the expiry of e1 at 5, so e1 is removed although the cap of 2
    // still had room.
    ASSERT_TRUE(store->Login("t", "guest-0003", false, deposits, {"l1", 10, 1000, 2}));
    EXPECT_FALSE(store->FindSession("e1").Value());
    // l1 and l2 together fill the cap exactly, so neither may be ended.
    ASSERT_TRUE(store->Login("t", "guest-0003", false, deposits, {"l2", 11, 1000, 2}));
    EXPECT_TRUE(store->FindSession("l1").Value());
    // 0 keeps them all.
    ASSERT_TRUE(store->Login("t", "guest-0001", false, deposits, {"h6", 20, 1000, 0}));
    // h6 is this player's fourth session. Under the earlier cap of 3, h4 would have been ended as
    // the oldest.
    EXPECT_TRUE(store->FindSession("h4").Value());
}

// TryTake answers 0 when it took a token, otherwise the seconds until one is there; the time it is
// given is in milliseconds.
TEST_P(StoreContract, AddressLimitsRefillGiveBackAndCountEachAddressApart) {
    auto store = Open();
    auto limit = store->MakeRateLimiter("logins", 6, 2);  // one token each 10 s, two at once
    EXPECT_EQ(limit->TryTake("10.0.0.1", 1000), 0);
    EXPECT_EQ(limit->TryTake("10.0.0.1", 1000), 0);
    EXPECT_EQ(limit->TryTake("10.0.0.1", 1000), 10);
    // 4 of the 10 seconds have passed since the bucket was emptied, so 6 remain; the refused try
    // before did not lengthen the wait.
    EXPECT_EQ(limit->TryTake("10.0.0.1", 5000), 6);
    EXPECT_EQ(limit->TryTake("10.0.0.2", 5000), 0);
    // One address per /64 of IPv6.
    EXPECT_EQ(limit->TryTake("2001:db8::1", 5000), 0);
    // The second address takes the other token of the bucket it shares with ::1, so the third
    // address finds that bucket empty.
    EXPECT_EQ(limit->TryTake("2001:db8::2", 5000), 0);
    EXPECT_EQ(limit->TryTake("2001:db8::3", 5000), 10);
    limit->Give("10.0.0.1", 5000);
    // The bucket holds 0.4 refilled and 1 returned token, so this one passes and leaves 0.4. Ten
    // seconds later that has grown to 1.4, enough for one more.
    EXPECT_EQ(limit->TryTake("10.0.0.1", 5000), 0);
    EXPECT_EQ(limit->TryTake("10.0.0.1", 15'000), 0);  // refilled
    // The limiter's name is part of the bucket: "accounts" starts full for an address that has
    // used up its "logins".
    EXPECT_EQ(store->MakeRateLimiter("accounts", 6, 2)->TryTake("10.0.0.1", 15'000), 0);
    // A rate of 0 switches the limit off, so this passes although less than one token is left.
    EXPECT_EQ(store->MakeRateLimiter("logins", 0, 2)->TryTake("10.0.0.1", 15'000), 0);
    if (GetParam() == "Postgres") {
        // Another backend on the database sees the same bucket.
        EXPECT_GT(Open()->MakeRateLimiter("logins", 6, 2)->TryTake("10.0.0.1", 15'000), 0);
    }
}

TEST_P(StoreContract, BalanceChangesApplyWhollyOrNotAtAllWithALedgerRowEach) {
    auto store = Open();
    const auto id = SeededPlayer(*store);

    // The cases build on each other: each starts from the balances the one before it left. Answer
    // lists only the currencies named in the changes.
    struct Case {
        std::vector<B::BalanceChange> Changes;
        std::optional<ErrorCode> Refused;
        std::map<std::string, std::int64_t> Answer;
    };
    // The amount's size is checked apart from the balance: -kMaxBalance - 1 is an invalid amount,
    // not a lack of funds. Two changes of one currency in a call add up, 350 to 300 to 250, and a
    // change of 0 is answered with the unchanged balance.
    const Case cases[] = {
        {{{"C0", -351}}, ErrorCode::InsufficientFunds, {}},
        {{{"C0", -100}, {"C1", -21}}, ErrorCode::InsufficientFunds, {}},  // C0 is not taken
        {{{"C0", B::kMaxBalance}}, ErrorCode::BalanceLimit, {}},
        {{{"C1", -B::kMaxBalance - 1}}, ErrorCode::InvalidAmount, {}},
        {{{"C0", -50}, {"C0", -50}}, std::nullopt, {{"C0", 250}}},
        {{{"C1", 5}, {"C0", 0}}, std::nullopt, {{"C0", 250}, {"C1", 25}}},
        {{{"C0", -250}}, std::nullopt, {{"C0", 0}}},
        {{{"C2", 7}}, std::nullopt, {{"C2", 7}}},  // a currency the account had no row of
    };
    for (const auto& c : cases) {
        auto changed = store->ChangeBalances(id, c.Changes, {"test", "ref", 5});
        if (c.Refused) {
            ASSERT_FALSE(changed.Ok());
            EXPECT_EQ(changed.Error().Code, *c.Refused) << changed.Error().Message;
        } else {
            ASSERT_TRUE(changed.Ok()) << changed.Error().Message;
            EXPECT_EQ(changed.Value(), c.Answer);
        }
    }
    EXPECT_EQ(store->Balances(id).Value(),
              (std::map<std::string, std::int64_t>{{"C0", 0}, {"C1", 25}, {"C2", 7}}));

    auto ledger = store->Ledger(id, 100).Value();
    std::vector<std::string> seen;
    for (const auto& e : ledger)
        seen.push_back(e.Code + " " + std::to_string(e.Delta) + " " +
                       std::to_string(e.BalanceAfter));
    // Seven rows: two deposits and five changes. The refused calls left none, nor did the change
    // of 0, while the two debits of 50 have one each with its own balance.
    EXPECT_EQ(seen, (std::vector<std::string>{"C2 7 7", "C0 -250 0", "C1 5 25", "C0 -50 250",
                                              "C0 -50 300", "C1 20 20", "C0 350 350"}));
    EXPECT_EQ(ledger.front().Reason, "test");
    EXPECT_EQ(ledger.front().Reference, "ref");
    EXPECT_EQ(store->Ledger(id, 2).Value().size(), 2u);
}

TEST_P(StoreContract, AFailureInsideAWriteChangesNothingAndTheStoreGoesOn) {
    // The fail point refers to these two variables, so they are declared before the store and
    // outlive it.
    int calls = 0;
    bool armed = false;
    auto store = Open([&](const char* point) {
        // Counting starts only once armed, so the deposits of the setup do not use up the count.
        // The test for exactly 2 makes it throw once, at the second change of the call below, and
        // lets later calls through.
        if (armed && std::string(point) == "balance_change" && ++calls == 2)
            throw std::runtime_error("injected");
    });
    const auto id = SeededPlayer(*store);
    armed = true;
    auto failed = store->ChangeBalances(id, {{"C0", -10}, {"C1", -1}}, {"test", "", 5});
    ASSERT_FALSE(failed.Ok());
    // The exception is turned into an error result and does not reach the caller.
    EXPECT_EQ(failed.Error().Code, ErrorCode::Internal);
    // The debit of C0 came before the failure in the same call, so seeing 350 again means that it
    // was rolled back.
    EXPECT_EQ(store->Balances(id).Value(),
              (std::map<std::string, std::int64_t>{{"C0", 350}, {"C1", 20}}));
    EXPECT_EQ(store->Ledger(id, 10).Value().size(), 2u);
    // 340 and not 330: nothing of the failed debit is left, and the store still accepts writes.
    EXPECT_EQ(store->ChangeBalances(id, {{"C0", -10}}, {"test", "", 6}).Value().at("C0"), 340);
}

TEST_P(StoreContract, UserDataKeepsItsLimitsAndChangesNothingPastThem) {
    auto store = Open();
    const auto id = SeededPlayer(*store);
    // At most 30 bytes and 3 keys, counted over what would be stored after the update. "a" with
    // "111" and "b" with "22" take 7 bytes. The "c" with 18 x and three "é" adds 25, which makes
    // 32 and is refused, though it would be only 29 characters.
    const B::UserDataLimits limits{100, 30, 3};
    ASSERT_TRUE(store->UpdateUserData(id, {{"a", "1"}, {"b", "22"}}, limits, 1).Ok());
    ASSERT_TRUE(store->UpdateUserData(id, {{"a", "111"}}, limits, 2).Ok());
    EXPECT_EQ(store->UpdateUserData(id, {{"c", "3"}, {"d", "4"}}, limits, 3).Error().Code,
              ErrorCode::UserDataTooLarge);  // five keys
    EXPECT_EQ(store->UpdateUserData(id, {{"c", std::string(30, 'x')}}, limits, 3).Error().Code,
              ErrorCode::UserDataTooLarge);  // bytes of keys and values
    // Bytes, not characters: "é" is two.
    EXPECT_EQ(
        store->UpdateUserData(id, {{"c", std::string(18, 'x') + "ééé"}}, limits, 3).Error().Code,
        ErrorCode::UserDataTooLarge);
    EXPECT_EQ(store->UserData(id, {}).Value(),
              (std::map<std::string, std::string>{{"a", "111"}, {"b", "22"}}));
    EXPECT_EQ(store->UserData(id, {"b", "zz"}).Value(),
              (std::map<std::string, std::string>{{"b", "22"}}));
    // Asking for a player that does not exist gives an empty map, not an error.
    EXPECT_TRUE(store->UserData(id + 1, {}).Value().empty());
}

// Builds a plan that adds delta to a statistic, starting from 0 when none is stored. The store
// calls the function with the current value and writes what it returns, or refuses the update if
// it returns an error. With an interval of 1000, a value stored at 100 and a time of 500, only 400
// ms have passed, so the update is too soon.
B::StatisticPlan Add(const std::string& name, std::int64_t delta, std::int64_t minIntervalMs = 0,
                     std::int64_t nowMs = 0) {
    // Captured by copy, because the store calls the function after Add has returned.
    return {name,
            [=](const std::optional<B::StoredStatistic>& current) -> B::Outcome<std::int64_t> {
                if (current && minIntervalMs > 0 && nowMs - current->UpdatedAtMs < minIntervalMs)
                    return P::MakeError(ErrorCode::StatisticUpdateTooSoon, name);
                return (current ? current->Value : 0) + delta;
            }};
}

TEST_P(StoreContract, StatisticsUpdateTogetherAndRankWithTiesByOlderAccount) {
    auto store = Open();
    const auto a = SeededPlayer(*store, "guest-a");
    const auto b = NewPlayer(*store, "guest-b");
    const auto c = NewPlayer(*store, "guest-c");
    ASSERT_TRUE(store->UpdateStatistics(a, {Add("best_lap", 5), Add("last_rank", 2)}, 100).Ok());
    ASSERT_TRUE(store->UpdateStatistics(c, {Add("best_lap", 9)}, 100).Ok());
    ASSERT_TRUE(store->UpdateStatistics(b, {Add("best_lap", 5)}, 100).Ok());
    // The refusal of one leaves the other unchanged too.
    EXPECT_EQ(store->UpdateStatistics(a, {Add("best_lap", 1), Add("last_rank", 1, 1000, 500)}, 500)
                  .Error()
                  .Code,
              ErrorCode::StatisticUpdateTooSoon);
    auto mine = store->Statistics(a).Value();
    // The best_lap part was acceptable by itself, but it was refused along with last_rank: the
    // value is 5 and not 6.
    EXPECT_EQ(mine.at("best_lap").Value, 5);
    EXPECT_EQ(mine.at("last_rank").UpdatedAtMs, 100);

    ASSERT_TRUE(store->SetDisplayName(b, "Bee").Ok());
    auto board = store->Leaderboard("t", "best_lap", 10).Value();
    ASSERT_EQ(board.size(), 3u);
    // c leads with 9. a and b both have 5 from the same time, so a comes first as the account
    // created earlier.
    EXPECT_EQ(board[0].PlayerId, c);
    EXPECT_EQ(board[1].PlayerId, a);
    EXPECT_EQ(board[2].PlayerId, b);
    EXPECT_EQ(board[2].DisplayName, "Bee");
    EXPECT_EQ(store->Leaderboard("t", "best_lap", 1).Value().size(), 1u);
    EXPECT_TRUE(store->Leaderboard("other", "best_lap", 10).Value().empty());

    // A bot keeps its statistics but is left out, and the count is filled with players.
    ASSERT_TRUE(store->SetBot(c, true).Ok());
    // Bots are left out before the limit is applied; otherwise c would use up one of the 2 places
    // and only a would be returned.
    board = store->Leaderboard("t", "best_lap", 2).Value();
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].PlayerId, a);
    EXPECT_EQ(board[1].PlayerId, b);
    EXPECT_EQ(store->Statistics(c).Value().at("best_lap").Value, 9);
    ASSERT_TRUE(store->SetBot(c, false).Ok());
    // The mark can be taken back: c's statistic was kept, so c leads again at once.
    EXPECT_EQ(store->Leaderboard("t", "best_lap", 1).Value()[0].PlayerId, c);
}

// A grant of 1000 C0 for the given order. Balances is left unset here; the store's answer carries
// it.
P::GrantResponse Draft(const std::string& order) {
    P::GrantResponse draft;
    draft.ItemId = "coins_pack_0";
    draft.OrderId = order;
    draft.Granted = {{"C0", 1000}};
    return draft;
}

TEST_P(StoreContract, AReceiptGrantsOnceAndBelongsToItsPlayer) {
    auto store = Open();
    const auto a = SeededPlayer(*store, "guest-a");
    const auto b = NewPlayer(*store, "guest-b");
    // The arguments are the title, the store's id, the player, the product, the grant and the
    // time. The balance becomes 350 + 1000 = 1350.
    auto first = store->RedeemReceipt("t", "store-1", a, "coins_pack_0", Draft("GPA.1"), 50);
    ASSERT_TRUE(first.Ok()) << first.Error().Message;
    EXPECT_EQ(first.Value().Balances.at("C0"), 1350);
    auto again = store->RedeemReceipt("t", "store-1", a, "coins_pack_0", Draft("GPA.1"), 60);
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(again.Value().Balances.at("C0"), 1350);  // the stored answer
    // The answer alone could hide a second payment, so the real balance is checked as well.
    EXPECT_EQ(store->Balances(a).Value().at("C0"), 1350);
    EXPECT_EQ(
        store->RedeemReceipt("t", "store-1", b, "coins_pack_0", Draft("GPA.1"), 60).Error().Code,
        ErrorCode::ReceiptOfOtherPlayer);
    // A grant the balance cannot take leaves the order unredeemed.
    auto huge = Draft("GPA.2");
    // On top of the 350 already there, this goes past the limit. The receipt must be rolled back
    // with the credit, or the proper GPA.2 that follows would be answered as already redeemed.
    huge.Granted = {{"C0", B::kMaxBalance}};
    EXPECT_EQ(store->RedeemReceipt("t", "store-1", b, "x", huge, 60).Error().Code,
              ErrorCode::BalanceLimit);
    EXPECT_TRUE(store->RedeemReceipt("t", "store-1", b, "coins_pack_0", Draft("GPA.2"), 70).Ok());
    EXPECT_EQ(store->Balances(b).Value().at("C0"), 1350);
    // The same order of the same store through another title grants nothing more.
    EXPECT_EQ(store->RedeemReceipt("t2", "store-1", b, "coins_pack_0", Draft("GPA.2"), 80)
                  .Value()
                  .Balances.at("C0"),
              1350);
    // Still 1350: the repeat through "t2" was answered but paid nothing.
    EXPECT_EQ(store->Balances(b).Value().at("C0"), 1350);
    // Another store's order of the same id is its own.
    EXPECT_EQ(store->RedeemReceipt("t3", "store-2", b, "coins_pack_0", Draft("GPA.2"), 90)
                  .Value()
                  .Balances.at("C0"),
              2350);
}

TEST_P(StoreContract, EventsAreCountedPerTitle) {
    auto store = Open();
    const auto a = SeededPlayer(*store);
    ASSERT_TRUE(
        store->WriteEvents("t", a, {{"race_end", 1, R"({"rank":1})"}, {"x", 2, "{}"}}, 5, {}).Ok());
    // "u" was never seeded, yet its events are accepted; they must not add to the count of "t".
    ASSERT_TRUE(store->WriteEvents("u", a, {{"x", 3, "{}"}}, 5, {}).Ok());
    EXPECT_EQ(store->CountEvents("t").Value(), 2);
    EXPECT_EQ(store->CountEvents("none").Value(), 0);

    // 3 events in a window of 1000 ms. Two at 10,000 fit; two more at 10,400 would make 4 and are
    // refused; at 11,000 a new window starts.
    const B::EventQuota quota{1000, 3, 0};
    const std::vector<B::StoredEvent> two{{"x", 1, "{}"}, {"y", 1, "{}"}};
    const auto b = NewPlayer(*store, "guest-0002");
    ASSERT_TRUE(store->WriteEvents("t", b, two, 10'000, quota).Ok());
    auto refused = store->WriteEvents("t", b, two, 10'400, quota);
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error().Code, ErrorCode::EventQuotaExceeded);
    // 600 ms of the window are left, rounded up to a whole second.
    EXPECT_EQ(refused.Error().RetryAfterSeconds, 1);
    EXPECT_EQ(store->CountEvents("t").Value(), 4);                     // all or none
    EXPECT_TRUE(store->WriteEvents("t", b, two, 11'000, quota).Ok());  // a new window
}

// Two stores on one database, as two backend processes: races are decided by the database.
TEST_P(StoreContract, TwoStoresOnOneDatabaseKeepEveryGuardUnderRaces) {
    auto one = Open();
    auto two = Open();
    const auto id = SeededPlayer(*one);  // C0 350

    // 350 covers 35 debits of 10, so 35 of the 64 must pass and 29 must be refused, whatever the
    // order.
    constexpr int kDebits = 64;
    std::atomic<int> taken{0}, refused{0}, failed{0};
    {
        // Holds every thread until all 64 have started, so that the debits really overlap.
        std::latch start(kDebits);
        std::vector<std::thread> threads;
        for (int i = 0; i < kDebits; ++i) {
            // i is captured by value, because the loop goes on changing it while the threads run.
            // Even and odd threads use different stores.
            threads.emplace_back([&, i] {
                auto& store = i % 2 ? *one : *two;
                start.arrive_and_wait();
                auto changed = store.ChangeBalances(id, {{"C0", -10}}, {"subtract", "", 5});
                if (changed)
                    ++taken;
                else if (changed.Error().Code == ErrorCode::InsufficientFunds)
                    ++refused;
                else
                    ++failed;
            });
        }
        for (auto& thread : threads)
            thread.join();
    }
    // Any other error counts as failed, so a conflict between the two stores must not reach the
    // caller.
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(taken.load(), 35);
    EXPECT_EQ(refused.load(), kDebits - 35);
    EXPECT_EQ(one->Balances(id).Value().at("C0"), 0);
    // The ledger has to agree with the balance: 350 deposited and 35 debits of 10 sum to 0.
    std::int64_t sum = 0;
    for (const auto& e : two->Ledger(id, 1000).Value())
        if (e.Code == "C0")
            sum += e.Delta;
    EXPECT_EQ(sum, 0);

    // One order sent to both at once: one grant.
    std::atomic<int> granted{0};
    {
        // Both calls must succeed: the one that comes second gets the stored answer instead of an
        // error.
        std::latch start(2);
        auto redeem = [&](B::Store& store) {
            start.arrive_and_wait();
            EXPECT_TRUE(
                store.RedeemReceipt("t", "store-1", id, "coins_pack_0", Draft("GPA.9"), 9).Ok());
            ++granted;
        };
        std::thread a(redeem, std::ref(*one)), b(redeem, std::ref(*two));
        a.join();
        b.join();
    }
    EXPECT_EQ(granted.load(), 2);
    // The balance was 0 after the debits, so 1000 means one payment; a double grant would show
    // 2000.
    EXPECT_EQ(one->Balances(id).Value().at("C0"), 1000);

    // A statistic that may change once a second, updated by both at once: one update passes.
    std::atomic<int> updated{0};
    {
        std::latch start(8);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&, i] {
                auto& store = i % 2 ? *one : *two;
                start.arrive_and_wait();
                // The first update finds nothing stored and writes 1 at time 5000. Each later one
                // sees 0 ms passed and is refused, provided that the store reads and writes the
                // value as one step.
                if (store.UpdateStatistics(id, {Add("last_rank", 1, 1000, 5000)}, 5000))
                    ++updated;
            });
        }
        for (auto& thread : threads)
            thread.join();
    }
    EXPECT_EQ(updated.load(), 1);
    EXPECT_EQ(one->Statistics(id).Value().at("last_rank").Value, 1);

    // One new custom id logged in through both at once: one account.
    std::vector<B::LoginRecord> logins(2);
    {
        std::latch start(2);
        // Read once before the threads start, which then only read it.
        const auto deposits = one->Currencies("t").Value();
        auto login = [&](B::Store& store, int i) {
            start.arrive_and_wait();
            auto record = store.Login("t", "guest-race", true, deposits,
                                      {"race-" + std::to_string(i), 10, 1000});
            ASSERT_TRUE(record.Ok()) << record.Error().Message;
            // Each thread writes its own element, and they are read only after the joins, so no
            // lock is needed.
            logins[static_cast<std::size_t>(i)] = record.Value();
        };
        std::thread a(login, std::ref(*one), 0), b(login, std::ref(*two), 1);
        a.join();
        b.join();
    }
    EXPECT_EQ(logins[0].PlayerId, logins[1].PlayerId);
    // Both get the same player, but exactly one of them may report having created it.
    EXPECT_NE(logins[0].NewlyCreated, logins[1].NewlyCreated);
    // 350 and not 700: the login that lost the race did not pay the deposit again.
    EXPECT_EQ(one->Balances(logins[0].PlayerId).Value().at("C0"), 350);
}

// ---- PostgreSQL only -------------------------------------------------------------------------

TEST(PostgresStore, SchemaKeepsTheSqliteVersionsMigratesOnceAndRefusesANewerOne) {
    // Stands before the skip, so the two schemas are compared even without a server.
    EXPECT_EQ(B::PostgresSchema::LatestVersion(), B::SchemaMigrations::LatestVersion());
    PostgresTestDatabase db;
    if (!db.Available())
        GTEST_SKIP() << kNoPostgres;
    B::PostgresStoreOptions options;
    options.Url = db.Url;
    {
        // Processes starting at once on an empty database take turns migrating.
        std::vector<std::thread> threads;
        std::atomic<int> opened{0};
        // Ok() adds 1 for each successful opening. The store itself is a temporary that is closed
        // at once.
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&] { opened += B::PostgresStore::Open(options).Ok(); });
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(opened.load(), 4);
    }
    // One row for each version, although four openings raced: each migration was recorded once.
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM schema_migrations"),
              std::to_string(B::PostgresSchema::LatestVersion()));
    db.Scalar("INSERT INTO schema_migrations (version, applied_at) VALUES (999, 0)");
    auto newer = B::PostgresStore::Open(options);
    ASSERT_FALSE(newer.Ok());
    EXPECT_NE(newer.Error().Message.find("newer than this program"), std::string::npos);
}

// A store on the test database with the title "t" seeded, or nullptr when either fails.
std::unique_ptr<B::PostgresStore> OpenSeeded(const PostgresTestDatabase& db) {
    B::PostgresStoreOptions options;
    options.Url = db.Url;
    auto store = B::PostgresStore::Open(options);
    // Value() is read only after Ok(), so a failed opening ends in nullptr, which callers check
    // before using the store.
    if (!store.Ok() || !store.Value()->Seed(MakeSeed("t"), 1).Ok())
        return nullptr;
    return std::move(store).Value();
}

TEST(PostgresStore, TextTheDatabaseCannotHoldIsTheRequestsFaultAndChangesNothing) {
    PostgresTestDatabase db;
    if (!db.Available())
        GTEST_SKIP() << kNoPostgres;
    auto store = OpenSeeded(db);
    ASSERT_NE(store, nullptr);
    auto login = store->Login("t", "guest-0001", true, {}, {"h", 1, 100});
    ASSERT_TRUE(login.Ok());
    const auto id = login.Value().PlayerId;
    const B::UserDataLimits limits{100, 1000, 8};
    // The length is given because a plain literal would end at the zero byte and leave just "a".
    const std::string nul("a\0b", 3);
    // A zero byte in the value, a zero byte in the key, and bytes that are not valid UTF-8:
    // PostgreSQL text can hold none of them.
    for (const auto& [key, value] : {std::pair{std::string("k"), nul},
                                     {nul, std::string("v")},
                                     {std::string("k"), std::string("\xff\xfe")}}) {
        // A valid pair goes along in the same call, so the empty user data checked below shows
        // that it was not kept either.
        auto stored = store->UpdateUserData(id, {{"ok", "1"}, {key, value}}, limits, 2);
        ASSERT_FALSE(stored.Ok());
        EXPECT_EQ(stored.Error().Code, ErrorCode::InvalidRequest) << stored.Error().Message;
    }
    EXPECT_TRUE(store->UserData(id, {}).Value().empty());
    // Bad text fails the same way each time, so it must not be taken for a passing fault and tried
    // again.
    EXPECT_EQ(store->GetStats().Retries, 0u);
}

TEST(PostgresStore, AFullVolumeOfEventsRefusesOnlyEventsAsStorageLow) {
    PostgresTestDatabase db;
    if (!db.Available())
        GTEST_SKIP() << kNoPostgres;
    auto store = OpenSeeded(db);
    ASSERT_NE(store, nullptr);
    const auto deposits = store->Currencies("t").Value();
    const auto id = store->Login("t", "guest-0001", true, deposits, {"h", 1, 100}).Value().PlayerId;
    // What the server answers when the events' tablespace has no room left.
    db.Scalar(
        "CREATE FUNCTION volume_full() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "RAISE EXCEPTION 'could not extend file' USING ERRCODE = 'disk_full'; END $$; "
        "CREATE TRIGGER events_full BEFORE INSERT ON events FOR EACH STATEMENT "
        "EXECUTE FUNCTION volume_full()");
    // The quota allows 10 events in 86,400,000 ms, a full day, so the refusal cannot come from the
    // quota.
    auto refused = store->WriteEvents("t", id, {{"race_end", 1, "{}"}}, 5, {86'400'000, 10, 0});
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error().Code, ErrorCode::StorageLow);
    // The use of the quota is undone together with the failed insert; otherwise refused events
    // would count against the player.
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM event_usage"), "0");  // the quota not spent
    EXPECT_TRUE(store->ChangeBalances(id, {{"C0", -10}}, {"purchase", "x", 6}).Ok());
    db.Scalar("DROP TRIGGER events_full ON events");
    // The refusal leaves no lasting state: with the trigger gone, the same event is accepted.
    EXPECT_TRUE(store->WriteEvents("t", id, {{"race_end", 1, "{}"}}, 7, {86'400'000, 10, 0}).Ok());
}

TEST(PostgresStore, ADatabaseOfAnEarlierReleaseGetsHashedCustomIdsAndStoreWideOrders) {
    PostgresTestDatabase db;
    if (!db.Available())
        GTEST_SKIP() << kNoPostgres;
    {
        // A connection of its own, closed at the end of the block, brings the empty database to
        // version 3 and fills it before the store opens it.
        B::PostgresConnection older(db.Url);
        B::PostgresSchema::Migrate(older, 1, 3);
        older.Exec(
            "INSERT INTO titles (title_id, store_public_key) VALUES ('t', 'no key'), ('u', 'no "
            "key');"
            "INSERT INTO players (player_id, title_id, custom_id, created_at, last_login_at) "
            "VALUES (1, 't', 'guest-0001', 1, 1);"
            "INSERT INTO receipts (title_id, order_id, player_id, product_id, result, created_at) "
            "VALUES ('t', 'GPA.1', 1, 'p', '{}', 5), ('u', 'GPA.1', 1, 'p', '{}', 6);"
            "INSERT INTO sessions (ticket_hash, player_id, title_id, issued_at, expires_at) "
            "VALUES ('h3', 1, 't', 12, 1000), ('h1', 1, 't', 10, 1000), ('h2', 1, 't', 11, 1000)");
    }
    B::PostgresStoreOptions options;
    options.Url = db.Url;
    auto store = B::PostgresStore::Open(options);
    ASSERT_TRUE(store.Ok()) << store.Error().Message;
    // The row was inserted with the plain custom id, so this lookup works only if the upgrade
    // replaced it with the hash.
    auto player = store.Value()->FindPlayer("t", B::SessionTickets::CustomIdHash("guest-0001"));
    ASSERT_TRUE(player.Ok());
    ASSERT_TRUE(player.Value());
    EXPECT_EQ(player.Value()->PlayerId, 1);
    // The same order of one store on two titles: the later keeps a store id of its own.
    const auto storeId = B::ReceiptVerifier::StoreId("no key");
    // Both titles have the same key and thus the same store id. The receipt of "t" is the older (5
    // against 6) and keeps the plain id; that of "u" gets "/u" added, so that both rows can stay.
    EXPECT_EQ(db.Scalar("SELECT store_id FROM receipts WHERE title_id = 't'"), storeId);
    EXPECT_EQ(db.Scalar("SELECT store_id FROM receipts WHERE title_id = 'u'"), storeId + "/u");
    // Its sessions stay, and a login past the cap ends the oldest.
    const auto customId = B::SessionTickets::CustomIdHash("guest-0001");
    ASSERT_TRUE(store.Value()->Login("t", customId, false, {}, {"h4", 20, 1000, 2}).Ok());
    // The hashes are stored as bytes, so they are converted to text, and the ORDER BY makes the
    // joined string predictable. Of the sessions issued at 10, 11, 12 and 20, the cap of 2 leaves
    // the last two.
    EXPECT_EQ(db.Scalar("SELECT string_agg(convert_from(ticket_hash, 'UTF8'), ' ' ORDER BY "
                        "ticket_hash) FROM sessions"),
              "h3 h4");
}

TEST(PostgresStore, AnUnreachableServerIsNamedWithoutItsPassword) {
    B::PostgresStoreOptions options;
    // The socket directory does not exist, so connecting fails and the test needs no server.
    options.Url =
        "postgresql://bumper:s3cret@/nowhere?host=/nonexistent-socket-dir&connect_timeout=2";
    auto store = B::PostgresStore::Open(options);
    ASSERT_FALSE(store.Ok());
    EXPECT_EQ(store.Error().Message.find("s3cret"), std::string::npos) << store.Error().Message;
    EXPECT_NE(store.Error().Message.find("postgresql://bumper:***@/nowhere"), std::string::npos)
        << store.Error().Message;
    // A password can also stand in a keyword string or among the URL's parameters. Only its value
    // is masked; the rest stays readable for whoever has to find the server.
    EXPECT_EQ(B::RedactPostgresUrl("host=db password=pw user=u"), "host=db password=*** user=u");
    EXPECT_EQ(B::RedactPostgresUrl("postgresql://u@db/x?password=pw&sslmode=require"),
              "postgresql://u@db/x?password=***&sslmode=require");
}

TEST(PostgresStore, CallsRecoverOnceTheServerIsBackAfterItsConnectionsWereCut) {
    PostgresTestDatabase db;
    if (!db.Available())
        GTEST_SKIP() << kNoPostgres;
    auto store = OpenSeeded(db);
    ASSERT_NE(store, nullptr);
    // Makes sure that the pool has a working connection before it is cut.
    ASSERT_TRUE(store->FindTitle("t").Value());
    // What a restart of the server does to the connections the pool holds.
    db.Scalar(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
        "current_database() AND pid <> pg_backend_pid()");
    // The pooled connection is dead by now, and the caller must not notice: the store has to
    // connect again and repeat the call.
    auto titles = store->ListTitles();
    ASSERT_TRUE(titles.Ok()) << titles.Error().Message;
    EXPECT_EQ(titles.Value().size(), 1u);
    // Shows that the call really met a cut connection and did not succeed on a fresh one.
    EXPECT_GE(store->GetStats().Retries, 1u);
}

}  // namespace
