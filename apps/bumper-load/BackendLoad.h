#pragma once

#include <CLI/CLI.hpp>

namespace BumperLoad {

/// Adds the `backend` subcommand; its run leaves its exit code in `exitCode`.
void RegisterBackendLoad(CLI::App& app, int& exitCode);

}  // namespace BumperLoad
