/*
 * Checks the creation of a new player: firing the signal binds a fresh state, filled from the
 * configuration, and uploads it without delay. A second test looks at the form of the random
 * nickname.
 */
#include "game/player/commands/CreatePlayerCommand.h"

#include <gtest/gtest.h>

#include <string>

#include "game/app/signals/PlayerSignal.h"
#include "game/support/PlayerTest.h"
#include "game/util/SerializeHelper.h"

using namespace CoreEngine::Scripts;

namespace {
using NewPlayer = TestSupport::PlayerTest;
}  // namespace

TEST_F(NewPlayer, IsMadeFromTheConfigurationBoundAndUploadedAtOnce) {
    auto before = Root->Resolve<PlayerGamestate>();
    Bus->Fire(Signals::PlayerSignal::CreatePlayerSignal{});

    auto state = Root->Resolve<PlayerGamestate>();
    // The binding has to hold a new object; refilling the old one would leave it visible to
    // whoever still points to it.
    ASSERT_NE(state, before);
    EXPECT_EQ(state->AttributesLevel, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(state->SkinBlock, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(state->Life.Value(), 1.f);
    EXPECT_FALSE(state->IsHacker.Value());
    EXPECT_EQ(state->Xp.Value(), 0.f);
    ASSERT_EQ(Storage->Uploads.size(), 1u);  // urgent: no wait for the delay
    EXPECT_EQ(Storage->Uploads[0].Data, Utils::SerializeHelper::ToString(*state));
}

TEST_F(NewPlayer, NicknamesArePlayerAndANumberFrom1000To999999) {
    // The number is random, so a single nickname proves little; fifty make a wrong form or range
    // more likely to show.
    for (int i = 0; i < 50; ++i) {
        Bus->Fire(Signals::PlayerSignal::CreatePlayerSignal{});
        const std::string nick = Root->Resolve<PlayerGamestate>()->Nick.Value().value_or("");
        ASSERT_EQ(nick.rfind("Player", 0), 0u) << nick;
        // Skips the six letters of "Player". The checks that follow make sure that stol gets
        // digits only, with no leading zero.
        const std::string digits = nick.substr(6);
        ASSERT_FALSE(digits.empty());
        ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << nick;
        ASSERT_NE(digits[0], '0') << nick;
        const long number = std::stol(digits);
        EXPECT_GE(number, 1000);
        EXPECT_LE(number, 999999);
    }
}
