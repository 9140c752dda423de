// The match's player bar follows life and experience in the frame they change.
#include <gtest/gtest.h>

#include <memory>

#include "game/gameplay/GameplayTest.h"
#include "game/gameplay/hud/GamePlayerTopBarController.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/LevelConfig.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

namespace GameplayTests {
namespace {

using CoreEngine::Scripts::Configs::LevelConfig;
using CoreEngine::Scripts::Modules::Player::GamePlayerTopBarController;
using Platform::GameObject;

class GamePlayerTopBarTest : public GameplayTest {
protected:
    GamePlayerTopBarTest() {
        auto holder = std::make_shared<CoreEngine::Scripts::Configs::DataHolder>();
        auto levels = std::make_shared<LevelConfig>();
        levels->XpToLevel = {100.f, 300.f, 600.f};
        levels->MaxLevel = 3;
        holder->_list.push_back(levels);
        Root->Bind<CoreEngine::Scripts::Configs::DataHolder>().FromInstance(holder);
    }
    // The bar as a scene has it: two sliders and the labels, filled once it is created.
    GamePlayerTopBarController& Bar() {
        GameObject& bar = Make([](GameObject& root) {
            using namespace Platform::UiBuilder;
            auto& controller = root.AddComponent<GamePlayerTopBarController>();
            controller.Life = MakeSlider(root, {}, 200.f, 0.f);
            controller.Xp = MakeSlider(root, {}, 200.f, 0.f);
            controller.Level = Label(root, "", {}, {50.f, 50.f}, 20.f);
            controller.LifeText = Label(root, "", {}, {50.f, 50.f}, 20.f);
        });
        return *bar.GetComponent<GamePlayerTopBarController>();
    }
};

TEST_F(GamePlayerTopBarTest, ExperienceRunsBetweenTheLevelsThresholdsAndIsFullAtTheTop) {
    struct Case {
        float Xp;
        float Min, Max, Value;
        const char* Level;
    };
    const Case cases[] = {
        {150.f, 100.f, 300.f, 150.f, "1"},       {0.f, 0.f, 100.f, 0.f, "0"},
        {99.5f, 0.f, 100.f, 99.5f, "0"},         {300.f, 300.f, 600.f, 300.f, "2"},
        {600.f, 600.f, 601.f, 601.f, "3"},  // the top level: a full bar, never an empty range
        {10000.f, 600.f, 10000.f, 10000.f, "3"},
    };
    GamePlayerTopBarController& bar = Bar();
    for (const Case& c : cases) {
        State->Xp.SetValue(c.Xp);  // no frame: the change redraws at once
        EXPECT_FLOAT_EQ(bar.Xp->MinValue(), c.Min) << c.Xp;
        EXPECT_FLOAT_EQ(bar.Xp->MaxValue(), c.Max) << c.Xp;
        EXPECT_FLOAT_EQ(bar.Xp->Value(), c.Value) << c.Xp;
        EXPECT_EQ(bar.Level->Value, c.Level) << c.Xp;
    }
    LevelConfig empty;
    empty.MaxLevel = 4;
    EXPECT_EQ(GamePlayerTopBarController::RangeOf(empty, 0.f),
              (GamePlayerTopBarController::XpRange{0.f, 1.f, 1.f}));
}

TEST_F(GamePlayerTopBarTest, LifeShowsOutOfFullLifeAndFollowsAHitInTheSameFrame) {
    State->Xp.SetValue(150.f);
    State->Life.SetValue(100.f);
    GamePlayerTopBarController& bar = Bar();
    // A new slider runs to 1: its bound must rise before the value is set, or 100 shows as 1.
    EXPECT_FLOAT_EQ(bar.Life->MaxValue(), 100.f);
    EXPECT_FLOAT_EQ(bar.Life->Value(), 100.f);
    EXPECT_FLOAT_EQ(bar.Xp->Value(), 150.f);

    State->Life.SetValue(95.f);
    EXPECT_FLOAT_EQ(bar.Life->Value(), 95.f);
    EXPECT_EQ(bar.LifeText->Value, "95/100");
    State->Life.SetValue(-3.5f);  // a crash past zero
    EXPECT_FLOAT_EQ(bar.Life->Value(), 0.f);
    EXPECT_EQ(bar.LifeText->Value, "0/100");

    // A car of health level 1 has 120.
    State->AttributesLevel[0] = 1;
    GamePlayerTopBarController& stronger = Bar();
    State->Life.SetValue(120.f);
    EXPECT_FLOAT_EQ(stronger.Life->MaxValue(), 120.f);
    EXPECT_FLOAT_EQ(stronger.Life->Value(), 120.f);
}

}  // namespace
}  // namespace GameplayTests
