// Load generator for the servers: one subcommand per server, each in its own file.
#include <CLI/CLI.hpp>

#include "apps/bumper-load/BackendLoad.h"
#include "apps/bumper-load/NetSim.h"
#include "apps/bumper-load/RoomsLoad.h"

int main(int argc, char** argv) {
    CLI::App app{"bumper-load: many simulated clients over loopback; the last lines are JSON"};
    app.require_subcommand(1);
    int exitCode = 0;
    BumperLoad::RegisterBackendLoad(app, exitCode);
    RegisterRoomsLoad(app);
    RegisterNetSim(app, exitCode);
    CLI11_PARSE(app, argc, argv);
    return exitCode;
}
