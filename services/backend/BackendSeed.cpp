#include "services/backend/BackendSeed.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "protocol/backend/JsonFields.h"
#include "services/backend/ReceiptVerifier.h"

namespace Services::Backend {

namespace P = Protocol::Backend;
using nlohmann::json;
using P::ErrorCode;
using P::MakeError;

namespace {

bool ReadFile(const std::filesystem::path& path, std::string& text, std::string& error) {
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

bool ReadJson(const std::filesystem::path& path, json& out, std::string& error) {
    std::string text;
    if (!ReadFile(path, text, error))
        return false;
    out = json::parse(text, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        error = path.string() + ": not a JSON object";
        return false;
    }
    return true;
}

const json* List(const json& root, const char* name, const std::filesystem::path& path,
                 std::string& error) {
    auto it = root.find(name);
    if (it == root.end() || !it->is_array()) {
        error = path.string() + ": \"" + name + "\" must be an array";
        return nullptr;
    }
    return &*it;
}

}  // namespace

SeedReport BackendSeed::Load(const std::string& folder, std::vector<TitleSeed>& seeds) {
    SeedReport report;
    seeds.clear();
    const std::filesystem::path dir(folder);
    std::string error;
    auto fail = [&](std::string text) {
        report.Errors.push_back(std::move(text));
        seeds.clear();
        return report;
    };

    // Currencies first: the catalogue is checked against them.
    std::vector<CurrencyRecord> currencies;
    std::set<std::string> codes;
    {
        json root;
        if (!ReadJson(dir / "currencies.json", root, error))
            return fail(error);
        const json* list = List(root, "currencies", dir / "currencies.json", error);
        if (!list)
            return fail(error);
        for (const auto& element : *list) {
            P::JsonFields f(element, "currencies[]");
            CurrencyRecord c;
            f.String("code", c.Code);
            f.String("displayName", c.DisplayName, false);
            f.Int64("initialDeposit", c.InitialDeposit, false);
            if (!f.Good())
                return fail("currencies.json: " + f.Report().Message);
            if (c.Code.empty() || c.Code == "RM" || c.InitialDeposit < 0 ||
                c.InitialDeposit > kMaxBalance)
                return fail("currencies.json: bad currency '" + c.Code + "'");
            if (!codes.insert(c.Code).second)
                return fail("currencies.json: '" + c.Code + "' twice");
            currencies.push_back(std::move(c));
        }
    }

    std::map<std::string, std::vector<P::CatalogItem>> catalogs;
    {
        json root;
        if (!ReadJson(dir / "catalog.json", root, error))
            return fail(error);
        const json* list = List(root, "catalogs", dir / "catalog.json", error);
        if (!list)
            return fail(error);
        for (const auto& element : *list) {
            P::JsonFields f(element, "catalogs[]");
            std::string version;
            f.String("catalogVersion", version);
            const json* items = f.Member("items", json::value_t::array);
            if (!f.Good())
                return fail("catalog.json: " + f.Report().Message);
            std::vector<P::CatalogItem> parsed;
            std::set<std::string> ids;
            for (const auto& itemJson : *items) {
                auto item = P::FromJson<P::CatalogItem>(itemJson, "items[]");
                if (!item)
                    return fail("catalog.json: " + item.Error().Message);
                const auto& it = item.Value();
                if (it.ItemId.empty() || !ids.insert(it.ItemId).second)
                    return fail("catalog.json: empty or repeated item id '" + it.ItemId + "'");
                for (const auto& price : it.Prices) {
                    if ((price.Code != "RM" && !codes.count(price.Code)) || price.Amount < 0)
                        return fail("catalog.json: '" + it.ItemId + "' has a bad price in '" +
                                    price.Code + "'");
                }
                for (const auto& grant : it.BundledCurrencies) {
                    if (!codes.count(grant.Code) || grant.Amount < 0)
                        return fail("catalog.json: '" + it.ItemId + "' grants bad currency '" +
                                    grant.Code + "'");
                }
                parsed.push_back(std::move(item).Value());
            }
            catalogs[version] = std::move(parsed);
        }
    }

    std::vector<StatisticDefinition> statistics;
    {
        json root;
        if (!ReadJson(dir / "statistics.json", root, error))
            return fail(error);
        const json* list = List(root, "statistics", dir / "statistics.json", error);
        if (!list)
            return fail(error);
        for (const auto& element : *list) {
            P::JsonFields f(element, "statistics[]");
            StatisticDefinition s;
            std::string mode = "sum";
            std::int64_t maxChange = -1;
            std::optional<std::int64_t> minChange;
            f.String("name", s.Name);
            f.String("aggregation", mode, false);
            f.Int64("maxChange", maxChange, false);
            if (element.is_object() && element.contains("minChange")) {
                std::int64_t value = 0;
                f.Int64("minChange", value);
                minChange = value;
            }
            f.Int64("minIntervalMs", s.MinIntervalMs, false);
            if (!f.Good())
                return fail("statistics.json: " + f.Report().Message);
            if (mode == "sum") {
                s.Mode = Aggregation::Sum;
            } else if (mode == "max") {
                s.Mode = Aggregation::Max;
            } else if (mode == "last") {
                s.Mode = Aggregation::Last;
            } else {
                return fail("statistics.json: '" + s.Name + "' has unknown aggregation '" + mode +
                            "'");
            }
            if (maxChange >= 0)
                s.MaxChange = maxChange;
            s.MinChange = minChange;
            statistics.push_back(std::move(s));
        }
    }

    std::vector<TitleSeed> titles;
    {
        json root;
        if (!ReadJson(dir / "titles.json", root, error))
            return fail(error);
        const json* list = List(root, "titles", dir / "titles.json", error);
        if (!list)
            return fail(error);
        for (const auto& element : *list) {
            P::JsonFields f(element, "titles[]");
            TitleSeed seed;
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
                return fail("titles.json: " + f.Report().Message);
            if (t.TitleId.empty())
                return fail("titles.json: empty title id");
            if (!keyFile.empty()) {
                if (!ReadFile(dir / keyFile, t.StorePublicKey, error))
                    return fail(error);
                if (!ReceiptVerifier::ReadablePublicKey(t.StorePublicKey))
                    return fail(keyFile + ": not an RSA public key in PEM form");
            }
            if (!t.StoreCatalogVersion.empty() && !catalogs.count(t.StoreCatalogVersion))
                return fail("titles.json: store catalogue '" + t.StoreCatalogVersion +
                            "' is not in catalog.json");
            seed.Currencies = currencies;
            seed.Catalogs = catalogs;
            seed.Statistics = statistics;
            titles.push_back(std::move(seed));
        }
    }

    // Title data last, and on its own: its files are written by others and may lag behind.
    std::map<std::string, std::string> titleData;
    {
        json root;
        const json* list = nullptr;
        if (!ReadJson(dir / "title_data.json", root, error) ||
            !(list = List(root, "titleData", dir / "title_data.json", error))) {
            report.Errors.push_back("title data: " + error);
        } else {
            for (const auto& element : *list) {
                P::JsonFields f(element, "titleData[]");
                std::string key, file, text;
                f.String("key", key);
                f.String("file", file);
                if (!f.Good()) {
                    report.Errors.push_back("title data: " + f.Report().Message);
                    continue;
                }
                if (!ReadFile(dir / file, text, error)) {
                    report.Errors.push_back("title data '" + key + "': " + error);
                    continue;
                }
                titleData[key] = std::move(text);
            }
        }
    }
    for (auto& seed : titles) {
        seed.TitleData = titleData;
        std::size_t items = 0;
        for (const auto& [version, list] : seed.Catalogs)
            items += list.size();
        report.Steps.push_back(
            "title " + seed.Title.TitleId + ": " + std::to_string(seed.Currencies.size()) +
            " currencies, " + std::to_string(seed.Catalogs.size()) + " catalogue versions with " +
            std::to_string(items) + " items, " + std::to_string(seed.Statistics.size()) +
            " statistics, " + std::to_string(seed.TitleData.size()) + " title data keys");
    }
    seeds = std::move(titles);
    return report;
}

Outcome<std::vector<std::string>> BackendSeed::MissingTitles(Store& store,
                                                             const std::string& folder) {
    std::vector<TitleSeed> seeds;
    const SeedReport report = Load(folder, seeds);
    if (seeds.empty())
        return MakeError(ErrorCode::Internal,
                         report.Ok() ? "no titles in the seed" : report.Errors.front());
    std::vector<std::string> missing;
    for (const auto& seed : seeds) {
        auto title = store.FindTitle(seed.Title.TitleId);
        if (!title)
            return title.Error();
        if (!title.Value())
            missing.push_back(seed.Title.TitleId);
    }
    return missing;
}

SeedReport BackendSeed::ApplyIfMissing(Store& store, const std::string& folder, std::int64_t now) {
    auto missing = MissingTitles(store, folder);
    if (!missing) {
        SeedReport failed;
        failed.Errors.push_back(missing.Error().Message);
        return failed;
    }
    if (missing.Value().empty())
        return {};
    return Apply(store, folder, now);
}

SeedReport BackendSeed::Apply(Store& store, const std::string& folder, std::int64_t now) {
    std::vector<TitleSeed> seeds;
    SeedReport report = Load(folder, seeds);
    for (const auto& seed : seeds) {
        auto done = store.Seed(seed, now);
        if (!done)
            report.Errors.push_back("title " + seed.Title.TitleId + ": " + done.Error().Message);
    }
    return report;
}

}  // namespace Services::Backend
