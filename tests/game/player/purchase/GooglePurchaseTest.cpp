/*
 * Checks the parsing of a receipt that nests JSON as text inside JSON: the receipt holds a Payload
 * text, which holds a json text with the purchase data. One test reads a good receipt through all
 * three layers, the other damages one layer at a time and expects an error naming that layer and
 * its problem.
 */
#include "game/player/purchase/GooglePurchase.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace CoreEngine::Scripts::Modules::Purchase;

namespace {

// Builds the layers from the inside out, dumping each to text before it goes into the next. A JSON
// string is inserted as it stands and not dumped again, which lets a caller plant broken text such
// as "{oops" as the innermost layer.
std::string Receipt(const nlohmann::json& data, const std::string& signature = "c2ln") {
    const std::string payload = nlohmann::json{
        {"json", data.is_string() ? data.get<std::string>() : data.dump()},
        {"signature", signature}}.dump();
    return nlohmann::json{
        {"Store", "SandboxStore"}, {"TransactionID", "SBX.1"}, {"Payload", payload}}
        .dump();
}

const nlohmann::json Data = {{"orderId", "SBX.1"},          {"packageName", "com.bumperrally.game"},
                             {"productId", "coins_pack_2"}, {"purchaseTime", 1700000000123},
                             {"purchaseState", 0},          {"purchaseToken", "tok"}};

}  // namespace

TEST(GooglePurchase, ReadsTheReceiptItsPayloadAndThePurchaseDataInside) {
    auto read = GooglePurchase::FromJson(Receipt(Data));
    ASSERT_TRUE(read) << read.ErrorText();
    const GooglePurchase& receipt = read.Value();
    EXPECT_EQ(receipt.Store, "SandboxStore");
    EXPECT_EQ(receipt.TransactionID, "SBX.1");
    EXPECT_EQ(receipt.PayloadData.signature, "c2ln");
    EXPECT_EQ(receipt.PayloadData.json, Data.dump());  // the signed text, byte for byte
    EXPECT_EQ(receipt.PayloadData.JsonData.orderId, "SBX.1");
    EXPECT_EQ(receipt.PayloadData.JsonData.packageName, "com.bumperrally.game");
    EXPECT_EQ(receipt.PayloadData.JsonData.productId, "coins_pack_2");
    // This value is far above the 32-bit range, so it also shows that the time is kept in a wider
    // type.
    EXPECT_EQ(receipt.PayloadData.JsonData.purchaseTime, 1700000000123);
    EXPECT_EQ(receipt.PayloadData.JsonData.purchaseState, 0);
    EXPECT_EQ(receipt.PayloadData.JsonData.purchaseToken, "tok");
}

TEST(GooglePurchase, NamesWhatIsWrongInABadReceipt) {
    // Erases from a copy, so the shared Data stays complete for the other cases.
    auto without = [](const char* key) {
        nlohmann::json data = Data;
        data.erase(key);
        return data;
    };
    nlohmann::json hugeState = Data;
    // 2^40 does not fit in 32 bits, and its low 32 bits are zero. Plain truncation would turn it
    // into 0, the same state as in the good receipt, so the parser has to report it.
    hugeState["purchaseState"] = 1LL << 40;
    const struct {
        std::string Text;
        const char* Problem;
    } cases[] = {
        {"not json", "receipt is not a JSON object"},
        {"[1,2]", "receipt is not a JSON object"},
        {R"({"Store":"s","TransactionID":"t"})", "receipt has no Payload"},
        {R"({"Store":"s","TransactionID":"t","Payload":7})", "receipt.Payload is not a text"},
        {R"({"Store":"s","TransactionID":"t","Payload":"{\"json\":\"{}\"}"})",
         "payload has no signature"},
        {Receipt(nlohmann::json("{oops")), "purchase data is not a JSON object"},
        {Receipt(without("orderId")), "purchase data has no orderId"},
        {Receipt(without("purchaseTime")), "purchase data has no purchaseTime"},
        {Receipt(hugeState), "purchase data.purchaseState is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        auto read = GooglePurchase::FromJson(c.Text);
        // An assertion and not an expectation, because the error text is read next and exists for
        // a failed read.
        ASSERT_FALSE(read);
        EXPECT_EQ(read.ErrorText(), c.Problem);
    }
}
