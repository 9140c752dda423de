#pragma once

#include <cstdint>
#include <string>

#include "base/Result.h"

namespace CoreEngine::Scripts::Modules::Purchase {

/// The purchase data of a store receipt: the text the store signed.
class JsonData {
public:
    std::string orderId;
    std::string packageName;
    std::string productId;
    /// Milliseconds since 1970.
    std::int64_t purchaseTime = 0;
    /// 0: purchased.
    int purchaseState = 0;
    std::string purchaseToken;

    /// Reads the purchase data; the error names the field that is missing or wrong.
    static Platform::Result<JsonData> FromJson(const std::string& json);
};

}  // namespace CoreEngine::Scripts::Modules::Purchase
