#pragma once

#include <string>
#include <typeinfo>

namespace Platform {

/// Readable C++ names of types, for error and log lines ("Game::WindowManager").
class TypeName {
public:
    /// The demangled name of the type; cached, so cheap after the first call per type.
    template <typename T>
    static const std::string& Of() {
        static const std::string name = Demangle(typeid(T).name());
        return name;
    }
    /// The demangled name of a (dynamic) type.
    static std::string Of(const std::type_info& type) { return Demangle(type.name()); }
    /// Demangles a compiler type name; returns it unchanged when it cannot.
    static std::string Demangle(const char* mangled);
};

}  // namespace Platform
