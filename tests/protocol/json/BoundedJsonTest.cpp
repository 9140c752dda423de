#include "protocol/backend/MessagesJson.h"
#include "protocol/json/BoundedJson.h"

#include <gtest/gtest.h>

#include "protocol/backend/Messages.h"

namespace {

std::string Nested(int depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

}  // namespace

TEST(BoundedJson, RefusesNestingPastTheLimitAndOnlyThere) {
    struct Case {
        std::string Text;
        bool Ok;
        const char* Fragment;
    } cases[] = {
        {Nested(64), true, ""},
        {Nested(65), false, "nesting deeper than 64"},
        {"{\"a\":" + Nested(63) + "}", true, ""},
        {"{\"a\":" + Nested(64) + "}", false, "nesting deeper than 64"},
        // Brackets inside strings are text, not nesting.
        {"[\"" + std::string(10000, '[') + "\"]", true, ""},
        // Never closed: refused at the limit, long before the end of the text.
        {std::string(100000, '['), false, "nesting deeper than 64"},
        {"[1,", false, "parse error"},
    };
    for (const auto& c : cases) {
        nlohmann::json out;
        std::string problem;
        EXPECT_EQ(Protocol::Json::Parse(c.Text, out, &problem), c.Ok) << c.Text.substr(0, 80);
        if (!c.Ok) {
            EXPECT_TRUE(out.is_discarded());
            EXPECT_NE(problem.find(c.Fragment), std::string::npos) << problem;
        }
    }
}

// A small body whose analytics event nests 60,000 levels used to overflow the stack when the
// event's body was copied out of the parsed tree.
TEST(BoundedJson, DeepEventBodyIsAnInvalidRequest) {
    const std::string body =
        R"({"titleId":"t","events":[{"name":"e","body":{"x":)" + Nested(60000) + "}}]}";
    auto parsed = Protocol::Backend::Parse<Protocol::Backend::WriteEventsRequest>(body);
    ASSERT_FALSE(parsed.Ok());
    EXPECT_EQ(parsed.Error().Code, Protocol::Backend::ErrorCode::InvalidRequest);
    EXPECT_NE(parsed.Error().Message.find("nesting deeper than 64"), std::string::npos)
        << parsed.Error().Message;
}
