#pragma once

#include <CLI/CLI.hpp>

/// Adds `netsim` (how smoothly one client shows another's car over a perfect, a delayed and a
/// lossy link) and `link-relay` (the bad link by hand, in front of a running bumper-rooms).
void RegisterNetSim(CLI::App& app, int& exitCode);
