#pragma once

#include <stdexcept>
#include <string>

namespace Platform {

/// A misuse of the service container found at run time: something unbound or circular was
/// resolved, a contract was bound twice, a bound component is gone. It is a programmer error,
/// thrown where it happens (after one error line in the log) so that nothing runs on with a
/// null; tests catch it.
class DiError : public std::logic_error {
public:
    explicit DiError(const std::string& message) : std::logic_error(message) {}
};

}  // namespace Platform
