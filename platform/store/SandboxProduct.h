#pragma once

#include <string>
#include <vector>

#include "base/Result.h"
#include "platform/store/ProductMetadata.h"

namespace Platform::Store {

/// One product the sandbox store sells: what a store's own console would hold.
struct SandboxProduct {
    std::string Id;
    ProductMetadata Metadata;

    /// Reads {"products":[{"id","title","price" (cents),"currency"}]}; the error names the
    /// first entry that is wrong.
    static Result<std::vector<SandboxProduct>> ListFromJson(const std::string& text);
};

}  // namespace Platform::Store
