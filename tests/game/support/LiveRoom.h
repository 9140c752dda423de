#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "game/app/GameApplication.h"
#include "game/menu/PlayButtonController.h"
#include "game/support/LiveBackend.h"
#include "game/support/LiveClient.h"
#include "game/util/RoomClientAccess.h"
#include "platform/core/GameObject.h"
#include "platform/rooms/LinkRelay.h"
#include "platform/rooms/RoomClient.h"
#include "platform/ui/Button.h"
#include "services/rooms/RoomServer.h"

namespace TestSupport {

/// Whole game clients, headless on manual clocks, against one backend and one room server in
/// this process. Each client is stepped with the static room helpers pointed at its own room
/// client, as if it ran alone.
class LiveRoom {
public:
    explicit LiveRoom(int maxCcu = 64) : Backend(LiveBackend::FromAssets()) { StartRooms(maxCcu); }
    ~LiveRoom() {
        Clients.clear();
        Relay.reset();
        Rooms.reset();
    }

    void StartRooms(int maxCcu = 64) {
        Services::Rooms::RoomServerConfig config;
        config.ListenHost = "127.0.0.1";
        config.MaxCcu = maxCcu;
        config.Workers = 2;
        Rooms = std::make_unique<Services::Rooms::RoomServer>(config);
        auto started = Rooms->Start();
        if (!started)
            throw std::runtime_error("room server: " + started.ErrorText());
        RoomsAddress = Rooms->Address().ToString();
    }
    /// Puts a bad link between the clients added from now on and a new room server: they reach
    /// it, and its workers, through a relay on 127.0.0.2 that delays, jitters and drops.
    void StartRoomsBehindRelay(const Platform::Rooms::LinkImpairment& each) {
        Services::Rooms::RoomServerConfig config;
        config.ListenHost = "127.0.0.1";
        config.PublicHost = "127.0.0.2";
        config.Workers = 1;
        Rooms = std::make_unique<Services::Rooms::RoomServer>(config);
        if (auto started = Rooms->Start(); !started)
            throw std::runtime_error("room server: " + started.ErrorText());
        Platform::Rooms::LinkRelayConfig relay;
        relay.Ports.push_back(Rooms->Address().Port);
        for (const auto& worker : Rooms->WorkerAddresses())
            relay.Ports.push_back(worker.Port);
        relay.Up = relay.Down = each;
        Relay = std::make_unique<Platform::Rooms::LinkRelay>(relay);
        if (auto started = Relay->Start(); !started)
            throw std::runtime_error("relay: " + started.ErrorText());
        RoomsAddress = "127.0.0.2:" + std::to_string(Rooms->Address().Port);
    }

    /// A new client with a profile of its own, started; waits for its menu when asked.
    LiveClient& Add(const std::string& profile, bool toMenu = true) {
        Clients.push_back(std::make_unique<LiveClient>(
            LiveClient::Def{Backend->Url(), Backend->Dir.Path / profile, false, RoomsAddress}));
        LiveClient& client = *Clients.back();
        if (toMenu && !Until([&] { return Settled(client, "MainScene"); }))
            throw std::runtime_error(profile + " did not reach the menu");
        return client;
    }

    static bool Settled(LiveClient& client, const std::string& scene) {
        return CoreEngine::Scripts::Context::Bindings::GameApplication::SceneSettled(client.Engine,
                                                                                     scene);
    }

    /// One frame of `step` seconds of every client.
    void Step(float step = 1.f / 60.f) {
        for (auto& client : Clients) {
            CoreEngine::Scripts::Utils::RoomClientAccess::Scope scope(client->RoomClient);
            client->Engine.Step(step);
        }
        if (_pacedSince) {
            _paced += std::chrono::duration<double>(step);
            std::this_thread::sleep_until(
                *_pacedSince +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(_paced));
        }
    }
    /// While it lives, the clients' clocks run no faster than real time. Unpaced, a frame of
    /// a test takes a fraction of its 1/60 s, so a game time-out (the search for a room) ends
    /// ten times sooner than in the real program while the network keeps its own pace.
    class RealTime {
    public:
        explicit RealTime(LiveRoom& room) : _room(room) {
            _room._pacedSince = std::chrono::steady_clock::now();
            _room._paced = {};
        }
        ~RealTime() { _room._pacedSince.reset(); }
        RealTime(const RealTime&) = delete;
        RealTime& operator=(const RealTime&) = delete;

    private:
        LiveRoom& _room;
    };
    /// Steps every client until `done` holds; false after `wallSeconds` of real time.
    bool Until(const std::function<bool()>& done, double wallSeconds = 20.0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    /// Steps every client for `seconds` of their clocks.
    void StepFor(float seconds) {
        for (float t = 0.f; t < seconds; t += 1.f / 60.f) {
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    /// Presses Play in the client's menu, as a player would.
    static void PressPlay(LiveClient& client) {
        auto* play =
            client.Engine
                .FindObjectOfType<CoreEngine::Scripts::Modules::MainMenu::PlayButtonController>();
        if (!play)
            throw std::runtime_error("no Play button");
        play->GetGameObject().GetComponent<Platform::Button>()->Press();
    }
    /// Presses Play and waits until the client is in the match scene.
    bool PlayToMatch(LiveClient& client) {
        PressPlay(client);
        return Until([&] { return Settled(client, "Game") && client.RoomClient->InRoom(); });
    }

    std::unique_ptr<LiveBackend> Backend;
    std::unique_ptr<Services::Rooms::RoomServer> Rooms;
    std::unique_ptr<Platform::Rooms::LinkRelay> Relay;  // only behind a bad link
    std::string RoomsAddress;
    std::vector<std::unique_ptr<LiveClient>> Clients;

private:
    std::optional<std::chrono::steady_clock::time_point> _pacedSince;
    std::chrono::duration<double> _paced{};
};

}  // namespace TestSupport
