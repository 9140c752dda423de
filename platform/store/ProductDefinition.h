#pragma once

#include <string>

#include "platform/store/ProductType.h"

namespace Platform::Store {

/// A product the game asks the store for: its id in the store and its kind.
struct ProductDefinition {
    std::string Id;
    ProductType Type = ProductType::Consumable;
};

}  // namespace Platform::Store
