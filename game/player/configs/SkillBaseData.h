#pragma once

#include <string>
#include <string_view>

namespace CoreEngine::Scripts::Configs::Data {

/// One skill of a skill-tree kind.
class SkillBaseData {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.Data.SkillBaseData";

    /// The skill's name, matched against its presentation (GameSkillBaseData::Type).
    std::string Type;
    /// Carried in the document; nothing reads it yet.
    int MaxLevel = 0;
    /// Carried in the document; nothing reads it yet.
    int UnlockLevel = 0;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("Type", self.Type);
        visit("MaxLevel", self.MaxLevel);
        visit("UnlockLevel", self.UnlockLevel);
    }
};

}  // namespace CoreEngine::Scripts::Configs::Data
