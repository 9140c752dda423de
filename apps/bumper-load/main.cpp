// Load generator for the servers: each subcommand drives one of them with simulated clients.
#include <CLI/CLI.hpp>

#include "apps/bumper-load/RoomsLoad.h"

int main(int argc, char** argv) {
    CLI::App app{"bumper-load: many simulated clients over loopback; the last line is JSON"};
    app.require_subcommand(1);
    RegisterRoomsLoad(app);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
