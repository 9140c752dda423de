/*
 * Checks that link quality becomes one line of text and one colour: first through the static
 * Describe with hand-made values, then through a component in a scene without a room client, which
 * must show the same as a missing quality.
 */
#include "game/gameplay/hud/ConnectionQualityController.h"

#include <gtest/gtest.h>

#include "platform/ui/Text.h"
#include "support/EngineTest.h"

namespace Game::Scripts {
namespace {

using Quality = Platform::Rooms::ConnectionPump::LinkQuality;

TEST(ConnectionQualityController, SaysRoundTripAndLossInTheColourOfTheWorseOfThem) {
    const auto colourOf = [](double ms, double loss) {
        Quality q;
        q.RoundTripMs = ms;
        q.Loss = loss;
        return ConnectionQualityController::Describe(q).Colour;
    };
    // Clear samples stand for the three colours, so the table below does not depend on the exact
    // shades.
    const Platform::Color green = colourOf(40, 0);
    const Platform::Color yellow = colourOf(180, 0);
    const Platform::Color red = colourOf(400, 0);
    EXPECT_NE(green, yellow);
    EXPECT_NE(yellow, red);
    struct Case {
        double Ms, Loss;
        Platform::Color Expected;
    };
    // Round trips sit on both sides of their limits: 120 ms is green and 121 yellow, 250 yellow
    // and 251 red. A quick 50 ms with 0.1 loss is still red.
    for (const Case c : {Case{120, 0.02, green}, Case{121, 0, yellow}, Case{50, 0.05, yellow},
                         Case{250, 0.08, yellow}, Case{50, 0.1, red}, Case{251, 0, red}})
        EXPECT_EQ(colourOf(c.Ms, c.Loss), c.Expected) << c.Ms << " ms " << c.Loss;

    Quality q;
    // Both values must round, not truncate: 99.6 gives 100, and a loss of 0.049 is 4.9%, shown as
    // 5.
    q.RoundTripMs = 99.6;
    q.Loss = 0.049;
    EXPECT_EQ(ConnectionQualityController::Describe(q).Text, "100 ms  5% loss");
    EXPECT_EQ(ConnectionQualityController::Describe(std::nullopt).Text, "offline");
}

class ConnectionQualityScene : public TestSupport::EngineTest {};

TEST_F(ConnectionQualityScene, WithoutARoomClientItShowsOfflineInItsOwnCorner) {
    auto& hud = ActiveScene().CreateObject("hud").AddComponent<ConnectionQualityController>();
    Engine.Step(0.1f);
    ASSERT_NE(hud.Label(), nullptr);
    EXPECT_EQ(hud.Label()->Value, "offline");
    EXPECT_EQ(hud.Label()->Color, ConnectionQualityController::Describe(std::nullopt).Colour);
}

}  // namespace
}  // namespace Game::Scripts
