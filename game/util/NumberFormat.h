#pragma once

#include <cstdint>
#include <string>

namespace CoreEngine::Scripts::Utils {

/// How the views write numbers. Labels follow one convention everywhere: a comma between
/// groups of thousands and a point before decimals.
class NumberFormat {
public:
    /// A whole number grouped by thousands, no decimals: 25000 gives "25,000", -1234 "-1,234".
    static std::string Grouped(std::int64_t value);
    /// The shortest form that reads back as the same float, in fixed notation for the numbers a
    /// screen shows: 1.99f gives "1.99", 1.f "1", 1500.f "1500". Large or tiny magnitudes fall
    /// back to scientific notation.
    static std::string General(float value);
};

}  // namespace CoreEngine::Scripts::Utils
