#pragma once

#include <string>
#include <typeinfo>

namespace CoreEngine::Scripts::Utils {

/// The full class name of a type as log lines print it: namespaces joined by dots
/// ("CoreEngine.Scripts.MachineGameStates.InitState").
std::string DottedTypeName(const std::type_info& type);

}  // namespace CoreEngine::Scripts::Utils
