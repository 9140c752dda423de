/*
 * Reads a receipt in layers: the outer JSON object first, then the payload text inside it, which
 * PayloadData::FromJson parses. The first layer that fails ends the reading with its error.
 */
#include "game/player/purchase/GooglePurchase.h"

#include <nlohmann/json.hpp>

#include "game/player/purchase/ReceiptFields.h"

namespace CoreEngine::Scripts::Modules::Purchase {

Platform::Result<GooglePurchase> GooglePurchase::FromJson(const std::string& json) {
    nlohmann::json object;
    std::string problem;
    if (!ReceiptFields::ParseObject(json, object, problem, "receipt"))
        return Platform::Error{problem};
    GooglePurchase receipt;
    ReceiptFields fields(object, "receipt");
    fields.Text("Store", receipt.Store);
    fields.Text("TransactionID", receipt.TransactionID);
    fields.Text("Payload", receipt.Payload);
    // One check covers the three fields above, and the payload is parsed only when they were read
    // well.
    if (!fields.Good())
        return Platform::Error{fields.Problem()};
    auto payload = Purchase::PayloadData::FromJson(receipt.Payload);
    if (!payload)
        return Platform::Error{payload.ErrorText()};
    receipt.PayloadData = std::move(payload).Value();
    return receipt;
}

}  // namespace CoreEngine::Scripts::Modules::Purchase
