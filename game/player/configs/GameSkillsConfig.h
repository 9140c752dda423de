#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "game/player/configs/GameSkillBaseData.h"

namespace CoreEngine::Scripts::Configs {

/// A built-in skill-tree asset ("Configs/SkillsA" and so on): the skills of one kind with their
/// children.
class GameSkillsConfig {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.GameSkillsConfig";

    std::vector<Data::GameSkillBaseData> Skilles;

    /// The first entry whose Type equals type exactly, or null. Transient: points into Skilles.
    const Data::GameSkillBaseData* GetData(std::string_view type) const;

    /// The asset read from its JSON text. Also an error when a child names no skill of the tree
    /// or a skill is its own descendant, since the tree view walks the children to the leaves.
    static Platform::Result<std::shared_ptr<GameSkillsConfig>> FromJson(std::string_view text);

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("Skilles", self.Skilles);
    }
};

}  // namespace CoreEngine::Scripts::Configs
