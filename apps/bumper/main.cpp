// The game client: windowed by default, --headless for servers, tests and bots.
#include <CLI/CLI.hpp>

#include <iostream>
#include <random>

#include "game/ui/PopupGallery.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/WidgetGallery.h"

int main(int argc, char** argv) {
    CLI::App app{"Bumper Rally: a top-down online car game for up to four players"};
    bool headless = false;
    int frames = -1;
    std::string profile = "default";
    std::string dataDir;
    unsigned seed = 0;
    std::string scene;
    std::string screenshot;
    app.add_flag("--headless", headless, "Run without a window");
    auto* framesOption = app.add_option("--frames", frames, "Run this many frames, then exit 0")
                             ->check(CLI::NonNegativeNumber);
    app.add_option("--profile", profile, "Player profile: its own identity and preferences");
    app.add_option("--data-dir", dataDir,
                   "Folder for profiles (default $XDG_DATA_HOME/bumper-rally)");
    app.add_option("--seed", seed, "Seed of the random numbers (0: from the clock)");
    app.add_option("--scene", scene,
                   "Open this registered scene directly (e.g. WidgetGallery, PopupGallery)");
    app.add_option("--screenshot", screenshot,
                   "Write the last frame to this PNG file (needs --frames N, N >= 1)")
        ->needs(framesOption);
    CLI11_PARSE(app, argc, argv);

    if (!screenshot.empty() && frames < 1) {
        std::cerr << "bumper: --screenshot needs --frames N with N >= 1\n";
        return 2;
    }

    Platform::EngineDef def;
    def.Seed = seed != 0 ? seed : std::random_device{}();
    Platform::Engine engine(def);
    // The loading scene comes first; the application's scenes register after it.
    engine.Scenes().Register("Loading", [](Platform::Scene&) {});
    Platform::WidgetGallery::Register(engine.Scenes());
    CoreEngine::Scripts::Views::Popups::PopupGallery::Register(engine.Scenes());

    if (!scene.empty() && !engine.Scenes().IsRegistered(scene)) {
        std::cerr << "bumper: no scene named '" << scene << "'\n";
        return 2;
    }

    Platform::PresentationDef presentationDef;
    presentationDef.Headless = headless;
    presentationDef.DrawOnlyForScreenshots = headless;
    auto presentation = Platform::Presentation::Install(engine, presentationDef);
    if (!presentation) {
        std::cerr << "bumper: " << presentation.ErrorText() << " (try --headless)\n";
        return 1;
    }

    Platform::Log::Info("Bumper Rally " + std::string(Platform::Application::Version) +
                        " starting" + (headless ? " (headless)" : ""));
    engine.Start(scene);
    if (screenshot.empty())
        return engine.Run(frames);

    // The screenshot is of the last frame: run up to it, then draw it into the file.
    int code = engine.Run(frames - 1);
    if (engine.App().QuitRequested())
        return code;
    bool written = false;
    presentation.Value().Render->RequestScreenshot(
        screenshot, [&written](const Platform::Result<void>& result) { written = result.Ok(); });
    code = engine.Run(1);
    if (!written) {
        std::cerr << "bumper: the screenshot was not written to " << screenshot << "\n";
        return 1;
    }
    return code;
}
