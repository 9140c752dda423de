/*
 * Checks the service's rules for accounts, tickets, user data, money, statistics, receipts, events
 * and rate limits through its public calls. The usual setting is a fixture whose two titles start
 * an account with 350 C0 and 20 C1; tests that need other limits build a service of their own
 * around a store. Money tests compare two views that must agree, the balance the service answers
 * and the sum of the player's ledger rows. After refused calls, the state is often read again,
 * because a refusal must change nothing.
 */
#include "protocol/backend/MessagesJson.h"
#include "services/backend/BackendService.h"

#include <gtest/gtest.h>

#include "BackendTestSupport.h"
#include "services/backend/BackendSeed.h"

using namespace BackendTest;
using P::ErrorCode;

namespace {

// Adds up the changes of one currency. Opening deposits are ledger rows too, so the sum equals the
// balance and not just the change since login. At most 100000 rows are asked for, which bounds the
// history a test can sum.
std::int64_t LedgerSum(B::Store& store, std::int64_t playerId, const std::string& code) {
    std::int64_t sum = 0;
    for (const auto& entry : store.Ledger(playerId, 100000).Value())
        if (entry.Code == code)
            sum += entry.Delta;
    return sum;
}

// Asks the service, not the store, so the login's ticket must still be valid at the fixture's
// present time and belong to the given title. A currency the inventory lacks makes at() throw.
std::int64_t Balance(ServiceFixture& f, const P::LoginResponse& login, const std::string& code,
                     const std::string& title = "title-a") {
    auto inventory =
        f.Service->GetUserInventory(f.Authed<P::GetUserInventoryRequest>(login, title));
    return inventory.Value().VirtualCurrency.at(code);
}

}  // namespace

TEST(BackendService, LoginCreatesOnceAndFindsTheSameAccountAgain) {
    ServiceFixture f;
    // The last field allows an account to be created. Without it an unknown id is answered with
    // AccountNotFound, as checked below, while a known one logs in either way.
    auto first = f.Service->Login({"title-a", "guest-0001", true}, f.Address);
    ASSERT_TRUE(first.Ok()) << first.Error().Message;
    EXPECT_TRUE(first.Value().NewlyCreated);
    EXPECT_EQ(first.Value().SessionTicket.size(), 64u);
    auto second = f.Service->Login({"title-a", "guest-0001", false}, f.Address);
    ASSERT_TRUE(second.Ok());
    EXPECT_FALSE(second.Value().NewlyCreated);
    EXPECT_EQ(second.Value().PlayerId, first.Value().PlayerId);
    EXPECT_NE(second.Value().SessionTicket, first.Value().SessionTicket);
    // The same identifier in another title is another account.
    auto other = f.Service->Login({"title-b", "guest-0001", true}, f.Address);
    EXPECT_NE(other.Value().PlayerId, first.Value().PlayerId);

    auto missing = f.Service->Login({"title-a", "nobody-here", false}, f.Address);
    EXPECT_EQ(missing.Error().Code, ErrorCode::AccountNotFound);
    auto unknownTitle = f.Service->Login({"no-such-title", "guest-0001", true}, f.Address);
    EXPECT_EQ(unknownTitle.Error().Code, ErrorCode::UnknownTitle);
}

TEST(BackendService, CustomIdLengthAndControlCharacters) {
    ServiceFixture f;
    // Ids of 6 to 128 characters pass, so 5 and 129 are the nearest refused lengths. Control
    // characters are refused in the middle and at the end, DEL and the two-byte C1 range included,
    // while SQL text passes like any other.
    struct Case {
        std::string Id;
        bool Ok;
    } cases[] = {
        {"abcde", false},
        {"abcdef", true},
        {std::string(128, 'x'), true},
        {std::string(129, 'x'), false},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", true},  // six characters, twelve bytes
        {"abc\tdef", false},
        {"abcdef\x7F", false},
        {"abcdef\xC2\x85", false},  // C1 control
        {"ab'; DROP TABLE players; --", true},
    };
    for (const auto& c : cases) {
        auto login = f.Service->Login({"title-a", c.Id, true}, f.Address);
        EXPECT_EQ(login.Ok(), c.Ok) << c.Id;
        if (!c.Ok) {
            EXPECT_EQ(login.Error().Code, ErrorCode::InvalidCustomId) << c.Id;
        }
    }
}

TEST(BackendService, RefusesMissingUnknownExpiredAndForeignTickets) {
    ServiceFixture f;
    auto login = f.Login("guest-0001");
    auto request = f.Authed<P::GetUserInventoryRequest>(login);
    EXPECT_TRUE(f.Service->GetUserInventory(request).Ok());

    // An unknown title is reported even when the ticket is genuine, and a ticket of the right
    // length, 64 characters, is no better than a short one when nobody was given it.
    struct Case {
        std::string Title;
        std::string Ticket;
        ErrorCode Code;
    } cases[] = {
        {"title-a", "", ErrorCode::MissingTicket},
        {"title-a", "not-a-ticket", ErrorCode::InvalidTicket},
        {"title-a", std::string(64, 'a'), ErrorCode::InvalidTicket},
        {"title-b", login.SessionTicket, ErrorCode::TicketOfOtherTitle},
        {"title-x", login.SessionTicket, ErrorCode::UnknownTitle},
    };
    for (const auto& c : cases) {
        P::GetUserInventoryRequest bad;
        bad.TitleId = c.Title;
        bad.SessionTicket = c.Ticket;
        auto answer = f.Service->GetUserInventory(bad);
        ASSERT_FALSE(answer.Ok()) << c.Ticket;
        EXPECT_EQ(answer.Error().Code, c.Code) << c.Ticket;
    }
    // 24 * 60 * 60 * 1000 ms make one day. An outdated ticket has an error of its own, so a client
    // can tell it from one that was never issued.
    f.Now += 86'400'000;  // the ticket lifetime
    EXPECT_EQ(f.Service->GetUserInventory(request).Error().Code, ErrorCode::ExpiredTicket);
}

TEST(BackendService, NewAccountsGetInitialDepositsWithLedgerRows) {
    ServiceFixture f;
    auto login = f.Login("guest-0001");
    auto inventory = f.Service->GetUserInventory(f.Authed<P::GetUserInventoryRequest>(login));
    ASSERT_TRUE(inventory.Ok());
    EXPECT_EQ(inventory.Value().VirtualCurrency,
              (std::map<std::string, std::int64_t>{{"C0", 350}, {"C1", 20}}));
    const auto id = std::stoll(login.PlayerId);
    EXPECT_EQ(LedgerSum(*f.Store, id, "C0"), 350);
    EXPECT_EQ(LedgerSum(*f.Store, id, "C1"), 20);
}

TEST(BackendService, UserDataUpdatesOnlyGivenKeysAndStoresTextAsItIs) {
    ServiceFixture f;
    auto login = f.Login("guest-0001");
    const std::string tricky =
        R"({"Nick":"O'Brien \"the\" '); DELETE FROM user_data; --","x":"\u00e9"})";
    auto update = f.Authed<P::UpdateUserDataRequest>(login);
    update.Data = {{"base_player_gamestate", tricky}, {"other", "1"}};
    ASSERT_TRUE(f.Service->UpdateUserData(update).Ok());
    // Names only one key. The gamestate must survive, so an update merges into the stored data
    // instead of replacing it.
    update.Data = {{"other", "2"}};
    ASSERT_TRUE(f.Service->UpdateUserData(update).Ok());

    auto read = f.Authed<P::GetUserDataRequest>(login);
    read.Keys = {"base_player_gamestate", "other", "absent"};
    auto data = f.Service->GetUserData(read);
    ASSERT_TRUE(data.Ok());
    EXPECT_EQ(data.Value().Data.at("base_player_gamestate"), tricky);
    EXPECT_EQ(data.Value().Data.at("other"), "2");
    EXPECT_FALSE(data.Value().Data.count("absent"));
}

TEST(BackendService, UserDataLimitsRefuseAndKeepWhatWasThere) {
    ServiceFixture f;  // value limit 1000 bytes, account limit 2500 bytes, 8 keys
    auto login = f.Login("guest-0001");
    auto update = f.Authed<P::UpdateUserDataRequest>(login);
    // Two values of 900 bytes fit, each under 1000 and together under 2500. A third 900 makes 2700
    // and is refused for the total, while 1001 bytes fail on their own.
    update.Data = {{"a", std::string(900, 'a')}, {"b", std::string(900, 'b')}};
    ASSERT_TRUE(f.Service->UpdateUserData(update).Ok());

    struct Case {
        std::map<std::string, std::string> Data;
        ErrorCode Code;
    } cases[] = {
        {{{"c", std::string(1001, 'c')}}, ErrorCode::UserDataTooLarge},  // one value
        {{{"c", std::string(900, 'c')}}, ErrorCode::UserDataTooLarge},   // the account's total
        {{{"", "x"}}, ErrorCode::InvalidKey},
        {{{std::string(129, 'k'), "x"}}, ErrorCode::InvalidKey},
    };
    for (const auto& c : cases) {
        update.Data = c.Data;
        auto answer = f.Service->UpdateUserData(update);
        ASSERT_FALSE(answer.Ok());
        EXPECT_EQ(answer.Error().Code, c.Code) << answer.Error().Message;
    }
    // A request without keys answers with all stored data, so a size of 2 shows that no refused
    // key slipped in.
    auto read = f.Authed<P::GetUserDataRequest>(login);
    auto data = f.Service->GetUserData(read).Value().Data;
    EXPECT_EQ(data.size(), 2u);
    EXPECT_EQ(data.at("a"), std::string(900, 'a'));
}

TEST(BackendService, SubtractAnswersNewBalanceAndNeverGoesNegative) {
    ServiceFixture f;
    auto login = f.Login("guest-0001");
    auto subtract = f.Authed<P::SubtractCurrencyRequest>(login);
    subtract.VirtualCurrency = "C0";
    subtract.Amount = 100;
    auto paid = f.Service->SubtractCurrency(subtract);
    ASSERT_TRUE(paid.Ok());
    EXPECT_EQ(paid.Value().Balance, 250);

    // After 350 - 100, 251 is one more than the balance left. A negative amount is refused because
    // subtracting it would add money, and one above the largest balance is reported as a bad
    // amount, not as missing funds. RM appears as a price in the purchase test but is no currency
    // that can be debited.
    struct Case {
        std::string Code;
        std::int64_t Amount;
        ErrorCode Error;
    } cases[] = {
        {"C0", 251, ErrorCode::InsufficientFunds},
        {"C0", -5, ErrorCode::InvalidAmount},
        {"C0", B::kMaxBalance + 1, ErrorCode::InvalidAmount},
        {"C9", 1, ErrorCode::UnknownCurrency},
        {"RM", 1, ErrorCode::UnknownCurrency},
    };
    for (const auto& c : cases) {
        subtract.VirtualCurrency = c.Code;
        subtract.Amount = c.Amount;
        auto answer = f.Service->SubtractCurrency(subtract);
        ASSERT_FALSE(answer.Ok());
        EXPECT_EQ(answer.Error().Code, c.Error) << c.Code << " " << c.Amount;
    }
    subtract.VirtualCurrency = "C0";
    subtract.Amount = 251;
    EXPECT_EQ(f.Service->SubtractCurrency(subtract).Error().Message,
              "insufficient funds: C0 balance 250, asked 251");
    EXPECT_EQ(Balance(f, login, "C0"), 250);
    EXPECT_EQ(LedgerSum(*f.Store, std::stoll(login.PlayerId), "C0"), 250);
    subtract.Amount = 250;
    EXPECT_EQ(f.Service->SubtractCurrency(subtract).Value().Balance, 0);
}

TEST(BackendService, AddFromClientOnlyWhereTheTitleAllowsIt) {
    ServiceFixture f;
    auto a = f.Login("guest-0001", "title-a");
    auto add = f.Authed<P::AddCurrencyRequest>(a, "title-a");
    add.VirtualCurrency = "C1";
    add.Amount = 5;
    EXPECT_EQ(f.Service->AddCurrency(add).Error().Code, ErrorCode::AddCurrencyDisabled);
    EXPECT_EQ(Balance(f, a, "C1"), 20);

    auto b = f.Login("guest-0001", "title-b");
    auto addB = f.Authed<P::AddCurrencyRequest>(b, "title-b");
    addB.VirtualCurrency = "C1";
    addB.Amount = 5;
    EXPECT_EQ(f.Service->AddCurrency(addB).Value().Balance, 25);
    // The largest balance is still a valid amount, unlike kMaxBalance + 1 in the subtract test. It
    // fails because adding it to 25 would pass the limit.
    addB.Amount = B::kMaxBalance;
    EXPECT_EQ(f.Service->AddCurrency(addB).Error().Code, ErrorCode::BalanceLimit);
}

TEST(BackendService, TitleDataAndCatalogueInStableOrder) {
    ServiceFixture f;
    auto login = f.Login("guest-0001");
    auto titleData = f.Authed<P::GetTitleDataRequest>(login);
    titleData.Keys = {"dataholder1.0", "dataholder9.9"};
    auto data = f.Service->GetTitleData(titleData);
    ASSERT_TRUE(data.Ok());
    EXPECT_EQ(data.Value().Data,
              (std::map<std::string, std::string>{{"dataholder1.0", R"({"_list":[]})"}}));

    auto catalog = f.Authed<P::GetCatalogItemsRequest>(login);
    catalog.CatalogVersion = "v1";
    auto items = f.Service->GetCatalogItems(catalog);
    ASSERT_TRUE(items.Ok());
    EXPECT_EQ(items.Value().Items, B::TitleSeed(MakeSeed("x")).Catalogs["v1"]);
    catalog.CatalogVersion = "v2";
    EXPECT_EQ(f.Service->GetCatalogItems(catalog).Error().Code, ErrorCode::CatalogNotFound);
}

TEST(BackendService, PurchaseChecksTheCatalogueAndDebitsAndGrantsTogether) {
    ServiceFixture f;
    auto login = f.Login("guest-0001");
    auto buy = f.Authed<P::PurchaseItemRequest>(login);
    buy.CatalogVersion = "v1";
    // The client sends the price it believes in, and the service compares currency and amount with
    // the catalogue. One unit less is refused, and so is the right number in the wrong currency.
    // coins_pack_2 at RM 199 is refused here, while the receipt test grants that item.
    struct Case {
        std::string Item, Currency;
        std::int64_t Price;
        ErrorCode Error;
    } refused[] = {
        {"gold_pack_0", "C0", 99, ErrorCode::PriceMismatch},
        {"gold_pack_0", "C1", 100, ErrorCode::PriceMismatch},
        {"coins_pack_2", "RM", 199, ErrorCode::PriceMismatch},
        {"nope", "C0", 1, ErrorCode::ItemNotFound},
    };
    for (const auto& c : refused) {
        buy.ItemId = c.Item;
        buy.VirtualCurrency = c.Currency;
        buy.Price = c.Price;
        EXPECT_EQ(f.Service->PurchaseItem(buy).Error().Code, c.Error) << c.Item;
    }
    buy.ItemId = "gold_pack_0";
    buy.VirtualCurrency = "C0";
    buy.Price = 100;
    auto bought = f.Service->PurchaseItem(buy);
    ASSERT_TRUE(bought.Ok()) << bought.Error().Message;
    // The pack costs 100 C0 and grants 5 C1: 350 - 100 = 250 and 20 + 5 = 25.
    EXPECT_EQ(bought.Value().Balances,
              (std::map<std::string, std::int64_t>{{"C0", 250}, {"C1", 25}}));
    // 20 gold buys two coin packs; the third is refused and changes nothing.
    buy.ItemId = "coins_pack_0";
    buy.VirtualCurrency = "C1";
    buy.Price = 10;
    ASSERT_TRUE(f.Service->PurchaseItem(buy).Ok());
    ASSERT_TRUE(f.Service->PurchaseItem(buy).Ok());
    EXPECT_EQ(f.Service->PurchaseItem(buy).Error().Code, ErrorCode::InsufficientFunds);
    // Each coin pack turns 10 C1 into 1000 C0. Two take C1 from 25 to 15 to 5, too little for a
    // third, and lift C0 from 250 to 2250.
    EXPECT_EQ(Balance(f, login, "C0"), 2250);
    EXPECT_EQ(Balance(f, login, "C1"), 5);
    EXPECT_EQ(LedgerSum(*f.Store, std::stoll(login.PlayerId), "C0"), 2250);
    EXPECT_EQ(LedgerSum(*f.Store, std::stoll(login.PlayerId), "C1"), 5);
}

TEST(BackendService, StatisticsAggregateAndGuard) {
    ServiceFixture f;
    auto login = f.Login("guest-0001");
    auto update = f.Authed<P::UpdateStatisticsRequest>(login);
    auto send = [&](std::vector<P::StatisticValue> values) {
        update.Statistics = std::move(values);
        return f.Service->UpdateStatistics(update);
    };
    // daily_end_race adds up, and a single step may be neither above 1 nor negative: 1 + 1 = 2,
    // then 2 and -1 are refused.
    EXPECT_EQ(send({{"daily_end_race", 1}}).Value().Statistics[0].Value, 1);
    EXPECT_EQ(send({{"daily_end_race", 1}}).Value().Statistics[0].Value, 2);
    EXPECT_EQ(send({{"daily_end_race", 2}}).Error().Code, ErrorCode::StatisticChangeTooLarge);
    EXPECT_EQ(send({{"daily_end_race", -1}}).Error().Code, ErrorCode::StatisticChangeTooLarge);
    // best_lap keeps the maximum, so a later 30 is accepted but the answer stays 40.
    EXPECT_EQ(send({{"best_lap", 40}}).Value().Statistics[0].Value, 40);
    EXPECT_EQ(send({{"best_lap", 30}}).Value().Statistics[0].Value, 40);
    // last_rank keeps the newest value, even a lower one, but takes a change only after an
    // interval; 1000 ms later the 2 is stored.
    EXPECT_EQ(send({{"last_rank", 3}}).Value().Statistics[0].Value, 3);
    EXPECT_EQ(send({{"last_rank", 2}}).Error().Code, ErrorCode::StatisticUpdateTooSoon);
    f.Now += 1000;
    EXPECT_EQ(send({{"last_rank", 2}}).Value().Statistics[0].Value, 2);
    EXPECT_EQ(send({{"no_such", 1}}).Error().Code, ErrorCode::UnknownStatistic);
    EXPECT_EQ(send({{"daily_end_race", 1}, {"daily_end_race", 1}}).Error().Code,
              ErrorCode::InvalidRequest);
    // All or nothing: the second entry, refused inside the transaction, undoes the first.
    EXPECT_EQ(send({{"daily_end_race", 1}, {"last_rank", 9}}).Error().Code,
              ErrorCode::StatisticUpdateTooSoon);
    // Read from the store, since the failed call has no values to show. daily_end_race would be 3
    // if the first entry had been kept.
    auto stored = f.Store->Statistics(std::stoll(login.PlayerId)).Value();
    EXPECT_EQ(stored.at("daily_end_race").Value, 2);
    EXPECT_EQ(stored.at("last_rank").Value, 2);
}

TEST(BackendService, ReceiptsGrantOncePerOrderAndOnlyWhenSigned) {
    ServiceFixture f;
    auto alice = f.Login("guest-alice");
    auto bob = f.Login("guest-bob");
    const std::string key = DevPrivateKey();
    // The signature covers these exact bytes. The same string must be signed and sent, and one
    // added space makes the signature wrong, as a row below shows.
    const std::string data = PurchaseData("GPA.1", "coins_pack_2");
    // Says nothing about the state of the purchase. That is refused as not completed instead of
    // being taken for a finished sale.
    const std::string NoState = R"({"orderId":"GPA.7","productId":"coins_pack_2"})";

    auto validate = f.Authed<P::ValidateReceiptRequest>(alice);
    validate.CatalogVersion = "no-such-version";  // the title's own catalogue decides
    validate.PurchaseData = data;
    validate.Signature = Sign(key, data);
    auto first = f.Service->ValidateReceipt(validate);
    ASSERT_TRUE(first.Ok()) << first.Error().Message;
    EXPECT_EQ(first.Value().OrderId, "GPA.1");
    EXPECT_EQ(first.Value().Balances.at("C0"), 12350);

    // A client may send a receipt again when the first answer was lost. The same player gets the
    // same answer, compared here as JSON text, and the pack's 12000 is not granted twice: the
    // balance stays at 350 + 12000 = 12350.
    auto replay = f.Service->ValidateReceipt(validate);
    ASSERT_TRUE(replay.Ok());
    EXPECT_EQ(P::ToJson(replay.Value()), P::ToJson(first.Value()));
    EXPECT_EQ(Balance(f, alice, "C0"), 12350);

    // The signature is genuine, but the order was already granted to alice, so a copied receipt
    // earns bob nothing.
    auto stolen = f.Authed<P::ValidateReceiptRequest>(bob);
    stolen.PurchaseData = data;
    stolen.Signature = validate.Signature;
    EXPECT_EQ(f.Service->ValidateReceipt(stolen).Error().Code, ErrorCode::ReceiptOfOtherPlayer);
    EXPECT_EQ(Balance(f, bob, "C0"), 350);

    // Where a row signs its own data, the signature check passes and the refusal must come from
    // the contents: a product no receipt can grant, an uncompleted purchase, text that is not
    // JSON, a malformed order id. The other rows pair their data with a signature made for
    // different data or with text that is no signature.
    struct Case {
        std::string Data, Signature;
        ErrorCode Code;
    } refused[] = {
        {PurchaseData("GPA.2", "coins_pack_2"), validate.Signature, ErrorCode::InvalidSignature},
        {data + " ", validate.Signature, ErrorCode::InvalidSignature},
        {PurchaseData("GPA.3", "coins_pack_2"), "%%%", ErrorCode::InvalidSignature},
        {PurchaseData("GPA.4", "unknown_pack"), Sign(key, PurchaseData("GPA.4", "unknown_pack")),
         ErrorCode::ReceiptProductUnknown},
        {PurchaseData("GPA.5", "coins_pack_2", 1),
         Sign(key, PurchaseData("GPA.5", "coins_pack_2", 1)), ErrorCode::PurchaseNotCompleted},
        {"not json", Sign(key, "not json"), ErrorCode::InvalidReceipt},
        // Sold for gold, not real money: no receipt grants it.
        {PurchaseData("GPA.6", "coins_pack_0"), Sign(key, PurchaseData("GPA.6", "coins_pack_0")),
         ErrorCode::ReceiptProductUnknown},
        // A near-copy of a used order id is no order of the store's.
        {PurchaseData("GPA.1 ", "coins_pack_2"), Sign(key, PurchaseData("GPA.1 ", "coins_pack_2")),
         ErrorCode::InvalidReceipt},
        {NoState, Sign(key, NoState), ErrorCode::PurchaseNotCompleted},
    };
    for (const auto& c : refused) {
        stolen.PurchaseData = c.Data;
        stolen.Signature = c.Signature;
        auto answer = f.Service->ValidateReceipt(stolen);
        ASSERT_FALSE(answer.Ok()) << c.Data;
        EXPECT_EQ(answer.Error().Code, c.Code) << c.Data << ": " << answer.Error().Message;
    }
    EXPECT_EQ(Balance(f, bob, "C0"), 350);
    EXPECT_EQ(LedgerSum(*f.Store, std::stoll(alice.PlayerId), "C0"), 12350);
}

TEST(BackendService, AnOrderIsHonouredOncePerStoreAcrossTitlesAndTheDevelopmentKeyOnlyWhenAllowed) {
    ServiceFixture f;  // both titles hold the same (development) key: one store
    auto a = f.Login("guest-alice", "title-a");
    auto b = f.Login("guest-alice", "title-b");
    const std::string data = PurchaseData("GPA.9", "coins_pack_2");
    auto onA = f.Authed<P::ValidateReceiptRequest>(a, "title-a");
    onA.PurchaseData = data;
    onA.Signature = Sign(DevPrivateKey(), data);
    ASSERT_TRUE(f.Service->ValidateReceipt(onA).Ok());
    auto onB = f.Authed<P::ValidateReceiptRequest>(b, "title-b");
    onB.PurchaseData = data;
    onB.Signature = onA.Signature;
    // Used orders are remembered per store and not per title. The second title sees the order as
    // another player's, since the same custom id is a different account there.
    EXPECT_EQ(f.Service->ValidateReceipt(onB).Error().Code, ErrorCode::ReceiptOfOtherPlayer);
    EXPECT_EQ(Balance(f, b, "C0", "title-b"), 350);

    // A server not told to accept the development key refuses receipts under it.
    B::BackendService strict(f.Store, {[&f] { return f.Now.load(); }});
    auto other = PurchaseData("GPA.10", "coins_pack_2");
    onA.PurchaseData = other;
    onA.Signature = Sign(DevPrivateKey(), other);
    auto refused = strict.ValidateReceipt(onA);
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error().Code, ErrorCode::StoreNotConfigured);
    EXPECT_NE(refused.Error().Message.find("development store key"), std::string::npos);
}

TEST(BackendService, EventsAreStoredInBatchesWithALimit) {
    ServiceFixture f;
    auto login = f.Login("guest-0001");
    auto write = f.Authed<P::WriteEventsRequest>(login);
    write.Events = {{"PlayButtonController.OnClick", 1, {{"level", 3}}},
                    {"ProcessPurchase", 2, {}}};
    EXPECT_EQ(f.Service->WriteEvents(write).Value().Accepted, 2);
    EXPECT_EQ(f.Store->CountEvents("title-a").Value(), 2);
    // One event over the batch limit refuses the whole batch: the count stays 2 and no part is
    // stored.
    write.Events.assign(P::kMaxEventsPerBatch + 1, {"e", 0, {}});
    EXPECT_EQ(f.Service->WriteEvents(write).Error().Code, ErrorCode::TooManyEvents);
    EXPECT_EQ(f.Store->CountEvents("title-a").Value(), 2);
}

TEST(BackendService, TheShippedRaceStatisticRefusesNegativeStepsAndWinsFasterThanACarDrives) {
    TempDir dir;
    std::shared_ptr<B::SqliteStore> store = OpenStore(dir.Path / "seeded.db");
    // Seeds from the asset files in the source tree, found through a path macro, so changing the
    // race statistic's limits there can fail this test.
    ASSERT_TRUE(
        B::BackendSeed::Apply(*store, std::string(BUMPER_SOURCE_DIR) + "/assets/backend", 1).Ok());
    std::int64_t now = 1'700'000'000'000;
    B::BackendServiceOptions options;
    options.NowMs = [&now] { return now; };
    B::BackendService service(store, options);
    auto login = service.Login({"bumper-rally", "guest-racer", true}, "127.0.0.1").Value();
    P::UpdateStatisticsRequest update;
    update.TitleId = "bumper-rally";
    update.SessionTicket = login.SessionTicket;
    const auto win = [&](std::int64_t value) {
        update.Statistics = {{"daily_end_race", value}};
        return service.UpdateStatistics(update);
    };
    ASSERT_TRUE(win(1).Ok());
    EXPECT_EQ(win(1).Error().Code, ErrorCode::StatisticUpdateTooSoon);  // a flood of "+1"
    // The interval is 1000 ms from the last accepted win. 999 ms is still too soon, and the
    // refused tries do not start the wait again, or the win at 1000 would fail.
    now += 999;
    EXPECT_EQ(win(1).Error().Code, ErrorCode::StatisticUpdateTooSoon);
    now += 1;
    EXPECT_EQ(win(-1).Error().Code, ErrorCode::StatisticChangeTooLarge);
    EXPECT_EQ(win(1).Value().Statistics[0].Value, 2);
}

TEST(BackendService, EventsHaveASizeCapAPerPlayerQuotaAndGiveWayToMoneyOnALowDisk) {
    TempDir dir;
    std::int64_t freeBytes = 1LL << 40;
    B::SqliteStoreOptions storeOptions;
    storeOptions.Path = (dir.Path / "backend.db").string();
    storeOptions.FreeBytes = [&freeBytes] { return freeBytes; };
    std::shared_ptr<B::SqliteStore> store = B::SqliteStore::Open(storeOptions).Value();
    ASSERT_TRUE(store->Seed(MakeSeed("title-a"), 1).Ok());
    std::int64_t now = 1'700'000'000'000;
    B::BackendServiceOptions options;
    options.NowMs = [&now] { return now; };
    options.MaxEventBytes = 1000;
    options.EventsPerPlayer = {86'400'000, 5, 0};
    B::BackendService service(store, options);
    auto login = service.Login({"title-a", "guest-events", true}, "127.0.0.1").Value();
    P::WriteEventsRequest write;
    write.TitleId = "title-a";
    write.SessionTicket = login.SessionTicket;

    std::string subtractTicket;
    write.Events = {{"big", 1, {{"text", std::string(1000, 'x')}}}};
    EXPECT_EQ(service.WriteEvents(write).Error().Code, ErrorCode::EventTooLarge);
    write.Events.assign(3, {"PlayButtonController.OnClick", 1, {}});
    ASSERT_TRUE(service.WriteEvents(write).Ok());
    auto over = service.WriteEvents(write);  // 6 of 5: none of the batch is stored
    ASSERT_FALSE(over.Ok());
    EXPECT_EQ(over.Error().Code, ErrorCode::EventQuotaExceeded);
    // The quota is 5 events in 86,400,000 ms. No time has passed since the first batch, so the
    // wait is the full day, given in seconds.
    EXPECT_EQ(over.Error().RetryAfterSeconds, 86'400);
    EXPECT_EQ(store->CountEvents("title-a").Value(), 3);
    now += 86'400'000;  // a new day
    // Tickets last a day as well, as the expiry test shows, so the player logs in again.
    write.SessionTicket =
        service.Login({"title-a", "guest-events", true}, "127.0.0.1").Value().SessionTicket;
    subtractTicket = write.SessionTicket;
    ASSERT_TRUE(service.WriteEvents(write).Ok());

    // Near the disk's end analytics stop, and money and saves are still written.
    freeBytes = storeOptions.EventDiskReserveBytes - 1;
    EXPECT_EQ(service.WriteEvents(write).Error().Code, ErrorCode::StorageLow);
    P::SubtractCurrencyRequest subtract;
    subtract.TitleId = "title-a";
    subtract.SessionTicket = subtractTicket;
    subtract.VirtualCurrency = "C0";
    subtract.Amount = 50;
    EXPECT_EQ(service.SubtractCurrency(subtract).Value().Balance, 300);
    // Two accepted batches of 3; the batch that exceeded the quota and the one on the low disk
    // added nothing.
    EXPECT_EQ(store->CountEvents("title-a").Value(), 6);
}

TEST(BackendService, LoginsAndNewAccountsAreRateLimitedPerAddress) {
    ServiceFixture f;
    // Two separate budgets apply per address, one for logins of every kind and one for new
    // accounts. With bursts of 5 and 2, the account budget runs out first.
    B::BackendServiceOptions options;
    options.NowMs = [&f] { return f.Now.load(); };
    options.LoginsPerMinute = 5;
    options.LoginBurst = 5;
    options.AccountsPerHour = 60;  // one a minute
    options.AccountBurst = 2;
    B::BackendService service(f.Store, options);
    const auto login = [&](const std::string& id, const std::string& from) {
        return service.Login({"title-a", id, true}, from);
    };
    ASSERT_TRUE(login("guest-a-0001", "10.0.0.1").Ok());
    ASSERT_TRUE(login("guest-b-0001", "10.0.0.1").Ok());
    auto third = login("guest-c-0001", "10.0.0.1");
    ASSERT_FALSE(third.Ok());
    EXPECT_EQ(third.Error().Code, ErrorCode::TooManyRequests);
    // 60 accounts an hour refill one every 3600 / 60 = 60 s, and the wait is told in seconds.
    EXPECT_EQ(third.Error().RetryAfterSeconds, 60);
    EXPECT_TRUE(login("guest-a-0001", "10.0.0.1").Ok());  // an existing account still logs in
    EXPECT_TRUE(login("guest-d-0001", "10.0.0.2").Ok());  // another address is not affected
    // IPv6 counts by /64: one subscriber's addresses share the budget.
    EXPECT_TRUE(login("guest-e-0001", "2001:db8::1").Ok());
    EXPECT_TRUE(login("guest-f-0001", "2001:db8::2").Ok());
    EXPECT_EQ(login("guest-g-0001", "2001:db8::3").Error().Code, ErrorCode::TooManyRequests);
    // The refused attempt for guest-c-0001 counts as well: a, b, c, a and this one make five.
    EXPECT_EQ(login("guest-a-0001", "10.0.0.1").Ok(), true);  // the fifth login
    auto sixth = login("guest-a-0001", "10.0.0.1");
    ASSERT_FALSE(sixth.Ok());
    EXPECT_EQ(sixth.Error().Code, ErrorCode::TooManyRequests);
    EXPECT_GT(sixth.Error().RetryAfterSeconds, 0);
    // A minute gives back one account and five logins, so guest-c-0001, refused at first, can now
    // be created.
    f.Now += 60'000;
    EXPECT_TRUE(login("guest-c-0001", "10.0.0.1").Ok());
}

TEST(BackendService, OperatorGrantWritesTheLedgerAndRespectsTheFloor) {
    ServiceFixture f;
    auto login = f.Login("guest-0001");
    const auto id = std::stoll(login.PlayerId);
    EXPECT_EQ(
        f.Service->OperatorGrant("title-a", id, "C1", 30, "support ticket 12").Value().at("C1"),
        50);
    // Operators may take money away, but 50 - 51 would be -1, and the floor of 0 holds for them
    // too.
    EXPECT_EQ(f.Service->OperatorGrant("title-a", id, "C1", -51, "oops").Error().Code,
              ErrorCode::InsufficientFunds);
    // The player exists, but in title-a. An id is looked up within the title given, so a wrong
    // title cannot touch the account.
    EXPECT_EQ(f.Service->OperatorGrant("title-b", id, "C1", 1, "").Error().Code,
              ErrorCode::AccountNotFound);
    // A limit of 1 returns the newest row. It is still the grant of 30 and not an opening deposit,
    // and the two refused calls after it left no row.
    auto ledger = f.Store->Ledger(id, 1).Value();
    ASSERT_EQ(ledger.size(), 1u);
    EXPECT_EQ(ledger[0].Reason, "operator");
    EXPECT_EQ(ledger[0].Reference, "support ticket 12");
    EXPECT_EQ(ledger[0].BalanceAfter, 50);
}
