/*
 * Reads the sandbox catalogue from JSON, checking each entry before copying it. An id and a price
 * are required, while title and currency are optional. The first bad entry ends the reading with
 * an error, so a caller gets the full list or none of it.
 */
#include "platform/store/SandboxProduct.h"

#include <nlohmann/json.hpp>

#include "protocol/json/BoundedJson.h"

namespace Platform::Store {

Result<std::vector<SandboxProduct>> SandboxProduct::ListFromJson(const std::string& text) {
    nlohmann::json document;
    Protocol::Json::Parse(text, document);
    // The order matters: the document must be known to be an object before its "products" member
    // is looked up.
    if (document.is_discarded() || !document.is_object() || !document.contains("products") ||
        !document["products"].is_array())
        return Error{"store products: expected {\"products\": [...]}"};
    std::vector<SandboxProduct> products;
    for (std::size_t i = 0; i < document["products"].size(); ++i) {
        const auto& entry = document["products"][i];
        // Entries are counted from 0 in error texts.
        const std::string where = "store products: entry " + std::to_string(i);
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string() ||
            entry["id"].get<std::string>().empty())
            return Error{where + " has no id"};
        // Prices are whole cents: 499 and 0 pass, while 4.99 and -1 are refused.
        if (!entry.contains("price") || !entry["price"].is_number_integer() ||
            entry["price"].get<std::int64_t>() < 0)
            return Error{where + " has no price in cents"};
        SandboxProduct product;
        product.Id = entry["id"].get<std::string>();
        product.Metadata.PriceCents = entry["price"].get<std::int64_t>();
        // A missing title, or one that is not a string, falls back to the id rather than failing.
        product.Metadata.Title = entry.contains("title") && entry["title"].is_string()
                                     ? entry["title"].get<std::string>()
                                     : product.Id;
        if (entry.contains("currency") && entry["currency"].is_string())
            product.Metadata.IsoCurrencyCode = entry["currency"].get<std::string>();
        products.push_back(std::move(product));
    }
    return products;
}

}  // namespace Platform::Store
