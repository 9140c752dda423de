/*
 * Builds the three skill trees by running GameSkillsConfig::FromJson on each text in turn; the
 * first failure ends the work and no list is returned.
 */
#include "game/player/configs/ListGameSkillsConfig.h"

#include <string>

namespace CoreEngine::Scripts::Configs {

Platform::Result<std::shared_ptr<ListGameSkillsConfig>> ListGameSkillsConfig::FromJson(
    std::string_view typeA, std::string_view typeB, std::string_view typeC) {
    auto list = std::make_shared<ListGameSkillsConfig>();
    // Target refers to a tree inside list, so the move in the loop fills the list although the
    // array is const.
    const struct {
        const char* Kind;
        std::string_view Text;
        GameSkillsConfig& Target;
    } kinds[] = {{"TypeA", typeA, list->TypeA},
                 {"TypeB", typeB, list->TypeB},
                 {"TypeC", typeC, list->TypeC}};
    for (const auto& kind : kinds) {
        auto parsed = GameSkillsConfig::FromJson(kind.Text);
        if (!parsed)
            return Platform::Error{std::string(kind.Kind) + ": " + parsed.ErrorText()};
        kind.Target = std::move(*parsed.Value());
    }
    return list;
}

}  // namespace CoreEngine::Scripts::Configs
