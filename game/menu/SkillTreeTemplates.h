#pragma once

#include "platform/core/Engine.h"

namespace Platform {
class Resources;
}

namespace CoreEngine::Scripts::Views::MainMenu {

/// The object templates of the skill-tree panel, by path.
class SkillTreeTemplates {
public:
    static constexpr const char* SkillNode = "Prefabs/MainMenu/SkillNode";

    /// The node: a ringed disc with the skill's icon (or its initial), the title under it and a
    /// link bar towards its parent, centred on its pivot. Sizes are tree-view units.
    static Platform::TemplateBuilder Node();

    /// Registers every template above; once per Resources.
    static void Register(Platform::Resources& resources);
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
