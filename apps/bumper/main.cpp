// The game client: windowed by default, --headless for servers, tests and bots.
#include <CLI/CLI.hpp>

#include <random>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
    CLI::App app{"Bumper Rally: a top-down online car game for up to four players"};
    bool headless = false;
    int frames = -1;
    std::string profile = "default";
    std::string dataDir;
    unsigned seed = 0;
    app.add_flag("--headless", headless, "Run without a window");
    app.add_option("--frames", frames, "Run this many frames, then exit 0")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--profile", profile, "Player profile: its own identity and preferences");
    app.add_option("--data-dir", dataDir,
                   "Folder for profiles (default $XDG_DATA_HOME/bumper-rally)");
    app.add_option("--seed", seed, "Seed of the random numbers (0: from the clock)");
    CLI11_PARSE(app, argc, argv);

    Platform::EngineDef def;
    def.Seed = seed != 0 ? seed : std::random_device{}();
    Platform::Engine engine(def);
    // The loading scene comes first; the application's scenes register after it.
    engine.Scenes().Register("Loading", [](Platform::Scene&) {});
    Platform::Log::Info("Bumper Rally " + std::string(Platform::Application::Version) +
                        " starting" + (headless ? " (headless)" : ""));
    return engine.Run(frames);
}
