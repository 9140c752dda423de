/*
 * Expands a comma-separated list of numbers and dashed ranges into single integers, in the order
 * written and with duplicates kept; one part that does not parse or breaks a bound rejects the
 * whole text.
 */
#include "apps/bumper-load/RangeList.h"

#include <sstream>

namespace BumperLoad {

std::optional<std::vector<int>> ParseRangeList(const std::string& text, int min, int max,
                                               int maxSpan) {
    std::vector<int> numbers;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        const auto dash = part.find('-');
        try {
            // A leading dash leaves an empty string here, stoi throws, and so negative numbers are
            // refused.
            const int first = std::stoi(part.substr(0, dash));
            const int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
            if (first < min || last < first || last > max || last - first > maxSpan)
                return std::nullopt;
            for (int number = first; number <= last; ++number)
                numbers.push_back(number);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (numbers.empty())
        return std::nullopt;
    return numbers;
}

}  // namespace BumperLoad
