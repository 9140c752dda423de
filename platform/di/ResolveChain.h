#pragma once

#include <string>
#include <typeinfo>
#include <vector>

namespace Platform {

/// What the container is building right now on this thread, outermost first, so that an error
/// deep inside a resolve can name the whole chain. Entries are formatted only on failure.
class ResolveChain {
public:
    /// Puts one entry on the chain while it lives: a type, and for a component the name of its
    /// object (which must outlive the guard).
    class [[nodiscard]] Guard {
    public:
        explicit Guard(const std::type_info& type, const std::string* objectName = nullptr);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    };

    /// "<what> while building 'Y' while building 'Z'", innermost first.
    static std::string Describe(const std::string& what);
    /// Logs "DiContainer: <Describe(what)>" as an error and throws a DiError with that text.
    [[noreturn]] static void Fail(const std::string& what);
    /// Number of entries on the chain.
    static std::size_t Depth();
};

}  // namespace Platform
