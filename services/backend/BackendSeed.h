#pragma once

#include <string>
#include <vector>

#include "services/backend/Store.h"

namespace Services::Backend {

/// What a seed run did and what went wrong, one line each.
struct SeedReport {
    std::vector<std::string> Steps;   // "title bumper-rally: 2 currencies, ..."
    std::vector<std::string> Errors;  // empty when everything was seeded
    bool Ok() const { return Errors.empty(); }
};

/// The backend's seed folder (assets/backend/): titles.json, currencies.json, catalog.json,
/// statistics.json and title_data.json, whose entries name the files holding each title-data
/// value. Every title gets the same currencies, catalogues, statistics and title data.
class BackendSeed {
public:
    /// Reads the folder. A missing or unreadable title-data file is an error of that step
    /// only: the other steps are still loaded. Any other error leaves `seeds` empty.
    static SeedReport Load(const std::string& folder, std::vector<TitleSeed>& seeds);
    /// Loads and writes every title, each in one transaction. Idempotent.
    static SeedReport Apply(Store& store, const std::string& folder, std::int64_t now);
    /// The titles of the folder's seed that the store does not have.
    static Outcome<std::vector<std::string>> MissingTitles(Store& store, const std::string& folder);
    /// Applies the seed when a title of it is missing from the store; an empty report when
    /// every title is there.
    static SeedReport ApplyIfMissing(Store& store, const std::string& folder, std::int64_t now);
};

}  // namespace Services::Backend
