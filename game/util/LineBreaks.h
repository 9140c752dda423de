#pragma once

#include <string>
#include <string_view>

namespace CoreEngine::Scripts::Utils {

/// Content texts (vocabulary entries, skin descriptions) mark a line break as "<br>"; this is the
/// text with each one turned into a line feed.
std::string ReplaceLineBreaks(std::string_view text);

}  // namespace CoreEngine::Scripts::Utils
