// The game client: windowed by default, --headless for servers, tests and bots.
#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>
#include <random>

#include "apps/bumper/AutoPlay.h"
#include "apps/bumper/BotFleet.h"
#include "apps/bumper/EmbeddedBackend.h"
#include "apps/bumper/ExitWatch.h"
#include "apps/bumper/PlayerCountWatch.h"
#include "apps/bumper/StopSignal.h"
#include "base/Log.h"
#include "game/app/GameApplication.h"
#include "game/bots/BotDriver.h"
#include "game/bots/StarterRoom.h"
#include "game/cloud/ITitleStatisticsStorage.h"
#include "game/gameplay/Arena.h"
#include "game/gameplay/CircleEndRaceController.h"
#include "game/gameplay/GameScene.h"
#include "game/gameplay/MatchSetup.h"
#include "game/tools/DebugCurrencyGrant.h"
#include "game/tools/DebugPanel.h"
#include "game/tools/DemoScene.h"
#include "game/ui/PopupGallery.h"
#include "platform/ads/AdService.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/audio/AudioManager.h"
#include "platform/audio/ClipSynth.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/DataPaths.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/di/DiContainer.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/BindRoomClient.h"
#include "platform/rooms/RoomClient.h"
#include "platform/rooms/RoomSystem.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/WidgetGallery.h"
#include "protocol/rooms/Endpoint.h"
#include "services/rooms/RoomServer.h"

namespace {

// What the command line asked for. Several defaults lie outside what the option's own check
// admits, so that main can tell an absent option from a given one: -1 for Frames, RoomBucket and
// SpawnPoint, 0 for Bots, Parent, ExitOnPlayers and Timeout.
struct Options {
    bool Headless = false;
    int Frames = -1;
    std::string Profile = "default";
    std::string DataDir;
    unsigned Seed = 0;
    std::string Scene;
    std::string Screenshot;
    std::string Backend;
    std::string Rooms;
    std::string ExitOnScene;
    double Timeout = 0.0;
    bool StoreOffline = false;
    std::string AdResult = "Finished";
    std::string StoreAnswer;
    std::string StoreKey;
    bool Play = false;
    bool Bot = false;
    bool MarkedBot = false;
    int Bots = 0;
    int RoomBucket = -1;
    int Parent = 0;
    int ExitOnPlayers = 0;
    std::string InputScript;
    std::string Window;
    bool Debug = false;
    int SpawnPoint = -1;
    bool NoPickups = false;
};

// Callers return the result as the exit code: 2 for arguments that cannot be used, 1 for a run
// that failed for another reason.
int Fail(const std::string& message, int code = 1) {
    std::cerr << "bumper: " << message << "\n";
    return code;
}

// Runs the frames asked for; with a screenshot, the last one is drawn into the file.
int RunFrames(Platform::Engine& engine, Platform::Presentation& presentation,
              const Options& options) {
    if (options.Screenshot.empty())
        return engine.Run(options.Frames);
    // With --frames 10 this runs nine and leaves the tenth for the picture. main lets a screenshot
    // get here only with Frames >= 1, so the count does not go below 0.
    int code = engine.Run(options.Frames - 1);
    // A quit in these frames, by a time-out or a stop signal for example, leaves no last frame to
    // draw: the picture is skipped and the code from Run is kept.
    if (engine.App().QuitRequested())
        return code;
    // Stays false when the callback does not come during the one frame run below, so a picture
    // that was never drawn fails the run just as a failed write does.
    bool written = false;
    presentation.Render->RequestScreenshot(
        options.Screenshot,
        [&written](const Platform::Result<void>& result) { written = result.Ok(); });
    code = engine.Run(1);
    if (!written)
        return Fail("the screenshot was not written to " + options.Screenshot);
    return code;
}

// "WxH" in pixels, within what a window can sensibly be.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    // The first x splits the text: "1280x720" gives 1280 and 720, while "800x600x2" leaves "600x2"
    // as the height, which the digit test refuses.
    const auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    const auto number = [](const std::string& part, int low, int high, int& out) {
        // Only digits, and at most five, reach stoi: there is no sign or space to accept by
        // accident, and the largest value, 99999, fits an int, so it cannot throw.
        if (part.empty() || part.size() > 5 ||
            part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        // Assigned before the range is tested, so the caller's sizes may have changed even when
        // the answer is false; main gives up in that case.
        out = std::stoi(part);
        return out >= low && out <= high;
    };
    return number(text.substr(0, x), 320, 16384, width) &&
           number(text.substr(x + 1), 180, 16384, height);
}

// An answer given on the command line wins in both modes, so --headless --store-answer ask still
// yields Ask. Only an absent one depends on Headless, since the option's check lets no other word
// through.
Platform::Store::DialogAnswer StoreAnswerOf(const Options& options) {
    using Platform::Store::DialogAnswer;
    if (options.StoreAnswer == "buy")
        return DialogAnswer::Buy;
    if (options.StoreAnswer == "cancel")
        return DialogAnswer::Cancel;
    if (options.StoreAnswer == "decline")
        return DialogAnswer::Decline;
    if (options.StoreAnswer == "ask")
        return DialogAnswer::Ask;
    // Headless there is nobody to press Buy.
    return options.Headless ? DialogAnswer::Buy : DialogAnswer::Ask;
}

// The wins of a bot whose account nobody marked as a bot's are not reported, so that it stays
// off the leaderboard; what else it reports goes on as before.
class BotStatistics final : public CoreEngine::Scripts::Modules::Cloud::ITitleStatisticsStorage {
public:
    explicit BotStatistics(
        std::shared_ptr<CoreEngine::Scripts::Modules::Cloud::ITitleStatisticsStorage> inner)
        : _inner(std::move(inner)) {}
    void UpdateStatistics(const std::string& name, int value) override {
        // The one statistic is dropped silently, so the code that reports a win needs no case for
        // bots.
        if (name != Game::Scripts::CircleEndRaceController::Statistic)
            _inner->UpdateStatistics(name, value);
    }

private:
    // Shared ownership keeps the wrapped storage alive for as long as this wrapper forwards to it.
    std::shared_ptr<CoreEngine::Scripts::Modules::Cloud::ITitleStatisticsStorage> _inner;
};

}  // namespace

// Builds the client in the order its parts need each other: arguments, folders, servers, engine,
// services, root container, scenes, and then the systems that can end the run. Locals are
// destroyed in reverse, so the embedded servers, declared before the engine, outlive it; the
// lambdas below that hold a raw pointer to the embedded backend rely on that order.
int main(int argc, char** argv) {
    CLI::App app{"Bumper Rally: a top-down online car game for up to four players"};
    Options options;
    app.add_flag("--headless", options.Headless, "Run without a window");
    // Kept so that the two goal options below can exclude it: a run ends after a number of frames
    // or at a goal, not by both.
    auto* framesOption =
        app.add_option("--frames", options.Frames, "Run this many frames, then exit 0")
            ->check(CLI::NonNegativeNumber);
    app.add_option("--profile", options.Profile,
                   "Player profile: its own identity and preferences");
    app.add_option("--data-dir", options.DataDir,
                   "Folder for profiles (default $XDG_DATA_HOME/bumper-rally)");
    app.add_option("--seed", options.Seed,
                   "Seed of the random numbers (0: a new random seed each run)");
    app.add_option("--scene", options.Scene,
                   "Open this registered scene directly (e.g. WidgetGallery, PopupGallery)");
    app.add_option("--screenshot", options.Screenshot,
                   "Write the last frame to this PNG file (needs --frames N, N >= 1, or "
                   "--exit-on-scene)");
    app.add_option("--backend", options.Backend,
                   "Game backend URL (http://HOST:PORT); default: a backend inside this process");
    app.add_option("--rooms", options.Rooms,
                   "Room server HOST:PORT; default: a room server inside this process");
    app.add_option("--exit-on-scene", options.ExitOnScene,
                   "Exit 0 once this scene is loaded and its scene change is over")
        ->excludes(framesOption);
    app.add_option("--timeout", options.Timeout,
                   "Exit 3 with a message after this many seconds of real time")
        ->check(CLI::PositiveNumber);
    app.add_flag("--store-offline", options.StoreOffline,
                 "The in-app store never initialises, as without a store connection");
    app.add_option("--ad-result", options.AdResult,
                   "Headless: how every ad ends at once (Finished, Skipped or Failed)")
        ->check(CLI::IsMember({"Finished", "Skipped", "Failed"}));
    app.add_option("--store-answer", options.StoreAnswer,
                   "How the store's purchase dialog is answered: ask (draw it and wait), buy, "
                   "cancel or decline; default ask, buy when headless")
        ->check(CLI::IsMember({"ask", "buy", "cancel", "decline"}));
    app.add_option("--store-key", options.StoreKey,
                   "Private key (PEM) that signs the store's receipts; default the development "
                   "key, assets/dev/store_sandbox_private_key.pem");
    app.add_flag("--play", options.Play,
                 "Once the menu is up, press Play as a player would (for scripts and tests)");
    app.add_flag("--bot", options.Bot,
                 "Play as a bot: press Play, drive the car by itself, and play match after match; "
                 "a player who finds its room full takes its seat");
    app.add_option("--exit-on-players", options.ExitOnPlayers,
                   "Exit 0 once this client has been in a room with this many players, "
                   "itself included")
        ->check(CLI::Range(1, 4))
        ->excludes(framesOption);
    // A bot cannot start bots of its own, as --bots excludes this option; --room-bucket and
    // --marked-bot make sense only with it and need it.
    auto* botOption = app.get_option("--bot");
    // The 3 stands for a bare --bots. default_str does not touch the variable, so Bots stays 0,
    // meaning no fleet, when the option is absent.
    app.add_option("--bots", options.Bots,
                   "Start N bot clients (default 3) against this client's servers, in this "
                   "player's room; they are stopped when it exits")
        ->expected(0, 1)
        ->default_str("3")
        ->check(CLI::Range(1, 3))
        ->excludes(botOption);
    app.add_option("--room-bucket", options.RoomBucket,
                   "Bot: look for races in this level bucket instead of its own (set by --bots)")
        ->check(CLI::NonNegativeNumber)
        ->needs(botOption);
    app.add_flag("--marked-bot", options.MarkedBot,
                 "Bot: its account is marked as a bot's on the backend, which keeps it off the "
                 "leaderboard, so it reports its wins (set by --bots)")
        ->needs(botOption);
    app.add_option("--parent", options.Parent,
                   "Exit when process PID, which started this one, ends (set by --bots)")
        ->check(CLI::PositiveNumber);
    app.add_option("--input-script", options.InputScript,
                   "Replay the key, pointer and gamepad events of this file at their frames "
                   "(format in README)");
    app.add_flag("--debug", options.Debug,
                 "Developer tools: a debug panel in the menu and the arena (god mode, config "
                 "upload, popup test, and with the embedded backend currency buttons)");
    // The upper bound follows the arena's own table: if it held 8 places, 0 to 7 would pass. A
    // place added there needs no change here.
    app.add_option("--spawn-point", options.SpawnPoint,
                   "The local car appears at this spawn point of the arena (0 bottom left, "
                   "left to right, then row by row up), for tests and scripted runs")
        ->check(CLI::Range(0, static_cast<int>(Game::Scripts::Arena::SpawnPlaces().size()) - 1));
    app.add_flag("--no-pickups", options.NoPickups,
                 "As the master client, place no pickups in the arena (tests and scripted runs)");
    app.add_option("--window", options.Window,
                   "Window (or headless picture) size WxH in pixels, default 1280x720");
    // Returns from main on --help or a bad argument, before a folder, server or window has been
    // touched.
    CLI11_PARSE(app, argc, argv);
    // A rule across several options, which the checks on single ones cannot express: a picture
    // needs a known last frame. --frames 0 is accepted by itself but refused here, because it has
    // no frame to draw.
    if (!options.Screenshot.empty() && options.Frames < 1 && options.ExitOnScene.empty() &&
        options.ExitOnPlayers == 0)
        return Fail(
            "--screenshot needs --frames N with N >= 1, --exit-on-scene or --exit-on-players", 2);
    if (!options.Rooms.empty()) {
        const auto endpoint = Protocol::Rooms::Endpoint::Parse(options.Rooms);
        // Port 0 is refused as well: it asks a listening socket to pick a port and is nothing a
        // client can connect to.
        if (!endpoint || endpoint->Port == 0)
            return Fail("--rooms must be HOST:PORT, got '" + options.Rooms + "'", 2);
    }

    Platform::PresentationDef presentationDef;
    // Without --window the sizes that PresentationDef starts with are kept.
    if (!options.Window.empty() &&
        !ParseWindowSize(options.Window, presentationDef.Width, presentationDef.Height))
        return Fail("--window must be WxH with W in 320..16384 and H in 180..16384, got '" +
                        options.Window + "'",
                    2);
    // Read before any server starts, so that a bad file ends the run early. It is handed to the
    // input system only once the scenes are registered.
    std::optional<Platform::InputScript> inputScript;
    if (!options.InputScript.empty()) {
        auto loaded = Platform::InputScript::Load(options.InputScript);
        if (!loaded)
            return Fail("--input-script: " + loaded.ErrorText(), 2);
        inputScript = std::move(loaded).Value();
    }

    // From here on the end of the parent sends SIGTERM. Until StopSignal is constructed further
    // down, that signal still has its default action and ends the process directly.
    if (options.Parent > 0 && !StopSignal::FollowParent(options.Parent))
        return Fail("the parent process " + std::to_string(options.Parent) + " has ended");
    auto folder = Platform::DataPaths::ProfileFolder(options.Profile, options.DataDir);
    if (!folder)
        return Fail(folder.ErrorText(), 2);
    auto resources = std::make_shared<Platform::Resources>(Platform::Resources::Located());
    if (resources->AssetsRoot().empty())
        return Fail("cannot find the assets folder (set BUMPER_ASSETS)");

    // Stays null when --backend names a server. The currency grant and the marking of bots test
    // it, because both are calls on the backend object itself and not requests to a URL.
    std::unique_ptr<EmbeddedBackend> embeddedBackend;
    std::string backendUrl = options.Backend;
    if (backendUrl.empty()) {
        auto started = EmbeddedBackend::Start(folder.Value() / "backend.db",
                                              resources->AssetsRoot() / "backend");
        if (!started)
            return Fail(started.ErrorText());
        embeddedBackend = std::move(started).Value();
        backendUrl = embeddedBackend->Url();
    }

    std::unique_ptr<Services::Rooms::RoomServer> embeddedRooms;
    Platform::Rooms::RoomClientSettings roomSettings;
    if (options.Rooms.empty()) {
        Services::Rooms::RoomServerConfig config;  // 127.0.0.1, ephemeral ports, one worker
        // Its users all come from 127.0.0.1, which the per-address cap holds to a few dozen:
        // small peer tables keep the idle passes cheap.
        config.MaxCcu = config.MaxPeersPerAddress * 2;
        embeddedRooms = std::make_unique<Services::Rooms::RoomServer>(config);
        if (auto started = embeddedRooms->Start(); !started)
            return Fail("embedded room server: " + started.ErrorText());
        // Read only after Start: an ephemeral port is picked when the socket is bound, so there is
        // no usable address before that.
        roomSettings.Address = embeddedRooms->Address().ToString();
        Platform::Log::Info("EmbeddedRooms: serving on " + roomSettings.Address);
    } else {
        roomSettings.Address = options.Rooms;
    }

    Platform::EngineDef def;
    // --seed 0 is the same as no seed and draws a new one each run; --seed 7 hands the engine 7
    // every time.
    def.Seed = options.Seed != 0 ? options.Seed : std::random_device{}();
    Platform::Engine engine(def);

    presentationDef.Headless = options.Headless;
    presentationDef.DrawOnlyForScreenshots = options.Headless;
    // The folder found for the game's data, not one relative to wherever it was started.
    presentationDef.AssetsRoot = resources->AssetsRoot().string();
    auto presentation = Platform::Presentation::Install(engine, presentationDef);
    if (!presentation)
        return Fail(presentation.ErrorText() + " (try --headless)");

    Platform::AudioManagerDef audioDef;
    audioDef.Headless = options.Headless;
    auto audio = std::make_shared<Platform::AudioManager>(audioDef);
    engine.AddSystem(audio);

    Platform::Backend::BackendClientOptions backendOptions;
    backendOptions.BaseUrl = backendUrl;
    CoreEngine::Scripts::Context::Bindings::GameServices services;
    services.Engine = &engine;
    services.Resources = resources;
    services.Preferences = std::make_shared<Platform::Preferences>(folder.Value());
    services.Audio = audio;
    services.Backend =
        std::make_shared<Platform::Backend::BackendClient>(backendOptions, engine.Queue());
    Platform::Ads::AdServiceDef adsDef;
    adsDef.Headless = options.Headless;
    // The option's check admits three words, so whatever is neither Skipped nor Failed is
    // Finished, which is also the default.
    adsDef.HeadlessResult = options.AdResult == "Skipped"  ? Platform::Ads::ShowResult::Skipped
                            : options.AdResult == "Failed" ? Platform::Ads::ShowResult::Failed
                                                           : Platform::Ads::ShowResult::Finished;
    services.Ads = std::make_shared<Platform::Ads::AdService>(engine, adsDef);
    Platform::Analytics::AnalyticsDef analyticsDef;
    analyticsDef.Folder = folder.Value();
    // Takes services.Backend, which therefore has to be set before this call.
    services.Analytics = Platform::Analytics::AnalyticsClient::Create(engine, services.Backend,
                                                                      std::move(analyticsDef));
    services.StoreOffline = options.StoreOffline;
    services.StoreAnswer = StoreAnswerOf(options);
    // Resolved against the folder the client was started in. When the option is absent the path is
    // left as it was, and the default key applies.
    if (!options.StoreKey.empty())
        services.StoreKeyPath = std::filesystem::absolute(options.StoreKey);
    // The option as given and not backendUrl, so it is empty when the backend runs inside this
    // process.
    services.ReachabilityUrl = options.Backend;
    // One client is shared by the room system, the container's binding and the player count below,
    // so that all of them see the same room.
    auto roomClient = std::make_shared<Platform::Rooms::RoomClient>();
    roomClient->SetBot(options.Bot);
    engine.AddSystem(std::make_shared<Platform::Rooms::RoomSystem>(roomClient));
    // The settings are copied and the client and resources shared, so the binding works whenever
    // it is called, without relying on main's locals.
    services.BindRooms = [roomClient, roomSettings, resources](Platform::DiContainer& root) {
        Platform::Rooms::BindRoomClient(root, roomClient, roomSettings, resources);
    };
    auto root = CoreEngine::Scripts::Context::Bindings::GameApplication::CreateRoot(services);
    // Bound only when one of the two options differs from its default. --spawn-point 2 alone gives
    // {2, true}, and --no-pickups alone gives {-1, false}, where -1 means that no place was asked
    // for.
    if (options.SpawnPoint >= 0 || options.NoPickups)
        root->Bind<Game::Scripts::MatchSetup>().FromInstance(
            std::make_shared<Game::Scripts::MatchSetup>(
                Game::Scripts::MatchSetup{options.SpawnPoint, !options.NoPickups}));
    // Bucket 0 is a valid choice, hence the test against -1 and not against 0.
    if (options.RoomBucket >= 0)
        root->Bind<Game::Scripts::Bots::StarterRoom>().FromInstance(
            std::make_shared<Game::Scripts::Bots::StarterRoom>(
                Game::Scripts::Bots::StarterRoom{options.RoomBucket}));
    // After the root restored the kept volumes, so a muted player hears nothing at start.
    audio->Play(Platform::BuiltInClips::MusicLoop, "Music", {.Loop = true});
    CoreEngine::Scripts::Managers::ApplicationScenes::Def scenes;
    if (options.Bot)
        scenes.Game = [marked = options.MarkedBot](Platform::Scene& scene) {
            using CoreEngine::Scripts::Modules::Cloud::ITitleStatisticsStorage;
            Platform::DiContainer& container = *scene.Container();
            // Bound before Fill, so that whatever Fill resolves from this scene's container gets
            // the filter and not the plain storage. A marked bot skips this and reports its wins.
            if (!marked)
                container.Bind<ITitleStatisticsStorage>().FromInstance(
                    std::make_shared<BotStatistics>(container.Resolve<ITitleStatisticsStorage>()));
            Game::Scripts::GameScene::Fill(scene);
            // The driver is added last, when Fill has already put the objects of the race into the
            // scene.
            scene.CreateObject("Bot").AddComponent<Game::Scripts::Bots::BotDriver>();
        };
    CoreEngine::Scripts::Context::Bindings::GameApplication::RegisterScenes(engine, root,
                                                                            std::move(scenes));
    CoreEngine::Scripts::DebugCore::DemoScene::Register(engine.Scenes(), root);
    // A static switch, so it has to be set before engine.Start opens the first scene.
    CoreEngine::Scripts::DebugCore::DebugPanel::Enabled = options.Debug;
    if (options.Debug && embeddedBackend)
        root->Bind<CoreEngine::Scripts::DebugCore::DebugCurrencyGrant>().FromInstance(
            std::make_shared<CoreEngine::Scripts::DebugCore::DebugCurrencyGrant>(
                [backend = embeddedBackend.get(), client = services.Backend](
                    const std::string& code, int amount) {
                    // The ids are read at each press and not captured, because the player's id is
                    // known only after the login, long after this lambda is made.
                    return backend->Grant(client->TitleId(), client->PlayerId(), code, amount);
                }));
    Platform::WidgetGallery::Register(engine.Scenes());
    CoreEngine::Scripts::Views::Popups::PopupGallery::Register(engine.Scenes());
    // Both names are checked after all the registrations above; a scene registered below this
    // point would be refused as unknown.
    if (!options.Scene.empty() && !engine.Scenes().IsRegistered(options.Scene))
        return Fail("no scene named '" + options.Scene + "'", 2);
    if (!options.ExitOnScene.empty() && !engine.Scenes().IsRegistered(options.ExitOnScene))
        return Fail("no scene named '" + options.ExitOnScene + "'", 2);

    Platform::Log::Info("Bumper Rally " + std::string(Platform::Application::Version) +
                        " starting" + (options.Headless ? " (headless)" : ""));
    // --bot includes what --play does; the second argument tells AutoPlay which of the two was
    // asked for.
    if (options.Play || options.Bot)
        engine.AddSystem(std::make_shared<AutoPlay>(root, options.Bot));
    // Installed only for a client that has bots to stop or was itself started by a parent. Other
    // runs keep the system's default handling of both signals.
    if (options.Bots > 0 || options.Parent > 0)
        engine.AddSystem(std::make_shared<StopSignal>());
    if (options.Bots > 0) {
        // The root of all profiles and not this profile's folder; the fleet gets the profile's
        // name separately.
        auto dataDir = Platform::DataPaths::Root(options.DataDir);
        if (!dataDir)
            return Fail(dataDir.ErrorText());
        BotFleet::Def fleet;
        fleet.Count = options.Bots;
        // Resolved here because /proc/self/exe means whichever process reads it. The result names
        // this client's own binary, however it was started.
        fleet.Program = std::filesystem::read_symlink("/proc/self/exe");
        // Absolute, like the assets folder below, so that neither depends on the working folder of
        // the process that uses it.
        fleet.DataDir = std::filesystem::absolute(dataDir.Value());
        fleet.Profile = options.Profile;
        fleet.Assets = std::filesystem::absolute(resources->AssetsRoot());
        // The addresses actually in use: with embedded servers these carry the ports picked at
        // start, so the bots reach the same servers as this client.
        fleet.Rooms = roomSettings.Address;
        fleet.Backend = backendUrl;
        // Left unset with a remote backend, where this client has no operator's access. Otherwise
        // it answers false until the bot's account has logged in once, as MarkBot fails before
        // that.
        if (embeddedBackend)
            fleet.MarkBot = [backend = embeddedBackend.get(),
                             client = services.Backend](const std::string& customId) {
                return backend->MarkBot(client->TitleId(), customId).Ok();
            };
        engine.AddSystem(std::make_shared<BotFleet>(std::move(fleet), root));
    }
    if (!options.ExitOnScene.empty() || options.ExitOnPlayers > 0 || options.Timeout > 0.0) {
        ExitWatch::Def watch;
        watch.TimeoutSeconds = options.Timeout;
        // With both goals given, both must hold in the same check. The scene is asked about anew
        // each time, while the player count is a maximum and stays met once reached.
        std::vector<std::function<bool(Platform::Engine&)>> goals;
        if (!options.ExitOnScene.empty()) {
            watch.Goal = "scene " + options.ExitOnScene;
            goals.push_back([scene = options.ExitOnScene](Platform::Engine& engine) {
                return CoreEngine::Scripts::Context::Bindings::GameApplication::SceneSettled(engine,
                                                                                             scene);
            });
        }
        if (options.ExitOnPlayers > 0) {
            // Joined for the messages: "scene MainScene and 2 players in a room", or just the
            // second half when no scene was named.
            watch.Goal += (watch.Goal.empty() ? "" : " and ") +
                          std::to_string(options.ExitOnPlayers) + " players in a room";
            // Made before engine.Start so that it hears the first join. The goal's capture keeps
            // it alive, and with it the subscription to the room client.
            auto seen = std::make_shared<PlayerCountWatch>(roomClient);
            goals.push_back([seen, count = options.ExitOnPlayers](Platform::Engine&) {
                return seen->MostSeen() >= count;
            });
        }
        // A time-out alone has no goal to take a picture at: the screenshot is then left to
        // RunFrames, and an empty Reached makes the watch test only the clock.
        if (!goals.empty())
            watch.Screenshot = options.Screenshot;
        if (!goals.empty())
            watch.Reached = [goals](Platform::Engine& engine) {
                // The first goal not met ends the check; the list was copied into the lambda
                // because the local one ends with this block.
                for (const auto& goal : goals)
                    if (!goal(engine))
                        return false;
                return true;
            };
        engine.AddSystem(
            std::make_shared<ExitWatch>(std::move(watch), presentation.Value().Render));
    }
    // Added before Start, so that events set for the first frames are not missed.
    if (inputScript)
        presentation.Value().Input->AddSource(std::make_unique<Platform::InputScriptSource>(
            std::move(*inputScript),
            &CoreEngine::Scripts::Context::Bindings::GameApplication::SceneSettled));
    // Systems, scenes and bindings are all in place by now. The name is empty when --scene was not
    // given.
    engine.Start(options.Scene);
    // No frame count applies here, as both goal options exclude --frames: ExitWatch ends the run
    // with 0 at the goal, 1 if the picture was not written, or 3 on a time-out. A run with only
    // --timeout goes on to RunFrames.
    if (!options.ExitOnScene.empty() || options.ExitOnPlayers > 0)
        return engine.Run();
    return RunFrames(engine, presentation.Value(), options);
}
