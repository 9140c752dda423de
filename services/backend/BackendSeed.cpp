/*
 * Reads the seed folder into one TitleSeed per title and writes these to the store. Load parses
 * currencies, catalogues, statistics and titles in that order, each step running only if the ones
 * before it succeeded, and adds title data last, where errors are reported without stopping the
 * load. The loaders share EachEntry, which opens a file and walks its array, and they signal
 * failure with a non-empty error text. Apply loads and writes, MissingTitles loads and only looks
 * up, and ApplyIfMissing joins the two.
 */
#include "services/backend/BackendSeed.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "protocol/backend/JsonFields.h"
#include "protocol/backend/MessagesJson.h"
#include "protocol/json/BoundedJson.h"
#include "services/backend/ReceiptVerifier.h"

namespace Services::Backend {

namespace P = Protocol::Backend;
using nlohmann::json;
using P::ErrorCode;
using P::MakeError;

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on every platform, which matters for title data, stored
// exactly as read. An empty file counts as read and gives an empty text.
bool ReadFile(const fs::path& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Seed files come from an operator, but a deep one would still overflow the stack.
bool ReadJson(const fs::path& path, json& out, std::string& error) {
    std::string text;
    if (!ReadFile(path, text, error))
        return false;
    std::string problem;
    // The parser's own message is kept and prefixed with the path, so the operator sees which file
    // to mend.
    if (!Protocol::Json::Parse(text, out, &problem)) {
        error = path.string() + ": " + problem;
        return false;
    }
    if (!out.is_object()) {
        error = path.string() + ": not a JSON object";
        return false;
    }
    return true;
}

// Hands each element of the array `name` of `file` to `entry`, which answers an error text (empty
// when the element is good). Stops at the first error and answers it, naming the file.
template <typename Entry>
std::string EachEntry(const fs::path& dir, const char* file, const char* name, Entry entry) {
    const fs::path path = dir / file;
    json root;
    std::string error;
    if (!ReadJson(path, root, error))
        return error;
    // The array must be there, but it may be empty: then entry is never called and the answer is
    // the empty text for success.
    auto list = root.find(name);
    if (list == root.end() || !list->is_array())
        return path.string() + ": \"" + name + "\" must be an array";
    for (const auto& element : *list) {
        if (std::string failed = entry(element); !failed.empty())
            return std::string(file) + ": " + failed;
    }
    return {};
}

using Codes = std::set<std::string>;
using Catalogs = std::map<std::string, std::vector<P::CatalogItem>>;

std::string LoadCurrencies(const fs::path& dir, std::vector<CurrencyRecord>& currencies,
                           Codes& codes) {
    return EachEntry(dir, "currencies.json", "currencies", [&](const json& element) {
        P::JsonFields f(element, "currencies[]");
        CurrencyRecord c;
        f.String("code", c.Code);
        f.String("displayName", c.DisplayName, false);
        f.Int64("initialDeposit", c.InitialDeposit, false);
        if (!f.Good())
            return f.Report().Message;
        // RM is refused as a currency code because CheckItem takes it to mean real money in
        // prices. An initial deposit may be anything from 0 to kMaxBalance, both included.
        if (c.Code.empty() || c.Code == "RM" || c.InitialDeposit < 0 ||
            c.InitialDeposit > kMaxBalance)
            return "bad currency '" + c.Code + "'";
        // The set both finds duplicates and is handed on to LoadCatalogs, which checks prices and
        // grants against it.
        if (!codes.insert(c.Code).second)
            return "'" + c.Code + "' twice";
        currencies.push_back(std::move(c));
        return std::string();
    });
}

// Prices and grants must name a currency of the seed (or real money, for a price).
std::string CheckItem(const P::CatalogItem& item, const Codes& codes) {
    for (const auto& price : item.Prices) {
        // An amount of 0 is accepted, a negative one is not. RM passes here without being in
        // codes; in a grant it fails, since LoadCurrencies never lets that code in.
        if ((price.Code != "RM" && !codes.count(price.Code)) || price.Amount < 0)
            return "'" + item.ItemId + "' has a bad price in '" + price.Code + "'";
    }
    for (const auto& grant : item.BundledCurrencies) {
        if (!codes.count(grant.Code) || grant.Amount < 0)
            return "'" + item.ItemId + "' grants bad currency '" + grant.Code + "'";
    }
    return {};
}

std::string LoadCatalogs(const fs::path& dir, const Codes& codes, Catalogs& catalogs) {
    return EachEntry(dir, "catalog.json", "catalogs", [&](const json& element) {
        P::JsonFields f(element, "catalogs[]");
        std::string version;
        f.String("catalogVersion", version);
        const json* items = f.Array("items");
        // This check has to stay ahead of the loop below, which dereferences items.
        if (!f.Good())
            return f.Report().Message;
        std::vector<P::CatalogItem> parsed;
        // Created anew for each catalogue, so an item id must be unique within one version but may
        // come back in another.
        std::set<std::string> ids;
        for (const auto& itemJson : *items) {
            auto item = P::FromJson<P::CatalogItem>(itemJson, "items[]");
            if (!item)
                return item.Error().Message;
            const auto& it = item.Value();
            if (it.ItemId.empty() || !ids.insert(it.ItemId).second)
                return "empty or repeated item id '" + it.ItemId + "'";
            if (std::string bad = CheckItem(it, codes); !bad.empty())
                return bad;
            // The item is moved out here, so `it` must not be used after this line.
            parsed.push_back(std::move(item).Value());
        }
        // Reached only when every item passed. A version listed again replaces the earlier list.
        catalogs[version] = std::move(parsed);
        return std::string();
    });
}

std::string LoadStatistics(const fs::path& dir, std::vector<StatisticDefinition>& statistics) {
    return EachEntry(dir, "statistics.json", "statistics", [&](const json& element) {
        P::JsonFields f(element, "statistics[]");
        StatisticDefinition s;
        std::string mode = "sum";
        // -1 stands for no upper limit: only a value of 0 or more is copied to MaxChange below, so
        // a file giving -5 sets no limit either, while 0 does set one.
        std::int64_t maxChange = -1;
        std::optional<std::int64_t> minChange;
        f.String("name", s.Name);
        f.String("aggregation", mode, false);
        f.Int64("maxChange", maxChange, false);
        // A lower limit may itself be negative, so no number can mean "not given"; presence of the
        // key decides instead. With minChange -10 the limit is -10, without the key it stays
        // empty.
        if (element.is_object() && element.contains("minChange")) {
            std::int64_t value = 0;
            f.Int64("minChange", value);
            minChange = value;
        }
        f.Int64("minIntervalMs", s.MinIntervalMs, false);
        if (!f.Good())
            return f.Report().Message;
        if (mode == "sum")
            s.Mode = Aggregation::Sum;
        else if (mode == "max")
            s.Mode = Aggregation::Max;
        else if (mode == "last")
            s.Mode = Aggregation::Last;
        else
            return "'" + s.Name + "' has unknown aggregation '" + mode + "'";
        if (maxChange >= 0)
            s.MaxChange = maxChange;
        s.MinChange = minChange;
        statistics.push_back(std::move(s));
        return std::string();
    });
}

// Each title gets what `shared` holds; only its own settings come from titles.json.
std::string LoadTitles(const fs::path& dir, const TitleSeed& shared,
                       std::vector<TitleSeed>& titles) {
    return EachEntry(dir, "titles.json", "titles", [&](const json& element) {
        P::JsonFields f(element, "titles[]");
        // A full copy, so the settings read below change this title alone. Title data is not in it
        // yet; Load adds that afterwards.
        TitleSeed seed = shared;
        auto& t = seed.Title;
        std::string keyFile;
        f.String("titleId", t.TitleId);
        f.String("displayName", t.DisplayName, false);
        f.Bool("allowClientAddCurrency", t.AllowClientAddCurrency, false);
        f.String("storePublicKeyFile", keyFile, false);
        f.String("storeCatalogVersion", t.StoreCatalogVersion, false);
        f.Int64("ticketLifetimeSeconds", t.TicketLifetimeSeconds, false);
        f.Int64("maxUserDataValueBytes", t.MaxUserDataValueBytes, false);
        f.Int64("maxUserDataTotalBytes", t.MaxUserDataTotalBytes, false);
        f.Int64("maxUserDataKeys", t.MaxUserDataKeys, false);
        if (!f.Good())
            return f.Report().Message;
        if (t.TitleId.empty())
            return std::string("empty title id");
        // The file name is taken relative to the seed folder. The key is parsed now so that a
        // wrong file stops the load rather than turning up later, when a receipt is to be
        // verified.
        if (!keyFile.empty()) {
            std::string error;
            if (!ReadFile(dir / keyFile, t.StorePublicKey, error))
                return error;
            if (!ReceiptVerifier::ReadablePublicKey(t.StorePublicKey))
                return keyFile + ": not an RSA public key in PEM form";
        }
        // An empty version is let through unchecked. A named one must be among the shared
        // catalogues, which is why Load reads catalog.json before titles.json.
        if (!t.StoreCatalogVersion.empty() && !seed.Catalogs.count(t.StoreCatalogVersion))
            return "store catalogue '" + t.StoreCatalogVersion + "' is not in catalog.json";
        titles.push_back(std::move(seed));
        return std::string();
    });
}

// Title data stands on its own: its files are written by others and may lag behind, so a bad
// entry is reported and the others are still loaded.
std::map<std::string, std::string> LoadTitleData(const fs::path& dir, SeedReport& report) {
    std::map<std::string, std::string> titleData;
    const std::string failed =
        EachEntry(dir, "title_data.json", "titleData", [&](const json& element) {
            // Errors go straight into the report and the lambda still answers an empty text,
            // because a non-empty one would make EachEntry stop at this entry. A key listed twice
            // keeps the text read last.
            P::JsonFields f(element, "titleData[]");
            std::string key, file, text, error;
            f.String("key", key);
            f.String("file", file);
            if (!f.Good())
                report.Errors.push_back("title data: " + f.Report().Message);
            else if (!ReadFile(dir / file, text, error))
                report.Errors.push_back("title data '" + key + "': " + error);
            else
                titleData[key] = std::move(text);
            return std::string();
        });
    // Set only when title_data.json as a whole cannot be used, for instance when it is missing or
    // has no titleData array; the map is then empty and the titles load without title data.
    if (!failed.empty())
        report.Errors.push_back("title data: " + failed);
    return titleData;
}

std::string Describe(const TitleSeed& seed) {
    // Items are summed over all versions: two versions of 10 and 12 items read as "2 catalogue
    // versions with 22 items", even if the same ids occur in both.
    std::size_t items = 0;
    for (const auto& [version, list] : seed.Catalogs)
        items += list.size();
    return "title " + seed.Title.TitleId + ": " + std::to_string(seed.Currencies.size()) +
           " currencies, " + std::to_string(seed.Catalogs.size()) + " catalogue versions with " +
           std::to_string(items) + " items, " + std::to_string(seed.Statistics.size()) +
           " statistics, " + std::to_string(seed.TitleData.size()) + " title data keys";
}

}  // namespace

SeedReport BackendSeed::Load(const std::string& folder, std::vector<TitleSeed>& seeds) {
    SeedReport report;
    // Cleared first and filled only at the end, so a caller never finds old or half-loaded titles
    // after an error.
    seeds.clear();
    const fs::path dir(folder);
    TitleSeed shared;
    Codes codes;
    // Currencies first: the catalogue is checked against them, and titles against the catalogue.
    std::string error = LoadCurrencies(dir, shared.Currencies, codes);
    if (error.empty())
        error = LoadCatalogs(dir, codes, shared.Catalogs);
    if (error.empty())
        error = LoadStatistics(dir, shared.Statistics);
    std::vector<TitleSeed> titles;
    if (error.empty())
        error = LoadTitles(dir, shared, titles);
    if (!error.empty()) {
        report.Errors.push_back(std::move(error));
        return report;
    }
    // Read once, then copied into every title. Errors found here join the report but leave the
    // titles in place, so a report that is not Ok can still come with usable seeds.
    const auto titleData = LoadTitleData(dir, report);
    for (auto& seed : titles) {
        seed.TitleData = titleData;
        report.Steps.push_back(Describe(seed));
    }
    seeds = std::move(titles);
    return report;
}

Outcome<std::vector<std::string>> BackendSeed::MissingTitles(Store& store,
                                                             const std::string& folder) {
    std::vector<TitleSeed> seeds;
    const SeedReport report = Load(folder, seeds);
    // Tests the seeds and not the report, since title data errors alone must not hide which titles
    // are missing. With no seeds, an Ok report means that titles.json listed none.
    if (seeds.empty())
        return MakeError(ErrorCode::Internal,
                         report.Ok() ? "no titles in the seed" : report.Errors.front());
    std::vector<std::string> missing;
    for (const auto& seed : seeds) {
        auto title = store.FindTitle(seed.Title.TitleId);
        // Two different outcomes: a failed lookup ends the search with the store's error, while a
        // successful lookup that holds no title marks it as missing.
        if (!title)
            return title.Error();
        if (!title.Value())
            missing.push_back(seed.Title.TitleId);
    }
    return missing;
}

// A folder that cannot be loaded or a store that cannot be asked gives a report with that one
// error, and nothing is written.
SeedReport BackendSeed::ApplyIfMissing(Store& store, const std::string& folder, std::int64_t now) {
    auto missing = MissingTitles(store, folder);
    if (!missing) {
        SeedReport failed;
        failed.Errors.push_back(missing.Error().Message);
        return failed;
    }
    if (missing.Value().empty())
        return {};
    // One missing title is enough to write the whole seed again, titles already in the store
    // included. The folder is read a second time for it.
    return Apply(store, folder, now);
}

SeedReport BackendSeed::Apply(Store& store, const std::string& folder, std::int64_t now) {
    std::vector<TitleSeed> seeds;
    SeedReport report = Load(folder, seeds);
    // A title that fails is reported and the next one is still tried. If Load failed, seeds is
    // empty, the loop does nothing and the report carries the load error.
    for (const auto& seed : seeds) {
        auto done = store.Seed(seed, now);
        if (!done)
            report.Errors.push_back("title " + seed.Title.TitleId + ": " + done.Error().Message);
    }
    return report;
}

}  // namespace Services::Backend
