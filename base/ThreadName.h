#pragma once

#include <string_view>

namespace Base {

/// Names the calling thread, as `top -H` and a debugger show it ("bumper-io"). Linux keeps 15
/// bytes of a name; a longer one is cut there.
void SetThreadName(std::string_view name);

}  // namespace Base

// The engine and the game name these from their own namespace.
namespace Platform {
using Base::SetThreadName;
}  // namespace Platform
