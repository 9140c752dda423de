/*
 * Copies a text in one pass and turns each exact "<br>" into a line feed; other spellings, such as
 * "<br/>" or "<BR>", stay as they are.
 */
#include "game/util/LineBreaks.h"

namespace CoreEngine::Scripts::Utils {

std::string ReplaceLineBreaks(std::string_view text) {
    constexpr std::string_view Break = "<br>";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, Break.size(), Break) == 0) {
            out.push_back('\n');
            i += Break.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

}  // namespace CoreEngine::Scripts::Utils
