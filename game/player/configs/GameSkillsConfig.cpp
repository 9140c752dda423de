/*
 * Turns the JSON text of a skill tree into a config whose child links have been checked, and looks
 * skills up by name. FromJson parses the text, then runs FindBadLink from every skill not yet
 * visited, with one shared mark per skill. FindBadLink resolves child names through GetData and
 * hands the first problem back up, where an empty text means none.
 */
#include "game/player/configs/GameSkillsConfig.h"

#include <string>

#include "game/util/SerializeHelper.h"

namespace CoreEngine::Scripts::Configs {

namespace {

// OnPath is a skill whose descendants are still being walked; Done is one whose descendants held
// no bad link.
enum class Mark { Unseen, OnPath, Done };

// Depth first from one skill; the tree is small and the depth is bounded by the skill count.
std::string FindBadLink(const GameSkillsConfig& config, std::size_t index,
                        std::vector<Mark>& marks) {
    marks[index] = Mark::OnPath;
    const auto& skill = config.Skilles[index];
    for (const auto& child : skill.Children) {
        const auto* data = config.GetData(child);
        if (!data)
            return "skill '" + skill.Type + "' has the unknown child '" + child + "'";
        // GetData points into Skilles itself, so the subtraction gives the child's index.
        const auto childIndex = static_cast<std::size_t>(data - config.Skilles.data());
        // With A -> B -> A, the walk from A reaches B, which finds A still OnPath.
        if (marks[childIndex] == Mark::OnPath) {
            return "skill '" + child + "' is its own descendant";
        }
        if (marks[childIndex] == Mark::Unseen) {
            if (auto problem = FindBadLink(config, childIndex, marks); !problem.empty()) {
                return problem;
            }
        }
    }
    marks[index] = Mark::Done;
    return {};
}

}  // namespace

const Data::GameSkillBaseData* GameSkillsConfig::GetData(std::string_view type) const {
    for (const auto& entry : Skilles) {
        if (entry.Type == type)
            return &entry;
    }
    return nullptr;
}

Platform::Result<std::shared_ptr<GameSkillsConfig>> GameSkillsConfig::FromJson(
    std::string_view text) {
    auto parsed = Utils::SerializeHelper::Parse<GameSkillsConfig>(text);
    if (!parsed)
        return parsed;
    const GameSkillsConfig& config = *parsed.Value();
    std::vector<Mark> marks(config.Skilles.size(), Mark::Unseen);
    for (std::size_t i = 0; i < config.Skilles.size(); ++i) {
        if (marks[i] != Mark::Unseen)
            continue;
        if (auto problem = FindBadLink(config, i, marks); !problem.empty()) {
            return Platform::Error{problem};
        }
    }
    return parsed;
}

}  // namespace CoreEngine::Scripts::Configs
