// The match's message feed: one label per message, newest first, each for 5 s of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gameplay/GameplayTest.h"
#include "game/gameplay/hud/GameplayChatManager.h"
#include "game/gameplay/hud/GameplayChatMessageController.h"
#include "platform/core/GameObject.h"
#include "platform/render/TextMarkup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

namespace GameplayTests {
namespace {

using namespace CoreEngine::Scripts::GameplayChat;
using Platform::GameObject;

class GameplayChatTest : public GameplayTest {
protected:
    GameplayChatTest() {
        GameObject& canvas = Platform::UiBuilder::CreateCanvas(ActiveScene(), "Hud");
        GameObject& panel = Platform::UiBuilder::Element(canvas, "Feed", {}, {400.f, 300.f});
        Chat = &panel.AddComponent<GameplayChatManager>();
        Root->Inject(*Chat);
    }
    // The labels of the feed, top first.
    std::vector<std::string> Labels() const {
        // Children come in display order. Those already marked for destruction are skipped, so a
        // label counts as gone from the moment its removal is requested.
        std::vector<std::string> labels;
        for (const auto& child : Chat->GetGameObject().Children())
            if (!child->IsDestroying())
                labels.push_back(
                    child->GetComponent<GameplayChatMessageController>()->Label()->Value);
        return labels;
    }
    // The colour codes are written out by hand, so changing the feed's title or text colour makes
    // the comparisons fail.
    static std::string Label(const std::string& title, const std::string& text) {
        return "<color=#FF0000FF>" + title + "</color><color=#00FF00FF>" + text + "</color>";
    }

    GameplayChatManager* Chat = nullptr;
};

TEST_F(GameplayChatTest, AMessageIsOneLabelShownFirstForFiveSeconds) {
    Chat->ShowMessage("Ann", "left");
    StepFor(1.f);
    Chat->ShowMessage("Bob", "joined");
    EXPECT_EQ(Labels(),
              (std::vector{"<color=#" + std::string("FF0000FF") + ">" + "Bob" + "</color><color=#" +
                               "00FF00FF" + ">" + "joined" + "</color>",
                           Label("Ann", "left")}));
    // Ann is shown at 0 s and Bob at 1 s. The checks fall at 4.9, 5.1, 5.9 and 6.1 s, 0.1 s on
    // either side of the two ends.
    StepFor(3.9f);
    EXPECT_EQ(Labels().size(), 2u);
    StepFor(0.2f);  // Ann's 5 s are up, Bob has 1 s more
    EXPECT_EQ(Labels(), std::vector{Label("Bob", "joined")});
    StepFor(0.8f);
    EXPECT_EQ(Labels().size(), 1u);
    StepFor(0.2f);
    EXPECT_TRUE(Labels().empty());
}

TEST_F(GameplayChatTest, TitlesAndTextsFromPlayersShowAsWritten) {
    // The nickname holds a whole colour tag and a ready-made entity. Escaping the brackets alone
    // would let the entity turn into a bracket when parsed, so the ampersand has to be escaped
    // too.
    const std::string nick = "<color=#00FF00FF>Eve</color>&lt;";
    Chat->ShowMessage(nick, " joined</color>");
    const std::string label = Labels().front();
    // Parsing the label back proves the escaping: exactly two runs with the raw strings mean that
    // no tag from a player opened or closed a run.
    const auto runs = Platform::TextMarkup::Parse(label, Platform::Color::White());
    ASSERT_EQ(runs.size(), 2u) << label;
    EXPECT_EQ(runs[0], (Platform::TextRun{nick, GameplayChatManager::TitleColour}));
    EXPECT_EQ(runs[1], (Platform::TextRun{" joined</color>", GameplayChatManager::TextColour}));
}

TEST(GameplayChatMessage, ColourCodesAreEightUpperCaseDigits) {
    EXPECT_EQ(GameplayChatMessageController::ColourCode({1.f, 0.f, 0.f, 1.f}), "FF0000FF");
    EXPECT_EQ(GameplayChatMessageController::ColourCode({0.f, 1.f, 0.f, 1.f}), "00FF00FF");
    // Channels are rounded and clamped: 0.5 of 255 is 127.5, giving 80; 0.2 is 51, giving 33; 1.5
    // is cut to FF and -1 to 00.
    EXPECT_EQ(GameplayChatMessageController::ColourCode({0.5f, 0.2f, 1.5f, -1.f}), "8033FF00");
}

}  // namespace
}  // namespace GameplayTests
