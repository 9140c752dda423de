/*
 * Checks the JSON reader and writer on player state, on the configuration document and on a small
 * holder defined here. Parse gives either a value or an error text with a path such as $.Xp.Value,
 * so tests assert Ok before they use the value. Many tests write a document with ToString and
 * parse it again, which ties the two directions together. The "_type" tags matter in both: the
 * writer puts them first, and the reader accepts them only in that place and only if they name the
 * declared class.
 */
#include "game/util/SerializeHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "game/player/PlayerGamestate.h"
#include "game/player/configs/DataHolder.h"
#include "game/util/TeamEnum.h"

using CoreEngine::Scripts::Configs::DataHolder;
using CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate;
using CoreEngine::Scripts::Utils::SerializeHelper;

namespace {

// A bare member without braces, so that it can be spliced into a document at a chosen place, here
// after another member, where a tag is refused.
const std::string StateTag =
    R"("_type":"CoreEngine.Scripts.Modules.BasePlayerGamestate.PlayerGamestate, BumperRally")";

// The team wrapper is in no saved document yet; this holder gives it one.
struct TeamHolder {
    // The writer adds ", BumperRally" to this name to form the tag, as the expected text of the
    // team test shows.
    static constexpr std::string_view TypeName = "Tests.TeamHolder";
    CoreEngine::Scripts::Utils::NotifiableValue<CoreEngine::Scripts::GameTeam::TeamEnum> Team;
    // Writing and parsing both go through this one visit, so the name given here is the member's
    // name in the document in both directions.
    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("Team", self.Team);
    }
};

// A document that parses gives "<parsed>", which contains none of the expected fragments, so an
// input accepted by mistake fails its case.
std::string ParseError(const std::string& text) {
    auto parsed = SerializeHelper::Parse<PlayerGamestate>(text);
    return parsed.Ok() ? std::string("<parsed>") : parsed.ErrorText();
}

}  // namespace

TEST(SerializeHelper, BadInputEndsInAnErrorNamingWhatAndWhere) {
    // A reader that recursed into every bracket could run out of stack on this input; the limit of
    // 64 levels has to stop it first.
    const std::string deep(100000, '[');
    // The cases run from text that isn't JSON, through wrong kinds and ranges, to type tags. Two
    // numbers fail at different stages: 1e400 overflows a double and makes the JSON unreadable,
    // while 1e300 fits a double but not a float and is reported at its member. Array positions in
    // a path count from 0, so the "x" in [1,"x"] is at [1].
    const struct {
        std::string Input;
        std::string Message;  // a fragment of the error text
    } cases[] = {
        {"", "unreadable JSON"},
        {"not json", "unreadable JSON: parse error at line 1, column 2"},
        {R"({"Xp":)", "unreadable JSON"},
        {"{} x", "unreadable JSON"},
        {"{\"Nick\":{\"Value\":\"\xff\"}}", "unreadable JSON"},  // not UTF-8
        {R"({"Xp":{"Value":1e400}})", "unreadable JSON: number overflow"},
        {deep, "unreadable JSON: nested deeper than 64 levels"},
        {R"({"Unknown":)" + std::string(70, '[') + std::string(70, ']') + "}",
         "nested deeper than 64 levels"},
        {"[]", "$: expected an object, got an array"},
        {"null", "$: expected an object, got null"},
        {R"({"Xp":{"Value":1e300}})", "$.Xp.Value: the number 1e+300 is too big for a float"},
        {R"({"Xp":{"Value":"fast"}})", "$.Xp.Value: expected a number, got a string"},
        {R"({"Skin":{"Value":3000000000}})",
         "$.Skin.Value: expected a whole number from -2147483648 to 2147483647, got the number "
         "3000000000"},
        {R"({"Skin":{"Value":-3000000000}})", "$.Skin.Value: expected a whole number"},
        {R"({"Skin":{"Value":1.5}})", "$.Skin.Value: expected a whole number"},
        {R"({"Skin":{"Value":123456789012345678901234567890}})", "$.Skin.Value: expected a whole"},
        {R"({"Nick":{"Value":5}})", "$.Nick.Value: expected a string or null, got the number 5"},
        {R"({"Nick":"Player"})", "$.Nick: expected an object, got a string"},
        {R"({"Nick":null})", "$.Nick: expected an object, got null"},
        {R"({"IsHacker":{"Value":"true"}})", "$.IsHacker.Value: expected true or false"},
        {R"({"AttributesLevel":{}})", "$.AttributesLevel: expected an array, got an object"},
        {R"({"AttributesLevel":[1,"x"]})", "$.AttributesLevel[1]: expected a whole number"},
        {R"({"SkinBlock":[true,0]})", "$.SkinBlock[1]: expected true or false, got the number 0"},
        {R"({"Xp":{"Value":1},)" + StateTag + "}", "$: \"_type\" must be the first member"},
        {R"({"Xp":{"Value":1,"_type":"x"}})", "$.Xp: \"_type\" must be the first member"},
        {R"({"_type":5})", "$: expected a type tag string in \"_type\", got the number 5"},
        {R"({"_type":"CoreEngine.Scripts.Configs.DataHolder, BumperRally"})",
         "$: type tag 'CoreEngine.Scripts.Configs.DataHolder, BumperRally' does not name "
         "CoreEngine.Scripts.Modules.BasePlayerGamestate.PlayerGamestate"},
        {R"({"Xp":{"_type":"CoreEngine.Scripts.Utils.NotifiableValue<System.Int32>, BumperRally"}})",
         "$.Xp: type tag 'CoreEngine.Scripts.Utils.NotifiableValue<System.Int32>, BumperRally' "
         "does not name CoreEngine.Scripts.Utils.NotifiableValue<System.Single>"},
        {R"({"_type":"CoreEngine.Scripts.Modules.BasePlayerGamestate.PlayerGamestate, OtherGame"})",
         "does not name"},
    };
    for (const auto& c : cases) {
        const std::string error = ParseError(c.Input);
        // Only the first 80 characters of the input are printed, which keeps the 100000 brackets
        // out of a failure message.
        EXPECT_NE(error.find(c.Message), std::string::npos)
            << "input: " << c.Input.substr(0, 80) << "\nerror: " << error;
    }
}

TEST(SerializeHelper, RepeatedMemberIsReadTwiceSoTheLaterWins) {
    // Skin is read as 1, then 2, then 3, as the second object repeats Value as well. The empty
    // second SkinBlock must leave an empty list, so a repeated array replaces the earlier one and
    // does not add to it.
    auto parsed = SerializeHelper::Parse<PlayerGamestate>(
        R"({"Skin":{"Value":1},"Skin":{"Value":2,"Value":3},"SkinBlock":[true],"SkinBlock":[]})");
    ASSERT_TRUE(parsed.Ok()) << parsed.ErrorText();
    EXPECT_EQ(parsed.Value()->Skin.Value(), 3);
    EXPECT_TRUE(parsed.Value()->SkinBlock.empty());

    // Read twice means a bad first occurrence still fails the document.
    EXPECT_NE(ParseError(R"({"Skin":"bad","Skin":{"Value":2}})").find("$.Skin: expected an object"),
              std::string::npos);
}

TEST(SerializeHelper, AcceptsTagsThatNameTheDeclaredClassAndWholeFloatsForInts) {
    // The blank before the comma and the version at the end of the tag do not count. 2.0 is whole
    // and so fits an int, while 1.5 is refused above. A null array reads as empty, although an
    // object in that place is an error.
    auto parsed = SerializeHelper::Parse<PlayerGamestate>(
        R"({"_type":"CoreEngine.Scripts.Modules.BasePlayerGamestate.PlayerGamestate , BumperRally, Version=1.0.0.0",)"
        R"("Skin":{"Value":2.0},"AttributesLevel":null})");
    ASSERT_TRUE(parsed.Ok()) << parsed.ErrorText();
    EXPECT_EQ(parsed.Value()->Skin.Value(), 2);
    EXPECT_TRUE(parsed.Value()->AttributesLevel.empty());
}

TEST(SerializeHelper, FloatsUseTheShortestTextThatReadsBackToTheSameFloat) {
    // 16777217 is 2 to the 24th plus 1, which a float can't hold, so the literal is already
    // 16777216 before it is written. JSON has no numbers for the infinities and NaN, so these are
    // written as quoted strings and must be read back from them.
    const struct {
        float Value;
        const char* Text;  // null: only the round trip is checked
    } cases[] = {
        {0.1f, "0.1"},
        {100.0f, "100"},
        {-2.5f, "-2.5"},
        {1.0f / 3.0f, "0.33333334"},
        {16777217.0f, "16777216"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::lowest(), "-3.4028235e+38"},
        {std::numeric_limits<float>::infinity(), "\"Infinity\""},
        {-std::numeric_limits<float>::infinity(), "\"-Infinity\""},
        {std::numeric_limits<float>::quiet_NaN(), "\"NaN\""},
        {123456.79f, nullptr},
        {7.006492e-45f, nullptr},
    };
    for (const auto& c : cases) {
        PlayerGamestate state;
        state.Xp.SetValue(c.Value);
        const std::string text = SerializeHelper::ToString(state);
        if (c.Text) {
            // The closing brace ends the match right after the number; without it, "100" would
            // also be found at the start of "1000".
            const std::string member = std::string(R"(, BumperRally","Value":)") + c.Text + "}";
            EXPECT_NE(
                text.find(
                    R"("Xp":{"_type":"CoreEngine.Scripts.Utils.NotifiableValue<System.Single>)" +
                    member),
                std::string::npos)
                << c.Text << " in " << text;
        }
        auto parsed = SerializeHelper::Parse<PlayerGamestate>(text);
        ASSERT_TRUE(parsed.Ok()) << parsed.ErrorText();
        const float back = parsed.Value()->Xp.Value();
        // Comparing bytes is stricter than ==, which treats 0 and -0 as equal. NaN needs the
        // second condition because its bits may differ after the round trip, so any NaN is
        // accepted for it.
        EXPECT_EQ(std::memcmp(&back, &c.Value, sizeof back) == 0 ||
                      (std::isnan(back) && std::isnan(c.Value)),
                  true)
            << text;
    }
}

TEST(SerializeHelper, TextIsEscapedAndBadBytesAreReplacedSoTheDocumentStaysReadable) {
    PlayerGamestate state;
    // Mixes a quote, a backslash, a line break, a control character, a valid two-byte letter and
    // the byte ff, which cannot occur in UTF-8.
    state.Nick.SetValue(std::string("Q\"\\\n\x01 \xc3\xa9 \xff"));
    const std::string text = SerializeHelper::ToString(state);
    EXPECT_NE(text.find(R"("Value":"Q\"\\\n\u0001 é �")"), std::string::npos) << text;
    auto parsed = SerializeHelper::Parse<PlayerGamestate>(text);
    ASSERT_TRUE(parsed.Ok()) << parsed.ErrorText();
    // All but the last byte come back unchanged. The ff was replaced on writing by U+FFFD, the
    // bytes ef bf bd, so that original byte is lost for good.
    EXPECT_EQ(parsed.Value()->Nick.Value(), "Q\"\\\n\x01 \xc3\xa9 \xef\xbf\xbd");
}

TEST(SerializeHelper, ParsesEachDocumentKindFromTheSameReader) {
    // The configuration document goes through the same reader; its own rules are tested with
    // DataHolder.
    auto holder = SerializeHelper::Parse<DataHolder>(
        R"({"_type":"CoreEngine.Scripts.Configs.DataHolder, BumperRally","_list":[]})");
    ASSERT_TRUE(holder.Ok()) << holder.ErrorText();
    EXPECT_TRUE(holder.Value()->_list.empty());
    // An exact comparison: the text written must equal the text read, with the tag first and no
    // added spaces.
    EXPECT_EQ(SerializeHelper::ToString(*holder.Value()),
              R"({"_type":"CoreEngine.Scripts.Configs.DataHolder, BumperRally","_list":[]})");
}

TEST(SerializeHelper, TeamWrapperIsTaggedWithTheEnumAndRefusesNumbersThatNameNoTeam) {
    using CoreEngine::Scripts::GameTeam::TeamEnum;
    TeamHolder holder;
    holder.Team.SetValue(TeamEnum::Blue);
    const std::string text = SerializeHelper::ToString(holder);
    // The enum's name stands only in the tag; the value itself is written as its number, 2 for
    // Blue.
    EXPECT_EQ(
        text,
        R"({"_type":"Tests.TeamHolder, BumperRally","Team":{"_type":"CoreEngine.Scripts.Utils.)"
        R"(NotifiableValue<CoreEngine.Scripts.GameTeam.TeamEnum>, BumperRally","Value":2}})");
    auto parsed = SerializeHelper::Parse<TeamHolder>(text);
    ASSERT_TRUE(parsed.Ok()) << parsed.ErrorText();
    EXPECT_EQ(parsed.Value()->Team.Value(), TeamEnum::Blue);

    // 7 is a valid whole number, so it passes the check of kind and is refused only because no
    // team has it.
    auto bad = SerializeHelper::Parse<TeamHolder>(R"({"Team":{"Value":7}})");
    ASSERT_FALSE(bad.Ok());
    EXPECT_EQ(bad.ErrorText(),
              "$.Team.Value: 7 is no member of CoreEngine.Scripts.GameTeam.TeamEnum");
}
