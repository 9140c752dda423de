#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/util/NotifiableValue.h"

namespace CoreEngine::Scripts::Utils {

/// A class that documents can hold: a dotted class name and its fields in declaration order,
/// `template <class Self, class Visit> static void Reflect(Self&, Visit&&)`.
template <typename T>
concept Reflectable = requires {
    { T::TypeName } -> std::convertible_to<std::string_view>;
};

/// The "_type" tags of documents: the dotted class name, ", " and the module name.
class TypeTag {
public:
    static constexpr std::string_view Module = "BumperRally";

    /// "Dotted.Class, BumperRally".
    static std::string Make(std::string_view dottedClassName);

    /// The class a tag names: the text before the first comma outside angle brackets, trimmed.
    /// Nothing when the tag names another module. Version details after the module are allowed.
    static std::optional<std::string> ClassName(std::string_view tag);

    /// The dotted name of a value type or of a class that documents hold.
    template <typename T>
    static std::string DottedName() {
        if constexpr (Reflectable<T>) {
            return std::string(T::TypeName);
        } else if constexpr (std::is_same_v<T, std::optional<std::string>> ||
                             std::is_same_v<T, std::string>) {
            return "System.String";
        } else if constexpr (std::is_same_v<T, bool>) {
            return "System.Boolean";
        } else if constexpr (std::is_same_v<T, float>) {
            return "System.Single";
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            return "System.Int32";
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
            return "System.UInt32";
        } else if constexpr (std::is_enum_v<T>) {
            return DottedEnumName(T{});  // found next to the enum
        } else {
            static_assert(sizeof(T) == 0, "no dotted name for this type");
        }
    }

    /// The dotted name of the wrapper NotifiableValue<T>.
    template <typename T>
    static std::string WrapperName() {
        return "CoreEngine.Scripts.Utils.NotifiableValue<" + DottedName<T>() + ">";
    }
};

}  // namespace CoreEngine::Scripts::Utils
