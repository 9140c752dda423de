#pragma once

#include <string>
#include <utility>
#include <variant>

#include "base/Assert.h"

namespace Base {

/// The error half of a Result: a readable text naming what was wrong.
struct Error {
    std::string Message;
};

/// A value or an error, for input that comes from outside (files, packets, bodies). A layer with
/// richer errors (the backend's code and retry delay) names its own E; E has a `Message` text.
template <typename T, typename E = Error>
class [[nodiscard]] Result {
public:
    Result(T value) : _state(std::move(value)) {}
    Result(E error) : _state(std::move(error)) {}

    bool Ok() const { return std::holds_alternative<T>(_state); }
    explicit operator bool() const { return Ok(); }

    T& Value() & {
        BUMPER_ASSERT(Ok(), "Result::Value on an error");
        return std::get<T>(_state);
    }
    const T& Value() const& {
        BUMPER_ASSERT(Ok(), "Result::Value on an error");
        return std::get<T>(_state);
    }
    // By value, so `for (auto& x : Call().Value())` does not outlive the temporary.
    T Value() && {
        BUMPER_ASSERT(Ok(), "Result::Value on an error");
        return std::get<T>(std::move(_state));
    }
    const E& Error() const {
        BUMPER_ASSERT(!Ok(), "Result::Error on a value");
        return std::get<E>(_state);
    }
    const std::string& ErrorText() const { return Error().Message; }
    T ValueOr(T fallback) const { return Ok() ? std::get<T>(_state) : std::move(fallback); }

private:
    std::variant<T, E> _state;
};

/// A Result without a value: success or an error.
template <typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : _error(std::move(error)), _ok(false) {}

    bool Ok() const { return _ok; }
    explicit operator bool() const { return _ok; }
    const E& Error() const {
        BUMPER_ASSERT(!_ok, "Result::Error on a success");
        return _error;
    }
    const std::string& ErrorText() const { return Error().Message; }

private:
    E _error{};
    bool _ok = true;
};

}  // namespace Base

// The engine and the game name these from their own namespace.
namespace Platform {
using Base::Error;
using Base::Result;
}  // namespace Platform
