/*
 * Runs a complete game client inside a test. The constructor fills a set of services with backend,
 * room and preference clients plus headless ads, creates the root container from it, registers the
 * scenes and starts the engine. From then on the game moves only while the engine is stepped: the
 * waiting helpers pump it until a condition holds or real time runs out, and the popup helpers
 * read and press the window on top.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"
#include "game/app/GameApplication.h"
#include "game/app/machine/MachineState.h"
#include "game/support/AppTest.h"
#include "game/support/LiveBackend.h"
#include "game/ui/PopupOnlyTextController.h"
#include "game/ui/WindowManager.h"
#include "platform/ads/AdService.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/Engine.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/BindRoomClient.h"
#include "platform/rooms/RoomClient.h"
#include "platform/rooms/RoomSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace TestSupport {

/// The whole game as the client program wires it, headless and on the manual clock, against a
/// backend at `url`, with a profile in `profile`. Started at once: the loading scene runs.
class LiveClient {
public:
    // LiveRoom fills this aggregate by position, so a new field belongs at the end and needs a
    // default.
    struct Def {
        std::string Url;
        std::filesystem::path Profile;
        /// The network counts as reachable while the backend accepts connections.
        bool ProbeReachability = false;
        /// The room server's HOST:PORT; empty: one that never answers.
        std::string Rooms = {};
    };

    explicit LiveClient(const Def& def) : Engine(MakeEngineDef()) {
        using namespace CoreEngine::Scripts::Context::Bindings;
        Platform::Log::SetStderr(false);
        // An existing folder is left as it is, so a second client given the same profile starts
        // from what the first one saved there.
        std::filesystem::create_directories(def.Profile);
        GameServices services;
        services.Engine = &Engine;
        services.Resources = std::make_shared<Platform::Resources>(
            std::filesystem::path(BUMPER_SOURCE_DIR) / "assets");
        services.Preferences = std::make_shared<Platform::Preferences>(def.Profile);
        Platform::Backend::BackendClientOptions backend;
        backend.BaseUrl = def.Url;
        // Kept well below the 20 seconds the waiting helpers allow by default, so a request to a
        // stopped backend can fail while a test still waits for the result.
        backend.ConnectTimeoutSeconds = 1;
        backend.RequestTimeoutSeconds = 5;
        services.Backend =
            std::make_shared<Platform::Backend::BackendClient>(backend, Engine.Queue());
        // One object is shared by the engine's room system, the container's bindings and the field
        // that tests read, so all of them see the same connection.
        RoomClient = std::make_shared<Platform::Rooms::RoomClient>();
        Engine.AddSystem(std::make_shared<Platform::Rooms::RoomSystem>(RoomClient));
        Platform::Rooms::RoomClientSettings rooms;
        // A port nobody serves: the connection fails after its time-out.
        rooms.Address = def.Rooms.empty() ? "127.0.0.1:9" : def.Rooms;
        // Only the address without a server gets the short time-out; a given room server keeps the
        // default of the settings.
        if (def.Rooms.empty())
            rooms.ConnectTimeout = 1;
        // Captured by value, because the settings and services are locals of this constructor and
        // the function must not depend on them.
        services.BindRooms = [client = RoomClient, rooms,
                              resources = services.Resources](Platform::DiContainer& root) {
            Platform::Rooms::BindRoomClient(root, client, rooms, resources);
        };
        Platform::Ads::AdServiceDef ads;
        ads.Headless = true;
        services.Ads = std::make_shared<Platform::Ads::AdService>(Engine, ads);
        Platform::Analytics::AnalyticsDef analytics;
        analytics.Folder = def.Profile;
        services.Analytics =
            Platform::Analytics::AnalyticsClient::Create(Engine, services.Backend, analytics);
        services.StoreAnswer = Platform::Store::DialogAnswer::Buy;
        if (def.ProbeReachability)
            services.ReachabilityUrl = def.Url;
        Backend = services.Backend;
        Prefs = services.Preferences;
        Root = GameApplication::CreateRoot(services);
        // The scenes need the finished root, and must be known before Start, which begins with the
        // loading scene.
        GameApplication::RegisterScenes(Engine, Root, {});
        Engine.Start();
    }
    ~LiveClient() {
        // Left to the members' reverse order, the room client, preferences and backend references
        // would go before the container. Resetting it here releases it while they and the engine
        // still exist.
        Root.reset();
        Platform::Log::SetStderr(true);
    }

    // Static, because it is called in the initialiser list, before any member is constructed.
    static Platform::EngineDef MakeEngineDef() {
        Platform::EngineDef def;
        def.ManualClock = true;
        return def;
    }
    // The limit counts real seconds, not those of the manual clock.
    bool Settled(const std::string& scene, double wallSeconds = 20.0) {
        return PumpUntil(
            Engine,
            [&] {
                return CoreEngine::Scripts::Context::Bindings::GameApplication::SceneSettled(Engine,
                                                                                             scene);
            },
            wallSeconds);
    }
    std::string State() {
        auto machine = Root->Resolve<CoreEngine::Scripts::Modules::MachineState::MachineState>();
        return machine->Actual() ? machine->Actual()->Id() : std::string("(none)");
    }
    CoreEngine::Scripts::Views::Popups::WindowManager& Windows() {
        return *Root->Resolve<CoreEngine::Scripts::Views::Popups::WindowManager>();
    }
    /// "Title / Text" of the text popup on top; "(none)" without one.
    std::string TopPopup() {
        auto& windows = Windows();
        // The last window counts as the top one. The count is checked first because back() on an
        // empty list is undefined.
        if (windows.Count() == 0 || !windows.Windows().back())
            return "(none)";
        auto* popup =
            windows.Windows()
                .back()
                ->GetComponent<CoreEngine::Scripts::Views::Popups::PopupOnlyTextController>();
        // A popup titled "Error" with the text "No link" gives "Error / No link"; a window of
        // another kind gives the fixed text instead.
        return popup ? popup->Title->Value + " / " + popup->Text->Value : "(not a text popup)";
    }
    // Compares with the whole result of TopPopup, title included. Passing "(none)" waits until no
    // popup is left.
    bool AwaitPopup(const std::string& text, double wallSeconds = 20.0) {
        return PumpUntil(
            Engine, [&] { return TopPopup() == text; }, wallSeconds);
    }
    // Needs a text popup on top, which is not checked here: wait for it with AwaitPopup first.
    void PressPopup() {
        auto* popup =
            Windows()
                .Windows()
                .back()
                ->GetComponent<CoreEngine::Scripts::Views::Popups::PopupOnlyTextController>();
        popup->Ok->Press();
    }

    Platform::Engine Engine;  // before Root: the container goes first
    std::shared_ptr<Platform::DiContainer> Root;
    std::shared_ptr<Platform::Backend::BackendClient> Backend;
    std::shared_ptr<Platform::Preferences> Prefs;
    std::shared_ptr<Platform::Rooms::RoomClient> RoomClient;
};

}  // namespace TestSupport
