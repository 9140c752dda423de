// Operator tool of the game backend: seeds, title data, players, leaderboards, grants. Works on the
// database (file or PostgreSQL) directly, also while servers are running on it.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "services/backend/BackendSeed.h"
#include "services/backend/BackendService.h"
#include "services/backend/ReceiptVerifier.h"
#include "services/backend/ServerLog.h"
#include "services/backend/SessionTickets.h"
#include "services/backend/StoreOpener.h"

using namespace Services::Backend;
using nlohmann::ordered_json;

namespace {

// BUMPER_ASSETS names the asset root, not the seed folder itself, so "/backend" is appended:
// /opt/game gives /opt/game/backend. When it is unset the path is relative to the working
// directory, so the result depends on where the tool is started.
std::string DefaultSeedFolder() {
    if (const char* assets = std::getenv("BUMPER_ASSETS"))
        return std::string(assets) + "/backend";
    return "assets/backend";
}

// Exits with code 1 on failure, so main gets an open store or does not go on. The braces fill the
// location by position: a change in the order of its members would change what 2 and 4 set here
// without an error.
std::shared_ptr<Store> OpenStore(const std::string& db) {
    auto store = OpenStoreAt({db, 2, 4});
    if (!store) {
        std::fprintf(stderr, "bumper-admin: %s\n", store.Error().Message.c_str());
        std::exit(1);
    }
    return std::move(store).Value();
}

// Unwraps a store or service result, or prints its error and exits with code 1, which lets the
// commands below read as straight lines. The outcome is taken by value so that its content can be
// moved out. std::exit does not unwind main, so destructors of main's locals do not run on this
// path.
template <typename T>
T Must(Outcome<T> outcome) {
    if (!outcome) {
        std::fprintf(stderr, "bumper-admin: %s\n", outcome.Error().Text().c_str());
        std::exit(1);
    }
    return std::move(outcome).Value();
}

// The false argument leaves non-ASCII text as it is instead of escaping it. The replace handler
// matters for stored text with broken UTF-8: dump would otherwise throw, and here the bad bytes
// come out as the replacement character.
void Print(const ordered_json& value) {
    std::cout << value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// Shared by "players list" and "players show", so both print the same fields in this order. The
// custom id is labelled a hash because records are looked up by SessionTickets::CustomIdHash; the
// printed value can't be passed back as --custom-id.
ordered_json PlayerJson(const PlayerRecord& p) {
    return {{"playerId", p.PlayerId},       {"titleId", p.TitleId},
            {"customIdHash", p.CustomId},   {"createdAt", p.CreatedAt},
            {"lastLoginAt", p.LastLoginAt}, {"displayName", p.DisplayName}};
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"bumper-admin: operator tool of the Bumper Rally game backend"};
    // Exactly one subcommand must be given. The chain of parsed() tests at the end of main relies
    // on this: one branch matches and returns the exit code.
    app.require_subcommand(1);
    // The subcommands bind their --db and --title to these same two variables. That works because
    // one command runs per process, and it gives them one common default title.
    std::string db;
    std::string title = "bumper-rally";

    auto* seed = app.add_subcommand(
        "seed", "Write the seed (titles, currencies, catalogue, statistics, title data)");
    // Worked out before parsing so that capture_default_str can show the real folder in the help
    // text; --from then overwrites it.
    std::string seedFolder = DefaultSeedFolder();
    seed->add_option("--db", db, "Database file, or postgresql://… URL")->required();
    seed->add_option("--from", seedFolder, "Seed folder")->capture_default_str();

    auto* titles = app.add_subcommand("titles", "List the configured titles");
    titles->add_option("--db", db, "Database file, or postgresql://… URL")->required();

    auto* titleData = app.add_subcommand("title-data", "Set or get a title data value");
    titleData->require_subcommand(1);
    // Bound by several commands: file is the input of "title-data set" and "store-key" but the
    // output of "title-data get", where staying empty means stdout.
    std::string key, file;
    auto* tdSet = titleData->add_subcommand("set", "Set KEY to the contents of FILE");
    auto* tdGet = titleData->add_subcommand("get", "Print KEY's value, or write it to FILE");
    for (auto* sub : {tdSet, tdGet}) {
        sub->add_option("--db", db, "Database file, or postgresql://… URL")->required();
        sub->add_option("--title", title, "Title id")->capture_default_str();
        sub->add_option("--key", key, "Title data key, e.g. dataholder1.0")->required();
    }
    // ExistingFile is checked while parsing, so a wrong path is reported before the database is
    // opened.
    tdSet->add_option("--file", file, "File holding the value")
        ->required()
        ->check(CLI::ExistingFile);
    tdGet->add_option("--out", file, "Write the value to this file instead of stdout");

    auto* storeKey = app.add_subcommand(
        "store-key", "Install the public key (PEM) that verifies a title's store receipts");
    bool allowDevKey = false;
    storeKey->add_option("--db", db, "Database file, or postgresql://… URL")->required();
    storeKey->add_option("--title", title, "Title id")->capture_default_str();
    storeKey->add_option("--file", file, "The store's RSA public key in PEM form")
        ->required()
        ->check(CLI::ExistingFile);
    storeKey->add_flag("--allow-development-key", allowDevKey,
                       "Accept the development key (it is still refused by a server started "
                       "without --dev-store-key)");

    auto* players = app.add_subcommand("players", "List or show players");
    players->require_subcommand(1);
    // For "list" the limit bounds the players printed; for "show" it bounds the ledger rows, since
    // that command prints a single player.
    std::size_t limit = 50, offset = 0;
    std::string customId;
    // Zero stands for "not given": resolvePlayer tests for it, so --player-id 0 counts as no id at
    // all.
    std::int64_t playerId = 0;
    auto* list = players->add_subcommand("list", "List the players of a title");
    auto* show =
        players->add_subcommand("show", "Show a player's data, balances, statistics and ledger");
    for (auto* sub : {list, show}) {
        sub->add_option("--db", db, "Database file, or postgresql://… URL")->required();
        sub->add_option("--title", title, "Title id")->capture_default_str();
        sub->add_option("--limit", limit, "Most rows")->capture_default_str();
    }
    list->add_option("--offset", offset, "Rows to skip")->capture_default_str();
    auto* showCustom = show->add_option("--custom-id", customId, "The player's custom id");
    auto* showId = show->add_option("--player-id", playerId, "The player's id");
    // Giving both ids is a parse error. Giving neither passes the parser and is caught later by
    // resolvePlayer, with exit code 2.
    showCustom->excludes(showId);
    auto* markBot = players->add_subcommand(
        "mark-bot", "Mark a player's account as a bot's, which keeps it off the leaderboards");
    // Without the flag the command sets the mark; with it the same store call clears the mark.
    bool unmark = false;
    markBot->add_option("--db", db, "Database file, or postgresql://… URL")->required();
    markBot->add_option("--title", title, "Title id")->capture_default_str();
    auto* markCustom = markBot->add_option("--custom-id", customId, "The bot's custom id");
    auto* markId = markBot->add_option("--player-id", playerId, "The bot's player id");
    markCustom->excludes(markId);
    markBot->add_flag("--unmark", unmark, "Take the mark off: the player counts again");

    auto* leaderboard =
        app.add_subcommand("leaderboard", "The best players of one statistic, as players see it");
    std::string statistic;
    // Kept apart from limit so that this command can have its own default of 10 instead of 50.
    std::size_t top = 10;
    leaderboard->add_option("--db", db, "Database file, or postgresql://… URL")->required();
    leaderboard->add_option("--title", title, "Title id")->capture_default_str();
    leaderboard->add_option("--statistic", statistic, "Statistic name, e.g. daily_end_race")
        ->required();
    leaderboard->add_option("--limit", top, "Most rows")->capture_default_str();

    auto* grant = app.add_subcommand(
        "grant", "Add (or with a negative amount take) currency, with a ledger row");
    std::string currency, note;
    // Signed, because taking currency is a grant of a negative amount. No range is checked here;
    // the value goes to OperatorGrant as typed.
    std::int64_t amount = 0;
    grant->add_option("--db", db, "Database file, or postgresql://… URL")->required();
    grant->add_option("--title", title, "Title id")->capture_default_str();
    auto* grantCustom = grant->add_option("--custom-id", customId, "The player's custom id");
    auto* grantId = grant->add_option("--player-id", playerId, "The player's id");
    grantCustom->excludes(grantId);
    grant->add_option("--currency", currency, "Currency code, e.g. C0")->required();
    grant->add_option("--amount", amount, "Amount to add; negative to take")->required();
    grant->add_option("--note", note, "Why, kept on the ledger row");

    // On a parse error, and also for --help, this macro returns from main with the parser's exit
    // code, so the store below is opened only for a complete command line.
    CLI11_PARSE(app, argc, argv);
    // The same setting as the server's --quiet, which logs errors only, so informational lines do
    // not mix with the command's output.
    ServerLog::SetVerbose(false);
    auto store = OpenStore(db);
    BackendService service(store);
    // Whole seconds, the unit that seeding and title data take here: 1700000000123 ms becomes
    // 1700000000.
    const std::int64_t now = service.NowMs() / 1000;

    // Turns --custom-id or --player-id into a record and ends the process when there is none, so
    // the commands using it need no check of their own. A custom id is hashed first, because the
    // store is searched by hash. It captures by reference and must run after parsing has filled
    // those variables.
    auto resolvePlayer = [&]() -> PlayerRecord {
        std::optional<PlayerRecord> player;
        if (!customId.empty()) {
            player = Must(store->FindPlayer(title, SessionTickets::CustomIdHash(customId)));
        } else if (playerId != 0) {
            player = Must(store->FindPlayerById(playerId));
            // The lookup by id takes no title, so the title is compared here. A player of another
            // title is treated as not found, which keeps a grant or bot mark from reaching an
            // account outside --title.
            if (player && player->TitleId != title)
                player.reset();
        } else {
            // Exit code 2 marks wrong usage; code 1 is for a request that was well formed but
            // failed.
            std::fprintf(stderr, "bumper-admin: give --custom-id or --player-id\n");
            std::exit(2);
        }
        if (!player) {
            std::fprintf(stderr, "bumper-admin: no such player in title %s\n", title.c_str());
            std::exit(1);
        }
        return *player;
    };

    if (seed->parsed()) {
        // A seed can succeed in part: the steps that were written are listed on stdout and the
        // errors on stderr, and the exit code then follows report.Ok().
        const auto report = BackendSeed::Apply(*store, seedFolder, now);
        for (const auto& step : report.Steps)
            std::printf("seeded %s\n", step.c_str());
        for (const auto& error : report.Errors)
            std::fprintf(stderr, "bumper-admin: seed: %s\n", error.c_str());
        return report.Ok() ? 0 : 1;
    }
    if (titles->parsed()) {
        ordered_json out = ordered_json::array();
        // The key itself is not printed, only whether one is set and whether it is the development
        // key. That is enough to see if a title still needs its own store key.
        for (const auto& t : Must(store->ListTitles())) {
            out.push_back({{"titleId", t.TitleId},
                           {"displayName", t.DisplayName},
                           {"allowClientAddCurrency", t.AllowClientAddCurrency},
                           {"storeCatalogVersion", t.StoreCatalogVersion},
                           {"storeKeyConfigured", !t.StorePublicKey.empty()},
                           {"storeKeyIsDevelopmentKey",
                            ReceiptVerifier::IsDevelopmentKey(t.StorePublicKey)}});
        }
        Print(out);
        return 0;
    }
    if (storeKey->parsed()) {
        // Read in binary so that the key is checked and stored with exactly the bytes of the file.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Both checks come before the write, so a file that fails either one leaves the title's
        // present key in place.
        if (!ReceiptVerifier::ReadablePublicKey(text.str())) {
            std::fprintf(stderr, "bumper-admin: %s is not an RSA public key in PEM form\n",
                         file.c_str());
            return 1;
        }
        // The development key is a readable RSA key and would pass the check above, hence this
        // separate test. The flag lifts the refusal here only; a server still needs
        // --dev-store-key to accept receipts for it.
        if (ReceiptVerifier::IsDevelopmentKey(text.str()) && !allowDevKey) {
            std::fprintf(stderr,
                         "bumper-admin: %s is the development store key, whose private half is "
                         "public; give the store's own key (or --allow-development-key)\n",
                         file.c_str());
            return 1;
        }
        Must(store->SetStorePublicKey(title, text.str()));
        std::printf("store key of %s installed: store id %s\n", title.c_str(),
                    ReceiptVerifier::StoreId(text.str()).c_str());
        return 0;
    }
    if (tdSet->parsed()) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Copying through rdbuf leaves the flags of the input stream alone, so this test catches a
        // file that could not be opened. An empty file passes and stores a value of 0 bytes.
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "bumper-admin: cannot read %s\n", file.c_str());
            return 1;
        }
        Must(store->SetTitleData(title, key, text.str(), now));
        std::printf("set %s of %s: %zu bytes\n", key.c_str(), title.c_str(), text.str().size());
        return 0;
    }
    if (tdGet->parsed()) {
        // The result is a map even for one key. A key that is absent from it ends in an error and
        // code 1, while a key with an empty value prints nothing and returns 0, so scripts can
        // tell the two apart.
        auto data = Must(store->TitleData(title, {key}));
        auto it = data.find(key);
        if (it == data.end()) {
            std::fprintf(stderr, "bumper-admin: %s has no title data '%s'\n", title.c_str(),
                         key.c_str());
            return 1;
        }
        if (file.empty()) {
            std::cout << it->second;
            // The newline is only for the terminal: {"a":1} gets one, a value that already ends in
            // one does not. The file branch below writes the bytes unchanged, so "get --out"
            // followed by "set --file" gives back the same value.
            if (!it->second.empty() && it->second.back() != '\n')
                std::cout << '\n';
        } else {
            std::ofstream out(file, std::ios::binary);
            out << it->second;
            // Closing flushes the buffer, so a full disk shows up in the stream state before the
            // test. A file that could not be opened fails the same test.
            out.close();
            if (!out) {
                std::fprintf(stderr, "bumper-admin: cannot write %s\n", file.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (list->parsed()) {
        ordered_json out = ordered_json::array();
        // Paging is done by the store: --limit 50 --offset 50 skips the first 50 rows and prints
        // at most the next 50.
        for (const auto& p : Must(store->ListPlayers(title, limit, offset)))
            out.push_back(PlayerJson(p));
        Print(out);
        return 0;
    }
    if (show->parsed()) {
        const PlayerRecord player = resolvePlayer();
        ordered_json out = PlayerJson(player);
        // Balances, statistics, user data and ledger come from separate store calls. With servers
        // running, a change may fall between two of them, so the newest ledger row need not agree
        // with the balance shown.
        out["balances"] = Must(store->Balances(player.PlayerId));
        // Created as an object on purpose: a player without statistics then prints {} and not
        // null. The ledger array below is made explicit for the same reason.
        ordered_json statistics = ordered_json::object();
        for (const auto& [name, value] : Must(store->Statistics(player.PlayerId)))
            statistics[name] = {{"value", value.Value}, {"updatedAtMs", value.UpdatedAtMs}};
        out["statistics"] = statistics;
        out["userData"] = Must(store->UserData(player.PlayerId, {}));
        ordered_json ledger = ordered_json::array();
        for (const auto& e : Must(store->Ledger(player.PlayerId, limit))) {
            ledger.push_back({{"entryId", e.EntryId},
                              {"currency", e.Code},
                              {"delta", e.Delta},
                              {"balanceAfter", e.BalanceAfter},
                              {"reason", e.Reason},
                              {"reference", e.Reference},
                              {"at", e.At}});
        }
        out["ledger"] = ledger;
        Print(out);
        return 0;
    }
    if (leaderboard->parsed()) {
        // Checked first so that a misspelt name is an error instead of an empty list, which would
        // look like a statistic nobody has scored in.
        if (!Must(store->FindStatistic(title, statistic))) {
            std::fprintf(stderr, "bumper-admin: title %s has no statistic '%s'\n", title.c_str(),
                         statistic.c_str());
            return 1;
        }
        ordered_json out = ordered_json::array();
        // Positions are counted from the order in which the store returns the rows. Equal values
        // still get different positions: two leading rows with 500 are printed as 1 and 2.
        std::int64_t position = 0;
        for (const auto& row : Must(store->Leaderboard(title, statistic, top))) {
            out.push_back({{"position", ++position},
                           {"playerId", row.PlayerId},
                           {"displayName", row.DisplayName},
                           {"value", row.Value}});
        }
        Print(out);
        return 0;
    }
    if (markBot->parsed()) {
        const PlayerRecord player = resolvePlayer();
        // The option says what to undo while the store takes the wanted state, hence the negation:
        // no flag passes true, --unmark passes false.
        Must(store->SetBot(player.PlayerId, !unmark));
        std::printf("player %lld %s\n", static_cast<long long>(player.PlayerId),
                    unmark ? "is no longer marked as a bot" : "is marked as a bot");
        return 0;
    }
    if (grant->parsed()) {
        const PlayerRecord player = resolvePlayer();
        // Goes through the service, unlike the other commands, which call the store. The answer
        // maps currency codes to balances, and at() below throws if the code just granted is not
        // in it.
        auto balances = Must(service.OperatorGrant(title, player.PlayerId, currency, amount, note));
        std::printf("player %lld %s balance %lld\n", static_cast<long long>(player.PlayerId),
                    currency.c_str(), static_cast<long long>(balances.at(currency)));
        return 0;
    }
    return 0;
}
