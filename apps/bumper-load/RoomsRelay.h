#pragma once

#include <string>

namespace BumperLoad {

/// A bare ENet relay of the load's traffic, without rooms, catalogue or MessagePack: forwards
/// each packet to the other peers of its group (the connect data). Prints "listening on
/// HOST:PORT", runs until SIGTERM or SIGINT; the exit code.
int RunRelay(const std::string& listen);

}  // namespace BumperLoad
