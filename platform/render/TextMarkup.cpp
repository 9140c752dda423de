/*
 * Splits marked-up text into coloured runs in one left-to-right scan. Parse keeps a stack of open
 * colours and a buffer of pending characters, and the buffer becomes a run just before the colour
 * changes and once more at the end. Strip joins the runs Parse returns, so both agree on what
 * counts as a tag, and Escape writes the entities that Parse turns back into characters.
 */
#include "platform/render/TextMarkup.h"

#include <optional>

namespace Platform {
namespace {

constexpr std::string_view OpenPrefix = "<color=#";
constexpr std::string_view CloseTag = "</color>";
constexpr std::string_view LessThan = "&lt;";
constexpr std::string_view Ampersand = "&amp;";

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

// An opening tag at the start of `text`: its colour and length.
std::optional<std::pair<Color, std::size_t>> OpenTag(std::string_view text) {
    if (!text.starts_with(OpenPrefix))
        return std::nullopt;
    const std::size_t close = text.find('>', OpenPrefix.size());
    if (close == std::string_view::npos)
        return std::nullopt;
    const std::string_view hex = text.substr(OpenPrefix.size(), close - OpenPrefix.size());
    if (hex.size() != 6 && hex.size() != 8)
        return std::nullopt;
    unsigned value = 0;
    for (char c : hex) {
        auto digit = HexDigit(c);
        if (!digit)
            return std::nullopt;
        value = value * 16 + static_cast<unsigned>(*digit);
    }
    // Six digits gain an opaque alpha in the low byte: 336699 becomes 0x336699ff, the same value
    // that 336699ff gives.
    if (hex.size() == 6)
        value = (value << 8) | 0xffu;
    // The index of '>' counts from the start of the tag, so one more is the tag's whole length.
    return std::pair{Color::FromRgba(value), close + 1};
}

}  // namespace

std::vector<TextRun> TextMarkup::Parse(std::string_view text, Color base) {
    std::vector<TextRun> runs;
    // The base colour at the bottom is never popped, so the top can be read at any time.
    std::vector<Color> stack{base};
    std::string current;
    // Must run before the stack changes, because the pending text takes the colour on top. Text on
    // either side of an empty tag pair merges into one run here.
    auto flush = [&] {
        if (current.empty())
            return;
        if (!runs.empty() && runs.back().Colour == stack.back())
            runs.back().Text += current;
        else
            runs.push_back({current, stack.back()});
        current.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const std::string_view rest = text.substr(i);
            if (auto tag = OpenTag(rest)) {
                flush();
                stack.push_back(tag->first);
                i += tag->second;
                continue;
            }
            // With only the base colour left, the closing tag falls through and is copied as
            // ordinary text.
            if (rest.starts_with(CloseTag) && stack.size() > 1) {
                flush();
                stack.pop_back();
                i += CloseTag.size();
                continue;
            }
        } else if (text[i] == '&') {
            const std::string_view rest = text.substr(i);
            if (rest.starts_with(LessThan)) {
                // The decoded character goes straight to the buffer and is not scanned again, so
                // "&amp;lt;" yields the text "&lt;" and not '<'.
                current += '<';
                i += LessThan.size();
                continue;
            }
            if (rest.starts_with(Ampersand)) {
                current += '&';
                i += Ampersand.size();
                continue;
            }
        }
        current += text[i++];
    }
    flush();
    return runs;
}

std::string TextMarkup::Strip(std::string_view text) {
    std::string plain;
    for (const auto& run : Parse(text, Color::White()))
        plain += run.Text;
    return plain;
}

std::string TextMarkup::Escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // Each input character is looked at once, so the '&' of an entity just written is not
        // escaped again.
        if (c == '<')
            escaped += LessThan;
        else if (c == '&')
            escaped += Ampersand;
        else
            escaped += c;
    }
    return escaped;
}

}  // namespace Platform
