/*
 * Builds the game's root container on top of the engine fixture, so a test starts from the
 * bindings the real installers make. The engine, a recording room session, the assets and headless
 * audio are bound first; then the three installers run, the container is built and the signal bus
 * is taken from it. Derived fixtures swap single services on Root after that.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/app/installers/BindGameInstaller.h"
#include "game/app/installers/CloudContextInstaller.h"
#include "game/app/installers/CoreContextInstaller.h"
#include "platform/audio/AudioManager.h"
#include "platform/di/DiContainer.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/IRoomSession.h"
#include "platform/signals/SignalBus.h"
#include "support/EngineTest.h"

namespace TestSupport {

/// A room session double that records what the application asks of it.
class FakeRoomSession final : public Platform::Rooms::IRoomSession {
public:
    void PauseDispatch() override { Calls.push_back("PauseDispatch"); }
    void ResumeDispatch() override { Calls.push_back("ResumeDispatch"); }
    bool InRoom() const override { return InRoomFlag; }
    // Only records the call and reports whether a room was there to leave. InRoomFlag keeps its
    // value, so a test that needs the room gone clears it itself.
    bool LeaveRoom(bool becomeInactive) override {
        Calls.push_back(becomeInactive ? "LeaveRoom(inactive)" : "LeaveRoom");
        return InRoomFlag;
    }
    void Disconnect() override { Calls.push_back("Disconnect"); }
    void SetBackgroundTimeout(double seconds) override {
        // The cast drops the fraction: 2.9 is recorded as "SetBackgroundTimeout(2)".
        Calls.push_back("SetBackgroundTimeout(" + std::to_string(static_cast<int>(seconds)) + ")");
    }

    std::vector<std::string> Calls;
    bool InRoomFlag = false;
};

/// An engine with the root container built by the game's root installers.
class AppTest : public EngineTest {
public:
    AppTest() {
        Root = Platform::DiContainer::CreateRoot(&Engine);
        // The container only borrows the engine: the empty deleter keeps the last shared pointer
        // from deleting it.
        Root->Bind<Platform::Engine>().FromInstance(
            std::shared_ptr<Platform::Engine>(&Engine, [](Platform::Engine*) {}));
        Rooms = std::make_shared<FakeRoomSession>();
        Root->Bind<Platform::Rooms::IRoomSession>().FromInstance(Rooms);
        Root->Bind<Platform::Resources>().FromInstance(std::make_shared<Platform::Resources>(
            std::filesystem::path(BUMPER_SOURCE_DIR) / "assets"));
        Platform::AudioManagerDef audio;
        audio.Headless = true;
        Root->Bind<Platform::AudioManager>().FromInstance(
            std::make_shared<Platform::AudioManager>(audio));
        CoreEngine::Scripts::Context::Bindings::CoreContextInstaller().InstallBindings(*Root);
        CoreEngine::Scripts::Context::Bindings::CloudContextInstaller().InstallBindings(*Root);
        CoreEngine::Scripts::Context::Bindings::BindGameInstaller().InstallBindings(*Root);
        Root->Build();
        Bus = Root->Resolve<Platform::SignalBus>();
    }

    std::shared_ptr<Platform::DiContainer> Root;
    std::shared_ptr<FakeRoomSession> Rooms;
    std::shared_ptr<Platform::SignalBus> Bus;
};

}  // namespace TestSupport
