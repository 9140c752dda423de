/*
 * Maps the dotted class names found in configuration tags to functions that make empty records.
 * Create and ClassNames read the same table, so the names listed are exactly those that can be
 * created.
 */
#include "game/player/configs/ConfigRegistry.h"

#include <utility>

#include "game/player/configs/AdsConfig.h"
#include "game/player/configs/AttributesList.h"
#include "game/player/configs/CloudConnectionConfig.h"
#include "game/player/configs/ConnectionConfig.h"
#include "game/player/configs/LevelConfig.h"
#include "game/player/configs/NetworkConfig.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/PurchaseList.h"
#include "game/player/configs/SkillsKindList.h"

namespace CoreEngine::Scripts::Configs {

namespace {

using Factory = std::shared_ptr<BaseConfig> (*)();

// The lambda captures nothing, so it converts to the plain function pointer that Factory requires.
template <typename T>
std::pair<std::string_view, Factory> Entry() {
    return {T::TypeName, [] { return std::shared_ptr<BaseConfig>(std::make_shared<T>()); }};
}

// Built on first use and then shared. A new record class must be added here, or Create returns
// null for its tag.
const std::vector<std::pair<std::string_view, Factory>>& Table() {
    static const std::vector<std::pair<std::string_view, Factory>> table = {
        {BaseConfig::TypeName, [] { return BaseConfig::CreateBare(); }},
        Entry<LevelConfig>(),
        Entry<ConnectionConfig>(),
        Entry<PurchaseList>(),
        Entry<AttributesList>(),
        Entry<SkillsKindList>(),
        Entry<AdsConfig>(),
        Entry<Modules::Game::Configs::NetworkConfig>(),
        Entry<PlayerConfig>(),
        Entry<CloudConnectionConfig>(),
    };
    return table;
}

}  // namespace

// Names must match in full, including case and namespace: "AdsConfig" alone gives null.
std::shared_ptr<BaseConfig> ConfigRegistry::Create(std::string_view dottedName) {
    for (const auto& [name, factory] : Table()) {
        if (name == dottedName)
            return factory();
    }
    return nullptr;
}

std::vector<std::string_view> ConfigRegistry::ClassNames() {
    std::vector<std::string_view> names;
    for (const auto& entry : Table())
        names.push_back(entry.first);
    return names;
}

}  // namespace CoreEngine::Scripts::Configs
