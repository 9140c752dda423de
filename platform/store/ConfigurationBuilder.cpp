/*
 * Collects products in order, one entry per id; adding an id again changes its type and keeps its
 * place.
 */
#include "platform/store/ConfigurationBuilder.h"

namespace Platform::Store {

ConfigurationBuilder& ConfigurationBuilder::AddProduct(const std::string& id, ProductType type) {
    for (auto& product : _products) {
        if (product.Id == id) {
            product.Type = type;
            return *this;
        }
    }
    _products.push_back({id, type});
    return *this;
}

}  // namespace Platform::Store
