#pragma once

#include <string>

#include "base/Result.h"
#include "game/player/purchase/JsonData.h"

namespace CoreEngine::Scripts::Modules::Purchase {

/// The store-specific payload of a receipt: the purchase data and its signature.
class PayloadData {
public:
    Purchase::JsonData JsonData;  // read from `json`
    /// Base64 of the store's signature over `json`.
    std::string signature;
    /// The purchase data, exactly the signed text.
    std::string json;

    /// Reads the payload and then its purchase data.
    static Platform::Result<PayloadData> FromJson(const std::string& payload);
};

}  // namespace CoreEngine::Scripts::Modules::Purchase
