/*
 * Checks what firing an XP gain does: the XP is added, a delayed save is requested, and a level-up
 * is announced if the level changed. The fixture writes saves and level-ups into one journal, so
 * the tests see their order as well as their content. The second test swaps the player state and
 * the level table to show that neither is remembered from start-up.
 */
#include "game/player/commands/AddXpCommand.h"

#include <gtest/gtest.h>

#include "game/app/signals/CloudSignal.h"
#include "game/app/signals/GameSignal.h"
#include "game/support/PlayerTest.h"

using namespace CoreEngine::Scripts;
using Signals::CloudSignal;
using Signals::GameSignal;

namespace {

class AddXp : public TestSupport::PlayerTest {
protected:
    AddXp() {
        _levelUps = Bus->Subscribe<GameSignal::LevelUp>([this](const GameSignal::LevelUp& s) {
            Journal.push_back("LevelUp " + std::to_string(s.Level));
        });
        _saves = Bus->Subscribe<CloudSignal::SendPlayerGamestateSignal>(
            [this](const CloudSignal::SendPlayerGamestateSignal& s) {
                // Notes the XP at the moment of the save request, which shows that the gain was
                // added before the save was asked for.
                Journal.push_back(std::string("save ") + (s.Force ? "urgent" : "later") + " at " +
                                  std::to_string(static_cast<int>(State->Xp.Value())));
            });
    }
    std::vector<std::string> Journal;

private:
    Platform::Subscription _levelUps;
    Platform::Subscription _saves;
};

}  // namespace

TEST_F(AddXp, AddsSavesLaterAndAnnouncesOnlyAChangeOfLevelWithTheFinalLevel) {
    struct Case {
        float Start;
        float Gain;
        std::vector<std::string> Expected;
    };
    // 0 + 350 goes from level 0 to level 2 and gives one announcement with the final level, not
    // one for each level passed. 99 + 1 shows that reaching 100 exactly is enough for level 1.
    const Case cases[] = {
        {0.f, 350.f, {"save later at 350", "LevelUp 2"}},
        {100.f, 5.f, {"save later at 105"}},
        {350.f, 1000.f, {"save later at 1350", "LevelUp 3"}},
        {1350.f, 5.f, {"save later at 1355"}},  // past the table: MaxLevel, no more level-ups
        {99.f, 1.f, {"save later at 100", "LevelUp 1"}},
    };
    for (const Case& c : cases) {
        // Sets the start directly, without the command, and then clears the journal so that one
        // case cannot leak into the next.
        State->Xp.SetValue(c.Start);
        Journal.clear();
        Bus->Fire(GameSignal::AddXp(c.Gain));
        EXPECT_EQ(Journal, c.Expected) << c.Start << " + " << c.Gain;
    }
}

TEST_F(AddXp, WorksOnTheGameStateAndLevelTableBoundNow) {
    auto next = std::make_shared<PlayerGamestate>();
    next->Xp.SetValue(10.f);
    BindGamestate(next);
    auto holder = MakeDataHolder(5.f);
    // The first level now needs 200 XP. 10 + 95 = 105 would reach level 1 in the earlier table but
    // stays at level 0 here; another 100 gives 205 and the level-up.
    holder->GetConfig<Configs::LevelConfig>()->XpToLevel = {200.f, 400.f};
    BindDataHolder(holder);
    Bus->Fire(GameSignal::AddXp(95.f));
    EXPECT_EQ(next->Xp.Value(), 105.f);
    EXPECT_EQ(Journal, (std::vector<std::string>{"save later at 105"}));  // still level 0
    Bus->Fire(GameSignal::AddXp(100.f));
    EXPECT_EQ(Journal,
              (std::vector<std::string>{"save later at 105", "save later at 205", "LevelUp 1"}));
}
