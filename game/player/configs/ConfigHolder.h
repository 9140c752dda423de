#pragma once

#include <memory>
#include <vector>

#include "game/player/configs/BaseConfig.h"

namespace CoreEngine::Scripts::Configs {

/// What DataHolder and StaticDataHolder share: an ordered list of records of any class, looked
/// up by class.
class ConfigHolder {
public:
    /// The records, in document order. The holder owns them; a caller may keep one for as long
    /// as it needs it.
    std::vector<std::shared_ptr<BaseConfig>> _list;

    /// The first record of class T, or null when the list has none.
    template <typename T>
    std::shared_ptr<T> GetConfig() const {
        for (const auto& record : _list) {
            if (auto typed = std::dynamic_pointer_cast<T>(record))
                return typed;
        }
        return nullptr;
    }

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("_list", self._list);
    }
};

}  // namespace CoreEngine::Scripts::Configs
