/*
 * Turns a receipt's payload text into a PayloadData in two passes: the outer object yields the
 * json and signature strings, then the json string is itself parsed as the purchase data.
 */
#include "game/player/purchase/PayloadData.h"

#include <nlohmann/json.hpp>

#include "game/player/purchase/ReceiptFields.h"

namespace CoreEngine::Scripts::Modules::Purchase {

Platform::Result<PayloadData> PayloadData::FromJson(const std::string& payload) {
    nlohmann::json object;
    std::string problem;
    if (!ReceiptFields::ParseObject(payload, object, problem, "payload"))
        return Platform::Error{problem};
    PayloadData data;
    ReceiptFields fields(object, "payload");
    fields.Text("json", data.json);
    fields.Text("signature", data.signature);
    // One check covers both reads, because the reader keeps its first problem and skips the fields
    // after it.
    if (!fields.Good())
        return Platform::Error{fields.Problem()};
    auto purchase = Purchase::JsonData::FromJson(data.json);
    if (!purchase)
        return Platform::Error{purchase.ErrorText()};
    data.JsonData = std::move(purchase).Value();
    return data;
}

}  // namespace CoreEngine::Scripts::Modules::Purchase
