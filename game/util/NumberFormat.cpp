/*
 * Formats whole numbers with grouped thousands and floats in their shortest exact form.
 */
#include "game/util/NumberFormat.h"

#include <charconv>
#include <cmath>

namespace CoreEngine::Scripts::Utils {

std::string NumberFormat::Grouped(std::int64_t value) {
    // Through the unsigned magnitude so that the lowest value does not overflow.
    const bool negative = value < 0;
    // Two's complement negation: -1234 becomes 1234, and the lowest value becomes 2^63, which only
    // the unsigned type can hold.
    std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (negative)
        out.push_back('-');
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: in 25000 that is before the
        // third digit, giving 25,000.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

std::string NumberFormat::General(float value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    const float magnitude = std::fabs(value);
    // Outside these limits to_chars picks the shorter notation itself. Zero is named separately
    // because it lies below the lower limit.
    const bool fixed = magnitude == 0.f || (magnitude >= 1e-5f && magnitude < 1e15f);
    const auto result =
        fixed ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
              : std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // Negative zero would otherwise show a minus sign.
    return text == "-0" ? "0" : text;
}

}  // namespace CoreEngine::Scripts::Utils
