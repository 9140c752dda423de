#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CoreEngine::Scripts::Modules::Shop {

/// One offer of the shop, built from the backend's catalogue.
class ShopItem {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Modules.Shop.ShopItem";

    /// Every price, currency code to amount, in the catalogue's order; "RM" marks real money
    /// (in hundredths of the money unit).
    std::vector<std::pair<std::string, std::uint32_t>> Price;
    /// Currency code of the price that is shown and paid.
    std::string mainCurrency;
    /// Amount of that price.
    std::uint32_t mainPrize = 0;
    /// Amount of currency the item grants.
    std::uint32_t valueAdd = 0;
    /// Code of the currency granted ("C0" coins, "C1" gold).
    std::string addCurrency;
    /// Bonus percentage shown on the button.
    int bonus = 0;
    /// The catalogue's display name.
    std::string DisplayName;
    /// Item id, the same in the backend's catalogue and in the platform's store.
    std::string Sku;
    /// Whether the item can be bought again and again.
    bool Comsumable = false;

    /// Whether one of the prices is in real money ("RM").
    bool RealMoney() const;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("Price", self.Price);
        visit("mainCurrency", self.mainCurrency);
        visit("mainPrize", self.mainPrize);
        visit("valueAdd", self.valueAdd);
        visit("addCurrency", self.addCurrency);
        visit("bonus", self.bonus);
        visit("DisplayName", self.DisplayName);
        visit("Sku", self.Sku);
        visit("Comsumable", self.Comsumable);
    }
};

}  // namespace CoreEngine::Scripts::Modules::Shop
