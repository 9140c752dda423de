/*
 * Reads purchase data from JSON text into typed fields, giving either the filled record or an
 * error.
 */
#include "game/player/purchase/JsonData.h"

#include <nlohmann/json.hpp>

#include "game/player/purchase/ReceiptFields.h"

namespace CoreEngine::Scripts::Modules::Purchase {

Platform::Result<JsonData> JsonData::FromJson(const std::string& json) {
    nlohmann::json object;
    std::string problem;
    if (!ReceiptFields::ParseObject(json, object, problem, "purchase data"))
        return Platform::Error{problem};
    JsonData data;
    ReceiptFields fields(object, "purchase data");
    fields.Text("orderId", data.orderId);
    fields.Text("packageName", data.packageName);
    fields.Text("productId", data.productId);
    // Needs 64 bits: a day is 86,400,000 milliseconds, so a signed 32-bit count would overflow
    // after about 25 days.
    fields.Int64("purchaseTime", data.purchaseTime);
    fields.Int("purchaseState", data.purchaseState);
    fields.Text("purchaseToken", data.purchaseToken);
    // Checked once after all six reads, so a partly filled record is not returned.
    if (!fields.Good())
        return Platform::Error{fields.Problem()};
    return data;
}

}  // namespace CoreEngine::Scripts::Modules::Purchase
