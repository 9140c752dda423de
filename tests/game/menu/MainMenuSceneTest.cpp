/*
 * Loads the menu scene and inspects its canvas: the skill tree panel has to keep its reserved
 * place clear of its neighbours, and without player data a note has to stand in for the player's
 * widgets. Only direct children of the canvas are measured, which keeps all the boxes in one
 * coordinate space.
 */
#include <gtest/gtest.h>

#include "game/menu/ChooseSkinController.h"
#include "game/menu/CreateTreeController.h"
#include "game/menu/MenuTest.h"
#include "game/menu/PlayerTopBarController.h"
#include "game/menu/SpawnAttributesList.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

using namespace CoreEngine::Scripts;

class MainMenuLayout : public TestSupport::MenuTest {
public:
    Platform::GameObject& Canvas() {
        for (const auto& root : Engine.Scenes().ActiveScene()->RootObjects())
            if (root->Name() == "Canvas")
                return *root;
        // Records the failure but still returns a root, because the function has to give back a
        // valid reference.
        ADD_FAILURE() << "no canvas";
        return *Engine.Scenes().ActiveScene()->RootObjects().front();
    }
    // Takes the anchored position as the top left corner with y pointing up, so the lower edge is
    // y minus the height: a panel at (880, -110) of size (380, 450) has Min (880, -560). Comparing
    // boxes needs siblings anchored alike.
    static Platform::Rect Box(Platform::GameObject& element) {
        auto& rect = static_cast<Platform::RectTransform&>(element.GetTransform());
        return {rect.AnchoredPosition() - Platform::Vec2{0.f, rect.Size().y}, rect.Size()};
    }
};

TEST_F(MainMenuLayout, TheSkillTreePanelHoldsTheTreeAndNothingElseOverlapsIt) {
    OpenMenu();
    Platform::GameObject* trees = nullptr;
    for (const auto& child : Canvas().Children())
        if (child->Name() == "SkillTrees")
            trees = child.get();
    ASSERT_NE(trees, nullptr);
    const auto views = trees->GetComponentsInChildren<Views::MainMenu::CreateTreeController>();
    EXPECT_EQ(views.size(), 1u);
    const Platform::Rect reserved = Box(*trees);
    EXPECT_EQ(reserved.Min, (Platform::Vec2{880.f, -560.f}));
    EXPECT_EQ(reserved.Size, (Platform::Vec2{380.f, 450.f}));
    for (const auto& child : Canvas().Children()) {
        const std::string& name = child->Name();
        // The backdrop and the top bar are exempt from the overlap check.
        if (child.get() == trees || name == "Backdrop" || name == "PlayerTopBar")
            continue;
        const Platform::Rect box = Box(*child);
        // Two boxes are apart once they are separated on one axis. Touching edges count as apart:
        // a box that ends at x = 880 passes.
        const bool apart = box.Max().x <= reserved.Min.x || box.Min.x >= reserved.Max().x ||
                           box.Max().y <= reserved.Min.y || box.Min.y >= reserved.Max().y;
        EXPECT_TRUE(apart) << name;
    }
}

TEST_F(MainMenuLayout, WithoutAPlayerTheMenuShowsANoteInsteadOfThePlayersData) {
    // The scene is filled while it loads, so the bindings must go before OpenMenu.
    Root->Unbind<Configs::DataHolder>();
    Root->Unbind<Modules::BasePlayerGamestate::PlayerGamestate>();
    OpenMenu();
    EXPECT_EQ(Engine.FindObjectOfType<Views::MainMenu::ChooseSkinController>(), nullptr);
    EXPECT_EQ(Engine.FindObjectOfType<Views::MainMenu::SpawnAttributesList>(), nullptr);
    EXPECT_EQ(Engine.FindObjectOfType<Views::MainMenu::PlayerTopBarController>(), nullptr);
    bool note = false;
    for (auto* text : Canvas().GetComponentsInChildren<Platform::Text>())
        note = note || text->Value == "No player is signed in.";
    EXPECT_TRUE(note);
}

}  // namespace
