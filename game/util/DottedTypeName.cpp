/*
 * Copies a type's C++ name and puts one dot in place of each "::".
 */
#include "game/util/DottedTypeName.h"

#include "platform/di/TypeName.h"

namespace CoreEngine::Scripts::Utils {

std::string DottedTypeName(const std::type_info& type) {
    const std::string name = Platform::TypeName::Of(type);
    std::string dotted;
    dotted.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        // The length test comes first, so a last single colon is copied without reading past the
        // end.
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            dotted.push_back('.');
            ++i;
        } else {
            dotted.push_back(name[i]);
        }
    }
    return dotted;
}

}  // namespace CoreEngine::Scripts::Utils
