#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace CoreEngine::Scripts::Modules::Vocabulary {

/// The user-facing texts by text id, filled once from the text resource "Vocabulary".
///
/// File format: lines split at line feeds only; each line cut at every comma; a line with at
/// least two pieces is an entry (id, text), later pieces ignored, nothing trimmed; "<br>" in a
/// text becomes a line feed. A repeated id stops the read there with one error line.
class Vocabulary {
public:
    /// Replaces the whole table with the entries of `text`; false when a repeated id cut it short.
    bool Init(std::string_view text);
    /// The text of `ids`, or `ids` itself when there is none.
    std::string Get(const std::string& ids) const;
    std::size_t Count() const { return _vocabulary.size(); }

private:
    std::unordered_map<std::string, std::string> _vocabulary;
};

}  // namespace CoreEngine::Scripts::Modules::Vocabulary
