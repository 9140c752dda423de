#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CoreEngine::Scripts::Configs::Data {

/// One upgradable attribute.
class AttributeData {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.Data.AttributeData";

    /// The attribute's name, matched against its presentation (GameAttributeData::Type).
    std::string Type;
    /// Its highest level.
    int MaxLevel = 0;
    /// Cost[l]: coins to go from level l to level l + 1.
    std::vector<int> Cost;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("Type", self.Type);
        visit("MaxLevel", self.MaxLevel);
        visit("Cost", self.Cost);
    }
};

}  // namespace CoreEngine::Scripts::Configs::Data
