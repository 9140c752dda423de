/*
 * Joins a class name and the module into a tag, and splits a tag back, rejecting other modules.
 */
#include "game/util/TypeTag.h"

namespace CoreEngine::Scripts::Utils {

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::string TypeTag::Make(std::string_view dottedClassName) {
    std::string tag(dottedClassName);
    tag += ", ";
    tag += Module;
    return tag;
}

std::optional<std::string> TypeTag::ClassName(std::string_view tag) {
    // Counts open angle brackets: in "A<B, C>, BumperRally" the comma after B sits at depth 1 and
    // is passed over, while the one after ">" splits the tag.
    int depth = 0;
    std::size_t comma = std::string_view::npos;
    for (std::size_t i = 0; i < tag.size() && comma == std::string_view::npos; ++i) {
        if (tag[i] == '<')
            ++depth;
        if (tag[i] == '>')
            --depth;
        if (tag[i] == ',' && depth == 0)
            comma = i;
    }
    if (comma == std::string_view::npos)
        return std::nullopt;
    // Cutting at the next comma drops trailing details; without one, find returns npos and the
    // whole rest is taken.
    std::string_view rest = tag.substr(comma + 1);
    std::string_view module = Trim(rest.substr(0, rest.find(',')));
    if (module != Module)
        return std::nullopt;
    std::string_view name = Trim(tag.substr(0, comma));
    if (name.empty())
        return std::nullopt;
    return std::string(name);
}

}  // namespace CoreEngine::Scripts::Utils
