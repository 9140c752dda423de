#pragma once

namespace Platform::Store {

/// How a store product may be bought: a consumable again and again once each purchase is
/// confirmed, a non-consumable once per player.
enum class ProductType { Consumable, NonConsumable };

/// "Consumable" or "NonConsumable".
inline const char* ProductTypeName(ProductType type) {
    return type == ProductType::Consumable ? "Consumable" : "NonConsumable";
}

}  // namespace Platform::Store
