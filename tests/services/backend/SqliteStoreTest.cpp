/*
 * Tests the SQLite store where its file, its schema versions or the seed files matter. A test
 * works in a temporary directory of its own and either opens a new database or has
 * OpenOlderDatabase build one at an earlier schema version from plain INSERT rows. The results are
 * then read back mostly through the store's own calls, and through a direct connection where the
 * migration table is concerned. Times are small numbers passed in by the test, so ages and
 * expiries do not depend on the clock.
 */
#include "protocol/backend/MessagesJson.h"
#include "services/backend/SqliteStore.h"

#include <gtest/gtest.h>

#include <thread>

#include "BackendTestSupport.h"
#include "services/backend/BackendSeed.h"
#include "services/backend/ReceiptVerifier.h"
#include "services/backend/SchemaMigrations.h"

using namespace BackendTest;

namespace {

// Makes a private copy of the seed directory, so that a test can overwrite or remove files without
// touching the source tree.
void CopySeed(const std::filesystem::path& to) {
    std::filesystem::copy(std::filesystem::path(BUMPER_SOURCE_DIR) / "assets/backend", to,
                          std::filesystem::copy_options::recursive);
}

}  // namespace

TEST(SqliteStore, AnEarlierDatabaseGetsStoreWideOrderIdsWithoutLosingARedeemedReceipt) {
    TempDir dir;
    // One order honoured on both titles of one store key, as an earlier release let happen.
    const std::string key = DevPublicKey();
    // The same draft serves as the stored result of both old rows and as the grant offered again
    // after the upgrade.
    const P::GrantResponse draft{"p", {}, {}, {}, "GPA.1"};
    const std::string result = P::ToJson(draft).dump();
    std::string rows =
        "INSERT INTO titles (title_id, store_public_key) VALUES ('title-a', '" + key +
        "'), ('title-b', '" + key +
        "');"
        "INSERT INTO players (player_id, title_id, custom_id, created_at, last_login_at) VALUES "
        "(1, 'title-a', 'guest-one', 1, 1), (2, 'title-b', 'guest-one', 1, 1);"
        "INSERT INTO receipts (title_id, order_id, player_id, product_id, result, created_at) "
        "VALUES ('title-a', 'GPA.1', 1, 'p', '" +
        result + "', 10), ('title-b', 'GPA.1', 2, 'p', '" + result + "', 20);";
    // At version 3 the receipts are written with a title and an order but no store id, and the
    // custom ids are still plain text.
    auto store = OpenOlderDatabase(dir.Path / "old.db", 3, rows.c_str());
    // The id is derived from the public key, so both titles share it, and their two GPA.1 rows now
    // compete for one order.
    const std::string storeId = B::ReceiptVerifier::StoreId(key);
    // The first redeemer keeps the order, on either title; nobody else gets it again.
    auto again = store->RedeemReceipt("title-b", storeId, 2, "p", draft, 30);
    // Player 1's row is the older (10 against 20), so player 2 is refused even on title-b, where
    // the old row was player 2's own.
    ASSERT_FALSE(again.Ok());
    EXPECT_EQ(again.Error().Code, P::ErrorCode::ReceiptOfOtherPlayer);
    EXPECT_TRUE(store->RedeemReceipt("title-a", storeId, 1, "p", draft, 30).Ok());
    // The old rows hold "guest-one" itself, so finding the player by the hash shows that the
    // upgrade rewrote the custom id.
    EXPECT_TRUE(store->FindPlayer("title-b", B::SessionTickets::CustomIdHash("guest-one"))
                    .Value()
                    .has_value());
}

TEST(SqliteStore, MigratesOnceAndRefusesANewerSchema) {
    TempDir dir;
    const auto path = dir.Path / "b.db";
    { auto store = OpenStore(path); }
    {
        B::SqliteConnection db(path.string(), false);
        EXPECT_EQ(B::SchemaMigrations::CurrentVersion(db), B::SchemaMigrations::LatestVersion());
        auto count = db.Prepare("SELECT COUNT(*) FROM schema_migrations");
        count.Step();
        // One row is kept for each applied version, so the count matches the latest version only
        // if none was skipped or recorded twice.
        EXPECT_EQ(count.Int(0), B::SchemaMigrations::LatestVersion());
    }
    { auto again = OpenStore(path); }  // nothing to apply, nothing breaks
    {
        B::SqliteConnection db(path.string(), false);
        // Version 999 poses as the mark of a later program. Opening must then fail, since this
        // program cannot know what such a schema looks like.
        db.Exec("INSERT INTO schema_migrations (version, applied_at) VALUES (999, 0)");
    }
    // Opened directly, because the test needs the failed outcome and its message.
    B::SqliteStoreOptions options;
    options.Path = path.string();
    auto newer = B::SqliteStore::Open(options);
    ASSERT_FALSE(newer.Ok());
    EXPECT_NE(newer.Error().Message.find("newer than this program"), std::string::npos);
}

TEST(SqliteStore, SeedFromAssetsIsIdempotent) {
    TempDir dir;
    CopySeed(dir.Path / "seed");
    // The title data file is replaced with a short known text, so that the stored value can be
    // compared exactly further down.
    std::filesystem::path seed = dir.Path / "seed";
    { std::ofstream(seed / "dataholder.json") << R"({"_type":"DataHolder","_list":[]})"; }
    auto store = OpenStore(dir.Path / "b.db");
    auto first = B::BackendSeed::Apply(*store, seed.string(), 100);
    ASSERT_TRUE(first.Ok()) << first.Errors[0];
    auto items = store->CatalogItems("bumper-rally", "shop1").Value();
    ASSERT_TRUE(items);
    auto second = B::BackendSeed::Apply(*store, seed.string(), 200);
    ASSERT_TRUE(second.Ok());
    // The list read before the second seeding is compared by content with a fresh read, so a
    // doubled, lost or reordered item would show.
    EXPECT_EQ(*store->CatalogItems("bumper-rally", "shop1").Value(), *items);

    std::vector<std::string> ids;
    for (const auto& item : *items) {
        ids.push_back(item.ItemId);
        EXPECT_EQ(item.Prices.size(), 1u) << item.ItemId;
        EXPECT_EQ(item.BundledCurrencies.size(), 1u) << item.ItemId;
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"coins_pack_0", "coins_pack_1", "coins_pack_2",
                                             "gold_pack_0", "gold_pack_1", "gold_pack_2"}));
    auto currencies = store->Currencies("bumper-rally").Value();
    ASSERT_EQ(currencies.size(), 2u);
    EXPECT_EQ(currencies[0].Code, "C0");
    EXPECT_EQ(currencies[1].Code, "C1");
    auto title = store->FindTitle("bumper-rally").Value();
    ASSERT_TRUE(title);
    EXPECT_FALSE(title->AllowClientAddCurrency);
    EXPECT_EQ(title->StorePublicKey, DevPublicKey());
    EXPECT_EQ(title->StorePublicKey.find("PRIVATE"), std::string::npos);
    EXPECT_EQ(store->TitleData("bumper-rally", {"dataholder1.0"}).Value().at("dataholder1.0"),
              R"({"_type":"DataHolder","_list":[]})");
    auto statistic = store->FindStatistic("bumper-rally", "daily_end_race").Value();
    ASSERT_TRUE(statistic);
    EXPECT_EQ(statistic->Mode, B::Aggregation::Sum);
    EXPECT_EQ(statistic->MaxChange, 1);
}

TEST(SqliteStore, MissingTitleDataFileFailsOnlyThatStep) {
    TempDir dir;
    CopySeed(dir.Path / "seed");
    std::filesystem::remove(dir.Path / "seed" / "dataholder.json");
    auto store = OpenStore(dir.Path / "b.db");
    auto report = B::BackendSeed::Apply(*store, (dir.Path / "seed").string(), 100);
    // Exactly one error, with the catalog present below: the title data step fails alone and does
    // not undo the others.
    ASSERT_EQ(report.Errors.size(), 1u);
    EXPECT_NE(report.Errors[0].find("dataholder.json"), std::string::npos);
    EXPECT_TRUE(store->CatalogItems("bumper-rally", "shop1").Value());
    // An empty list of keys asks for all title data, so the empty answer means that no key was
    // written.
    EXPECT_TRUE(store->TitleData("bumper-rally", {}).Value().empty());
}

// Unlike a missing title data file, a file with bad content stops the whole seeding, and the error
// must name both the file and the fault.
TEST(SqliteStore, ABadSeedFileIsRefusedByNameAndSeedsNothing) {
    struct Case {
        const char* File;
        std::string Text;
        const char* Says;
    };
    // Of the 100,001 opened arrays only one is closed, yet the expected message is about nesting:
    // the depth limit has to strike while the text is being read, before its broken end is
    // reached.
    const std::string deep = "{\"statistics\":[" + std::string(100000, '[') + "]}";
    const std::vector<Case> cases = {
        {"statistics.json", deep, "nesting deeper than"},
        {"currencies.json", "[1]", "not a JSON object"},
        {"catalog.json", R"({"catalogs":{}})", "\"catalogs\" must be an array"},
        {"titles.json", R"({"titles":[{"displayName":"x"}]})", "titleId"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        CopySeed(dir.Path / "seed");
        { std::ofstream(dir.Path / "seed" / c.File, std::ios::trunc) << c.Text; }
        auto store = OpenStore(dir.Path / "b.db");
        auto report = B::BackendSeed::Apply(*store, (dir.Path / "seed").string(), 100);
        ASSERT_EQ(report.Errors.size(), 1u) << c.File;
        EXPECT_NE(report.Errors[0].find(c.File), std::string::npos) << report.Errors[0];
        EXPECT_NE(report.Errors[0].find(c.Says), std::string::npos) << report.Errors[0];
        // In the first three cases titles.json is intact, so a missing title shows that a fault in
        // one file keeps the others from being written too.
        EXPECT_FALSE(store->FindTitle("bumper-rally").Value()) << c.File;
    }
}

TEST(SqliteStore, ConcurrentWritesAllCommitAndShareTransactions) {
    TempDir dir;
    auto store = OpenStore(dir.Path / "b.db");
    ASSERT_TRUE(store->Seed(MakeSeed("t"), 1));
    // The deposit far exceeds the 16 * 20 * 3 = 960 taken below, so no debit can fail for lack of
    // funds.
    auto login = store->Login("t", "guest-0001", true, {{"C0", "", 100000}}, {"hash", 1, 100});
    ASSERT_TRUE(login);
    const auto id = login.Value().PlayerId;
    constexpr int kThreads = 16, kEach = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                auto changed = store->ChangeBalances(id, {{"C0", -3}}, {"subtract", "", 2});
                // Inside the lambda a failed ASSERT leaves only this thread's function; the totals
                // after the join then miss the debits it did not make.
                ASSERT_TRUE(changed) << changed.Error().Message;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(store->Balances(id).Value().at("C0"), 100000 - 3 * kThreads * kEach);
    const auto stats = store->WriterStats();
    // A lower bound, which leaves room for writes other than the 320 debits.
    EXPECT_GE(stats.Works, static_cast<std::uint64_t>(kThreads * kEach));
    // Writes that wait together may share one commit. Equality is accepted, because timing decides
    // whether any of them do.
    EXPECT_LE(stats.Transactions, stats.Works);
    // The extra row is the initial deposit.
    EXPECT_EQ(store->Ledger(id, 100000).Value().size(),
              static_cast<std::size_t>(kThreads * kEach + 1));
}

TEST(SqliteStore, TheLedgerListsAPlayersEntriesNewestFirstAlsoThoseOfAnEarlierSchema) {
    TempDir dir;
    // Two players' entries, interleaved, as a release with the index by player left them.
    auto opened = OpenOlderDatabase(
        dir.Path / "b.db", 2,
        "INSERT INTO titles (title_id) VALUES ('t');"
        "INSERT INTO players (player_id, title_id, custom_id, created_at, last_login_at) "
        "VALUES (1, 't', 'guest-0001', 1, 1), (2, 't', 'guest-0002', 1, 1);"
        "INSERT INTO ledger (player_id, currency, delta, balance_after, reason, created_at) "
        "VALUES (1, 'C0', 100, 100, 'initial', 1), (2, 'C0', 100, 100, 'initial', 1),"
        "       (1, 'C1', 5, 5, 'initial', 1), (1, 'C0', -30, 70, 'subtract', 2);"
        "INSERT INTO balances (player_id, currency, amount) "
        "VALUES (1, 'C0', 70), (1, 'C1', 5), (2, 'C0', 100);");
    auto& store = *opened;
    // C1 goes from 5 to 3 and C0 from 70 to 77. The rows are written in the order given, so C0
    // comes first when the newest is listed first.
    ASSERT_TRUE(store.ChangeBalances(1, {{"C1", -2}, {"C0", 7}}, {"buy", "", 3}).Ok());
    ASSERT_TRUE(store.ChangeBalances(2, {{"C0", -1}}, {"subtract", "", 3}).Ok());
    ASSERT_TRUE(store.ChangeBalances(1, {{"C0", 0}}, {"subtract", "", 4}).Ok());  // no row

    auto ledger = store.Ledger(1, 100);
    ASSERT_TRUE(ledger.Ok()) << ledger.Error().Message;
    std::vector<std::string> seen;
    for (const auto& e : ledger.Value()) {
        EXPECT_EQ(e.PlayerId, 1);
        seen.push_back(e.Code + " " + std::to_string(e.Delta) + " " +
                       std::to_string(e.BalanceAfter));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"C0 7 77", "C1 -2 3", "C0 -30 70", "C1 5 5",
                                              "C0 100 100"}));
    // Rows of one call share their time, so the order is checked by entry id, which must fall
    // strictly.
    for (std::size_t i = 1; i < ledger.Value().size(); ++i)
        EXPECT_GT(ledger.Value()[i - 1].EntryId, ledger.Value()[i].EntryId);
    EXPECT_EQ(store.Ledger(1, 2).Value().size(), 2u);
    EXPECT_EQ(store.Ledger(2, 100).Value().size(), 2u);
    EXPECT_TRUE(store.Ledger(3, 100).Value().empty());
}

TEST(SqliteStore, AnEarlierDatabaseKeepsItsSessionsAndItsCapEndsTheOldest) {
    TempDir dir;
    // The rows are inserted out of age order, so the cap cannot pass by following insertion order.
    // At version 6 the custom id is stored in its final form, so the login below finds it as
    // written, unlike in the version 3 test.
    auto opened = OpenOlderDatabase(
        dir.Path / "b.db", 6,
        "INSERT INTO titles (title_id) VALUES ('t');"
        "INSERT INTO players (player_id, title_id, custom_id, created_at, last_login_at) "
        "VALUES (1, 't', 'guest-0001', 1, 1);"
        "INSERT INTO sessions (ticket_hash, player_id, title_id, issued_at, expires_at) "
        "VALUES (CAST('h3' AS BLOB), 1, 't', 12, 1000), (CAST('h1' AS BLOB), 1, 't', 10, 1000),"
        "       (CAST('h2' AS BLOB), 1, 't', 11, 1000)");
    auto& store = *opened;
    // The cap of 2 counts the new session: of h1 (10), h2 (11), h3 (12) and h4 (20), the two
    // issued last stay.
    ASSERT_TRUE(store.Login("t", "guest-0001", false, {}, {"h4", 20, 1000, 2}).Ok());
    std::vector<std::string> kept;
    for (const char* hash : {"h1", "h2", "h3", "h4"})
        if (store.FindSession(hash).Value())
            kept.push_back(hash);
    EXPECT_EQ(kept, (std::vector<std::string>{"h3", "h4"}));
}
