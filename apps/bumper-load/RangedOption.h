#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace BumperLoad {

/// A flag whose value must lie in [min, max], with its default shown in --help.
template <typename T, typename Bound>
CLI::Option* AddRangedOption(CLI::App* app, const std::string& name, T& value,
                             const std::string& help, Bound min, Bound max) {
    return app->add_option(name, value, help)->check(CLI::Range(min, max))->capture_default_str();
}

}  // namespace BumperLoad
