#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace Platform {

/// A stretch of text in one colour.
struct TextRun {
    std::string Text;
    Color Colour;
    bool operator==(const TextRun&) const = default;
};

/// Reads <color=#RRGGBBAA>...</color> (or #RRGGBB) tags, which may nest. A tag that is not
/// well formed, or a closing tag with nothing open, stays in the text as written; a tag left
/// open runs to the end. "&lt;" stands for a literal '<' and "&amp;" for a literal '&' (any
/// other '&' is itself), so text from outside can be shown as written inside markup.
class TextMarkup {
public:
    /// Runs in order, untagged text in `base`; adjacent runs of one colour are merged and
    /// empty runs dropped.
    static std::vector<TextRun> Parse(std::string_view text, Color base);
    /// The text without any tags that Parse would honour.
    static std::string Strip(std::string_view text);
    /// `text` written so that Parse shows it literally: '&' as "&amp;", '<' as "&lt;". Text
    /// without either comes back unchanged.
    static std::string Escape(std::string_view text);
};

}  // namespace Platform
