// Load generator for the servers: one subcommand per server, each in its own file.
#include <CLI/CLI.hpp>

#include "apps/bumper-load/BackendLoad.h"

int main(int argc, char** argv) {
    CLI::App app{
        "bumper-load: drives a Bumper Rally server with many simulated clients over loopback"};
    app.require_subcommand(1);
    int exitCode = 0;
    BumperLoad::RegisterBackendLoad(app, exitCode);
    CLI11_PARSE(app, argc, argv);
    return exitCode;
}
