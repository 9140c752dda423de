/*
 * Checks how backend messages travel as JSON text and how failures are reported. Messages are
 * written out, parsed back and compared; bad bodies must come back as an error result that names
 * the offending field. Error reports are followed through their own body format as well.
 */
#include "protocol/backend/Messages.h"
#include "protocol/backend/MessagesJson.h"

#include <gtest/gtest.h>

using namespace Protocol::Backend;

TEST(BackendMessages, CatalogueKeepsPriceAndItemOrderThroughJson) {
    GetCatalogItemsResponse response;
    response.CatalogVersion = "shop1";
    // Neither the items nor their prices are in alphabetical order, so a container that sorts its
    // keys on the way would fail the comparison.
    response.Items.push_back({"b_item", "B", {{"RM", 199}, {"C1", 5}}, {{"C0", 1000}}, true});
    response.Items.push_back({"a_item", "A", {{"C1", 50}}, {{"C1", 1}, {"C0", 2}}, false});
    auto back = Parse<GetCatalogItemsResponse>(ToJson(response).dump());
    ASSERT_TRUE(back.Ok()) << back.Error().Message;
    ASSERT_EQ(back.Value().Items.size(), 2u);
    EXPECT_EQ(back.Value().Items[0], response.Items[0]);
    EXPECT_EQ(back.Value().Items[1], response.Items[1]);
}

TEST(BackendMessages, BadBodiesAreReportedNotThrown) {
    // A body and a part of the message it must give. 18446744073709551615 is 2^64 - 1, a whole
    // number that does not fit a signed 64-bit amount.
    struct Case {
        const char* Body;
        const char* Fragment;
    } cases[] = {
        {"not json", "not valid JSON"},
        {"[1,2]", "not a JSON object"},
        {R"({"titleId":"t","virtualCurrency":"C0"})", "body.amount is missing"},
        {R"({"titleId":"t","virtualCurrency":"C0","amount":1.5})", "body.amount must be a whole"},
        {R"({"titleId":"t","virtualCurrency":"C0","amount":18446744073709551615})",
         "body.amount must be a whole"},
        {R"({"titleId":7,"virtualCurrency":"C0","amount":1})", "body.titleId must be a string"},
    };
    for (const auto& c : cases) {
        auto parsed = Parse<SubtractCurrencyRequest>(c.Body);
        ASSERT_FALSE(parsed.Ok()) << c.Body;
        EXPECT_EQ(parsed.Error().Code, ErrorCode::InvalidRequest);
        EXPECT_NE(parsed.Error().Message.find(c.Fragment), std::string::npos)
            << c.Body << " -> " << parsed.Error().Message;
    }
}

TEST(BackendMessages, ErrorBodyRoundTripsCodeAndText) {
    ErrorReport report = MakeError(ErrorCode::InsufficientFunds, "C0 balance 50, asked 100");
    // MakeError puts the code's own description in front of the detail it is given.
    EXPECT_EQ(report.Message, "insufficient funds: C0 balance 50, asked 100");
    ErrorReport back;
    ASSERT_TRUE(ReadErrorBody(ErrorBody(report), back));
    EXPECT_EQ(back.Code, ErrorCode::InsufficientFunds);
    EXPECT_EQ(back.Message, report.Message);
    EXPECT_EQ(back.Text(), "InsufficientFunds: insufficient funds: C0 balance 50, asked 100");
    // Valid JSON without an error in it is not taken for an error report.
    EXPECT_FALSE(ReadErrorBody("{}", back));
    EXPECT_EQ(Describe(ErrorCode::InsufficientFunds).HttpStatus, 409);
}
