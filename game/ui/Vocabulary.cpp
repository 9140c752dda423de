/*
 * Parses the text table in one pass and answers lookups from a hash map. Get falls back to the id,
 * so a text without an entry shows up as its own id.
 */
#include "game/ui/Vocabulary.h"

#include "base/Log.h"
#include "game/util/LineBreaks.h"

namespace CoreEngine::Scripts::Modules::Vocabulary {
bool Vocabulary::Init(std::string_view text) {
    _vocabulary.clear();
    std::size_t lineStart = 0;
    // With "ab" the first pass sets lineStart to 3, past the size of 2, and the loop ends.
    while (lineStart <= text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        const std::size_t firstComma = line.find(',');
        if (firstComma == std::string_view::npos)
            continue;
        const std::size_t secondComma = line.find(',', firstComma + 1);
        const std::string id(line.substr(0, firstComma));
        // For "a,b,c" the commas are at 1 and 3, so the length is 3 - 1 - 1 = 1 and the body is
        // "b".
        const std::string_view body = line.substr(
            firstComma + 1, secondComma == std::string_view::npos ? std::string_view::npos
                                                                  : secondComma - firstComma - 1);
        // emplace keeps the first text of a repeated id, and the entries read so far stay usable.
        if (!_vocabulary.emplace(id, Utils::ReplaceLineBreaks(body)).second) {
            Platform::Log::Error("Vocabulary: repeated id " + id +
                                 "; the rest of the file is not read");
            return false;
        }
    }
    return true;
}

std::string Vocabulary::Get(const std::string& ids) const {
    const auto it = _vocabulary.find(ids);
    return it == _vocabulary.end() ? ids : it->second;
}

}  // namespace CoreEngine::Scripts::Modules::Vocabulary
