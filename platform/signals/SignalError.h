#pragma once

#include <stdexcept>
#include <string>

namespace Platform {

/// A misuse of the signal bus (a signal fired or subscribed to without a declaration in reach,
/// or declared twice). A programmer error: thrown where it happens, after one error line.
class SignalError : public std::logic_error {
public:
    explicit SignalError(const std::string& message) : std::logic_error(message) {}
};

}  // namespace Platform
