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

/// A value or an error, for input that comes from outside (files, packets, bodies).
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : _state(std::move(value)) {}
    Result(Error error) : _state(std::move(error)) {}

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
    T&& Value() && {
        BUMPER_ASSERT(Ok(), "Result::Value on an error");
        return std::get<T>(std::move(_state));
    }
    const std::string& ErrorText() const {
        BUMPER_ASSERT(!Ok(), "Result::ErrorText on a value");
        return std::get<Error>(_state).Message;
    }
    T ValueOr(T fallback) const { return Ok() ? std::get<T>(_state) : std::move(fallback); }

private:
    std::variant<T, Error> _state;
};

/// A Result without a value: success or an error.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : _error(std::move(error.Message)), _ok(false) {}

    bool Ok() const { return _ok; }
    explicit operator bool() const { return _ok; }
    const std::string& ErrorText() const {
        BUMPER_ASSERT(!_ok, "Result::ErrorText on a success");
        return _error;
    }

private:
    std::string _error;
    bool _ok = true;
};

}  // namespace Base

// The engine and the game name these from their own namespace.
namespace Platform {
using Base::Error;
using Base::Result;
}  // namespace Platform
