#pragma once

#include <string>

#include "base/Result.h"
#include "game/player/purchase/PayloadData.h"

namespace CoreEngine::Scripts::Modules::Purchase {

/// A store receipt as the store publishes it: which store, the transaction and the payload.
class GooglePurchase {
public:
    Purchase::PayloadData PayloadData;  // read from `Payload`
    std::string Store;
    std::string TransactionID;
    /// The store-specific payload, itself a JSON text.
    std::string Payload;

    /// Reads the receipt, then its payload and purchase data; the error names what was wrong.
    static Platform::Result<GooglePurchase> FromJson(const std::string& json);
};

}  // namespace CoreEngine::Scripts::Modules::Purchase
