/*
 * Checks that a skill tree is read from JSON, searched by type, and refused when its child links
 * are broken or form a cycle. Tree and Skill build the input text, with children given as type
 * names rather than nested objects. ListGameSkillsConfig reads three such trees and puts the name
 * of the kind in front of an error.
 */
#include "game/player/configs/GameSkillsConfig.h"

#include <gtest/gtest.h>

#include <string>

#include "game/player/configs/ListGameSkillsConfig.h"

using CoreEngine::Scripts::Configs::GameSkillsConfig;
using CoreEngine::Scripts::Configs::ListGameSkillsConfig;

namespace {

std::string Tree(const std::string& skills) {
    return R"({"_type":"CoreEngine.Scripts.Configs.GameSkillsConfig, BumperRally","Skilles":[)" +
           skills + "]}";
}

// The children must come already quoted and joined by commas, as in R"("a","b")". An empty string
// makes a leaf.
std::string Skill(const std::string& type, const std::string& children) {
    return R"({"Type":")" + type + R"(","Children":[)" + children + "]}";
}

}  // namespace

TEST(GameSkillsConfig, GetDataFindsTheFirstSkillOfAType) {
    auto tree = GameSkillsConfig::FromJson(Tree(Skill("root", R"("a")") + "," + Skill("a", "") +
                                                "," + R"({"Type":"a","Icon":"second"})"));
    ASSERT_TRUE(tree.Ok()) << tree.ErrorText();
    ASSERT_NE(tree.Value()->GetData("a"), nullptr);
    // The second skill of type a has an icon, so an empty one proves that the first was returned.
    // The lookup for A below shows that case matters.
    EXPECT_EQ(tree.Value()->GetData("a")->Icon, "");
    EXPECT_EQ(tree.Value()->GetData("A"), nullptr);
}

TEST(GameSkillsConfig, RefusesTreesTheTreeViewCouldNotLayOut) {
    // The cases cover a child that no skill defines, a cycle over two skills, a skill that is its
    // own child, and a member of the wrong JSON type.
    const struct {
        std::string Input;
        std::string Message;
    } cases[] = {
        {Tree(Skill("root", R"("missing")")), "skill 'root' has the unknown child 'missing'"},
        {Tree(Skill("root", R"("a")") + "," + Skill("a", R"("root")")),
         "skill 'root' is its own descendant"},
        {Tree(Skill("self", R"("self")")), "skill 'self' is its own descendant"},
        {Tree(R"({"Children":"a"})"), "$.Skilles[0].Children: expected an array"},
    };
    for (const auto& c : cases) {
        auto tree = GameSkillsConfig::FromJson(c.Input);
        ASSERT_FALSE(tree.Ok()) << c.Input;
        EXPECT_NE(tree.ErrorText().find(c.Message), std::string::npos) << tree.ErrorText();
    }
    // A shared child (two parents, no cycle) is laid out twice but ends.
    EXPECT_TRUE(
        GameSkillsConfig::FromJson(Tree(Skill("r", R"("a","b")") + "," + Skill("a", R"("c")") +
                                        "," + Skill("b", R"("c")") + "," + Skill("c", "")))
            .Ok());
}

TEST(ListGameSkillsConfig, NamesTheKindWhoseAssetIsWrong) {
    const std::string good = Tree(Skill("root", ""));
    // Only the middle text is broken, so the error must start with TypeB, which also fixes the
    // order of the arguments.
    auto list = ListGameSkillsConfig::FromJson(good, "{", good);
    ASSERT_FALSE(list.Ok());
    EXPECT_EQ(list.ErrorText().rfind("TypeB: unreadable JSON", 0), 0u) << list.ErrorText();
    auto ok = ListGameSkillsConfig::FromJson(good, good, Tree(Skill("c", "")));
    ASSERT_TRUE(ok.Ok());
    EXPECT_EQ(ok.Value()->TypeC.Skilles.at(0).Type, "c");
}
