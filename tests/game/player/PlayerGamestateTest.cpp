/*
 * Pins down the JSON form of the saved player state, since documents written earlier must stay
 * readable. The helpers build document text, and the tests compare it with what the serializer
 * writes, or parse it and look at the fields. They cover a fresh state, a full round trip, and
 * documents with absent members or absent values, which lead to different defaults.
 */
#include "game/player/PlayerGamestate.h"

#include <gtest/gtest.h>

#include <string>

#include "game/util/SerializeHelper.h"

using CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate;
using CoreEngine::Scripts::Utils::SerializeHelper;

namespace {

// The value is pasted in as raw JSON, so a string argument must bring its own quotes, as in
// R"("A")", while numbers and booleans go in bare.
std::string Wrapper(const std::string& valueType, const std::string& value) {
    return R"({"_type":"CoreEngine.Scripts.Utils.NotifiableValue<)" + valueType +
           R"(>, BumperRally","Value":)" + value + "}";
}

// Members stand in the order the serializer writes them and without spaces, because the round-trip
// test compares whole texts. Levels and blocks are plain arrays, without the wrapper object.
std::string Document(const std::string& nick, const std::string& life, const std::string& xp,
                     const std::string& hacker, const std::string& skin, const std::string& levels,
                     const std::string& blocks) {
    return R"({"_type":"CoreEngine.Scripts.Modules.BasePlayerGamestate.PlayerGamestate, BumperRally","Nick":)" +
           Wrapper("System.String", nick) + R"(,"Life":)" + Wrapper("System.Single", life) +
           R"(,"Xp":)" + Wrapper("System.Single", xp) + R"(,"IsHacker":)" +
           Wrapper("System.Boolean", hacker) + R"(,"Skin":)" + Wrapper("System.Int32", skin) +
           R"(,"AttributesLevel":)" + levels + R"(,"SkinBlock":)" + blocks + "}";
}

// A parse error is reported without ending the test, and a fresh state is returned in its place,
// so callers can dereference the result either way.
std::shared_ptr<PlayerGamestate> ParseOk(const std::string& text) {
    auto parsed = SerializeHelper::Parse<PlayerGamestate>(text);
    EXPECT_TRUE(parsed.Ok()) << (parsed.Ok() ? "" : parsed.ErrorText());
    return parsed.Ok() ? parsed.Value() : std::make_shared<PlayerGamestate>();
}

}  // namespace

TEST(PlayerGamestate, FreshStateWritesEveryFieldInOrderWithItsDefault) {
    // The adjacent literals join into one line of text. Any change in member order, type name,
    // spacing or default makes the comparison fail.
    const std::string expected =
        R"({"_type":"CoreEngine.Scripts.Modules.BasePlayerGamestate.PlayerGamestate, BumperRally",)"
        R"("Nick":{"_type":"CoreEngine.Scripts.Utils.NotifiableValue<System.String>, BumperRally","Value":"Player"},)"
        R"("Life":{"_type":"CoreEngine.Scripts.Utils.NotifiableValue<System.Single>, BumperRally","Value":0},)"
        R"("Xp":{"_type":"CoreEngine.Scripts.Utils.NotifiableValue<System.Single>, BumperRally","Value":0},)"
        R"("IsHacker":{"_type":"CoreEngine.Scripts.Utils.NotifiableValue<System.Boolean>, BumperRally","Value":false},)"
        R"("Skin":{"_type":"CoreEngine.Scripts.Utils.NotifiableValue<System.Int32>, BumperRally","Value":0},)"
        R"("AttributesLevel":[],"SkinBlock":[]})";
    EXPECT_EQ(SerializeHelper::ToString(PlayerGamestate{}), expected);
}

TEST(PlayerGamestate, ParsedDocumentSerializesBackToTheSameText) {
    // 87.5 and 1234.25 are exact in binary floating point, so they can come back as the same
    // digits.
    const std::string text = Document(R"("Player48213")", "87.5", "1234.25", "true", "2",
                                      "[3,0,10,1]", "[false,true,false,true]");
    auto state = ParseOk(text);
    EXPECT_EQ(state->Nick.Value(), "Player48213");
    EXPECT_FLOAT_EQ(state->Life.Value(), 87.5f);
    EXPECT_FLOAT_EQ(state->Xp.Value(), 1234.25f);
    EXPECT_TRUE(state->IsHacker.Value());
    EXPECT_EQ(state->Skin.Value(), 2);
    EXPECT_EQ(state->AttributesLevel, (std::vector<int>{3, 0, 10, 1}));
    EXPECT_EQ(state->SkinBlock, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(SerializeHelper::ToString(*state), text);
}

TEST(PlayerGamestate, MissingMembersKeepTheConstructorValues) {
    // A document written before SkinBlock existed, members in another order, one unknown.
    auto state = ParseOk(R"({"Skin":)" + Wrapper("System.Int32", "1") +
                         R"(,"Future":{"deep":[1,2,{"x":null}]},"AttributesLevel":[4]})");
    // An absent member leaves the field as the constructor made it: no blocks, the nickname
    // "Player", not a hacker. The unknown nested member is skipped without an error.
    EXPECT_TRUE(state->SkinBlock.empty());
    EXPECT_EQ(state->Nick.Value(), "Player");
    EXPECT_EQ(state->Skin.Value(), 1);
    EXPECT_EQ(state->AttributesLevel, std::vector<int>{4});
    EXPECT_FALSE(state->IsHacker.Value());
}

// Here the member is present but has no Value, which is a different case from a missing member:
// the nickname becomes absent instead of staying "Player", and the skin becomes 0.
TEST(PlayerGamestate, WrapperWithoutValueHoldsTheTypeDefaultNotTheConstructorValue) {
    auto state = ParseOk(
        R"({"Nick":{"_type":"CoreEngine.Scripts.Utils.NotifiableValue<System.String>, BumperRally"},"Skin":{}})");
    EXPECT_FALSE(state->Nick.Value().has_value());
    EXPECT_EQ(state->Skin.Value(), 0);
    // Written back, the absent nickname is null, and reads back absent again.
    const std::string text = SerializeHelper::ToString(*state);
    // Searches for the one fragment, since the rest of the document does not matter here. The null
    // has to be written out, because leaving the whole member away would read back as "Player".
    EXPECT_NE(
        text.find(
            R"("Nick":{"_type":"CoreEngine.Scripts.Utils.NotifiableValue<System.String>, BumperRally","Value":null})"),
        std::string::npos);
    EXPECT_FALSE(ParseOk(text)->Nick.Value().has_value());
}

TEST(PlayerGamestate, ParsedValuesHaveNoSubscribers) {
    auto state = ParseOk(Document(R"("A")", "1", "2", "false", "0", "[]", "[]"));
    // The counts are unsigned, so a sum of zero means that both are zero.
    EXPECT_EQ(state->Nick.SubscriberCount() + state->Xp.SubscriberCount(), 0u);
}
