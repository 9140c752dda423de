#pragma once

#include <CLI/CLI.hpp>

/// Adds `rooms` (simulated 4-player rooms exchanging events through a room server) and
/// `rooms-relay` (a bare ENet relay of the same traffic, the ceiling to compare with).
void RegisterRoomsLoad(CLI::App& app);
