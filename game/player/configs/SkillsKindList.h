#pragma once

#include <string_view>
#include <vector>

#include "game/player/configs/BaseConfig.h"
#include "game/player/configs/SkillBaseData.h"

namespace CoreEngine::Scripts::Configs {

/// The skills of the three skill-tree kinds; the first entry of each list is its tree's root.
class SkillsKindList final : public ConfigRecord<SkillsKindList> {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.SkillsKindList";

    std::vector<Data::SkillBaseData> TypeA;
    std::vector<Data::SkillBaseData> TypeB;
    std::vector<Data::SkillBaseData> TypeC;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("TypeA", self.TypeA);
        visit("TypeB", self.TypeB);
        visit("TypeC", self.TypeC);
    }
};

}  // namespace CoreEngine::Scripts::Configs
