#include "game/app/reconnect/CloudReconnectCommand.h"

#include "base/Log.h"
#include "game/app/GameApplication.h"
#include "game/app/machine/MachineState.h"
#include "game/app/machine/StateTransitions.h"
#include "game/app/signals/CoreSignal.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "platform/core/Engine.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/IRoomSession.h"
#include "platform/signals/SignalBus.h"
#include "platform/tween/TweenManager.h"

namespace CoreEngine::Scripts::Reconnecting {

namespace {

bool InState(const Modules::MachineState::MachineState& machine, const char* id) {
    return machine.Actual() && machine.Actual()->Id() == id;
}

}  // namespace

void CloudReconnectCommand::Inject(Platform::DiContainer& container) {
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _machineState = container.Resolve<Modules::MachineState::MachineState>();
    _rooms = container.TryResolve<Platform::Rooms::IRoomSession>();
    _engine = container.Resolve<Platform::Engine>();
    _signalBus = container.Resolve<Platform::SignalBus>();
    _onLoadScene = _signalBus->Subscribe<Signals::CoreSignal::LoadSceneSignal>(
        [this](const Signals::CoreSignal::LoadSceneSignal& signal) {
            if (signal.SceneName == "MainScene" && _afterStartup)
                OnMenuScene();
        });
}

void CloudReconnectCommand::Execute() {
    // Before the machine exists, or while it starts up, GoReconnect would be refused and the
    // popups closed here would leave the failing load action without its retry button.
    if (!_machineState->Actual() || InState(*_machineState, "InitState")) {
        if (!_afterStartup)
            Platform::Log::Info(
                "CloudReconnectCommand: the reconnection waits for the start-up to end");
        _afterStartup = true;
        return;
    }
    Reconnect();
}

void CloudReconnectCommand::OnMenuScene() {
    _afterStartup = false;
    // Not inside the menu state's entry, and not while its scene change runs: a second change
    // started during the first would load "Reconnect" twice.
    std::weak_ptr<const int> life = _life;
    _engine->Queue().Post([this, life] {
        if (life.expired())
            return;
        if (!InState(*_machineState, "MenuState")) {
            _afterStartup = true;  // for the next arrival in the menu
        } else if (!Context::Bindings::GameApplication::SceneSettled(*_engine, "MainScene")) {
            OnMenuScene();
        } else {
            Reconnect();
        }
    });
}

void CloudReconnectCommand::Reconnect() {
    if (_rooms) {
        if (_rooms->InRoom())
            _rooms->LeaveRoom(true);
        _rooms->Disconnect();
    }
    Platform::GameObject& popup = _popupFactory->GetReconnect();
    _windowManager->HideAll();
    _windowManager->Show(popup, false);
    // One wait for the network at a time: the newest failure's.
    _engine->Tweens().Kill(this);
    TryRecconect();
}

void CloudReconnectCommand::TryRecconect() {
    if (_engine->App().InternetReachability() != Platform::NetworkReachability::NotReachable) {
        ReconnectSuccessed();
        return;
    }
    Platform::Log::Error("Error. Check internet connection!");
    std::weak_ptr<const int> life = _life;
    _engine->Tweens()
        .DelayedCall(
            RetrySeconds,
            [this, life] {
                if (!life.expired())
                    TryRecconect();
            },
            true)
        .SetTarget(this);
}

void CloudReconnectCommand::ReconnectSuccessed() {
    _windowManager->HideTop();
    _machineState->Transition(Modules::MachineState::StateTransitions::GoReconnect);
}

}  // namespace CoreEngine::Scripts::Reconnecting
