#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace BumperLoad {

/// Numbers and ranges such as "1,4-6" (as taskset -c takes CPUs), each within [min, max] and no
/// range wider than `maxSpan`; nothing when the text is empty or holds anything else.
std::optional<std::vector<int>> ParseRangeList(const std::string& text, int min, int max,
                                               int maxSpan = std::numeric_limits<int>::max());

}  // namespace BumperLoad
