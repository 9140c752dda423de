#pragma once

#include <string>
#include <vector>

#include "platform/store/ProductDefinition.h"

namespace Platform::Store {

/// The products to ask the store for, built before its initialisation.
class ConfigurationBuilder {
public:
    /// Adds a product; a second definition of the same id replaces the first.
    ConfigurationBuilder& AddProduct(const std::string& id, ProductType type);
    const std::vector<ProductDefinition>& Products() const { return _products; }

private:
    std::vector<ProductDefinition> _products;
};

}  // namespace Platform::Store
