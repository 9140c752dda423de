/*
 * Drives the application's state machine by transitions and bus signals, and checks which moves
 * each state accepts and which scene requests follow. The fixture listens for scene requests,
 * fires InitAppSignal and only then resolves the machine. Each request is noted in Requested and
 * also in the fake room's call list, so that tests can compare its order with the room calls.
 */
#include "game/app/machine/MachineState.h"

#include <gtest/gtest.h>

#include "game/app/machine/EndLoadingCommand.h"
#include "game/app/machine/GameState.h"
#include "game/app/machine/InitState.h"
#include "game/app/machine/ReconnectingState.h"
#include "game/app/machine/StateTransitions.h"
#include "game/app/signals/CoreSignal.h"
#include "game/support/AppTest.h"

using namespace CoreEngine::Scripts;
using Modules::MachineState::MachineState;
using Modules::MachineState::StateTransitions;
using Signals::CoreSignal;

namespace {

class AppMachine : public TestSupport::AppTest {
protected:
    AppMachine() {
        // Subscribed before InitAppSignal, so that a scene requested during initialisation would
        // be recorded too; the first test relies on this when it expects Requested to be empty.
        _scenes = Bus->Subscribe<CoreSignal::LoadSceneSignal>(
            [this](const CoreSignal::LoadSceneSignal& s) {
                Requested.push_back(s.SceneName);
                // Sharing one list with the room calls is what makes their relative order visible.
                Rooms->Calls.push_back("LoadScene " + s.SceneName);
            });
        Bus->Fire(CoreSignal::InitAppSignal{});
        Machine = Root->Resolve<MachineState>();
    }
    // Asks the machine for its actual state on each call, so the result follows every transition.
    const std::string& Current() const { return Machine->Actual()->Id(); }

    std::shared_ptr<MachineState> Machine;
    std::vector<std::string> Requested;

private:
    Platform::Subscription _scenes;
};

}  // namespace

TEST_F(AppMachine, StartsInInitStateWithoutAskingForAScene) {
    // Checks the concrete class and not just the id that Current() compares.
    EXPECT_NE(dynamic_cast<MachineGameStates::InitState*>(Machine->Actual().get()), nullptr);
    EXPECT_TRUE(Requested.empty());
}

TEST_F(AppMachine, RefusesUnknownTransitionWithTheClassNameAndStays) {
    Platform::LogCapture log;
    EXPECT_FALSE(Machine->Transition(StateTransitions::GoReconnect));
    // The message spells the class with dots between its namespaces and ends with the id of the
    // refused transition.
    EXPECT_TRUE(log.Has(
        Platform::LogLevel::Error,
        "MachineState: CoreEngine.Scripts.MachineGameStates.InitState -> Transition: GoReconnect"));
    EXPECT_EQ(Current(), "InitState");
}

TEST_F(AppMachine, FollowsTheTransitionTableAndRefusesEveryOtherPair) {
    struct Step {
        const char* Id;
        bool Accepted;
        const char* After;
    };
    // The rows form one walk: each starts in the state the row before it left, so reordering or
    // removing one changes the meaning of those after it. GoGame, for example, is refused from
    // MenuState but accepted from ConnectToGameState. A refused row repeats the current state in
    // After, and GoReconnect is accepted even from ReconnectingState itself.
    const Step steps[] = {
        {StateTransitions::GoInitScene, false, "InitState"},
        {StateTransitions::GoGame, false, "InitState"},
        {StateTransitions::GoMenu, true, "MenuState"},
        {StateTransitions::GoGame, false, "MenuState"},
        {StateTransitions::GoInitScene, false, "MenuState"},
        {StateTransitions::GoConnectToGame, true, "ConnectToGameState"},
        {StateTransitions::GoReconnect, false, "ConnectToGameState"},
        {StateTransitions::GoMenu, true, "MenuState"},
        {StateTransitions::GoConnectToGame, true, "ConnectToGameState"},
        {StateTransitions::GoGame, true, "GameState"},
        {StateTransitions::GoConnectToGame, false, "GameState"},
        {StateTransitions::GoReconnect, true, "ReconnectingState"},
        {StateTransitions::GoReconnect, true, "ReconnectingState"},
        {StateTransitions::GoGame, false, "ReconnectingState"},
        {StateTransitions::GoMenu, true, "MenuState"},
        {StateTransitions::GoReconnect, true, "ReconnectingState"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Machine->Transition(step.Id), step.Accepted) << step.Id << " to " << step.After;
        EXPECT_EQ(Current(), step.After);
    }
    // Nine of the sixteen rows are accepted and each asks for one scene; the seven refused ones
    // add nothing. The repeated "Reconnect" shows that entering the same state again asks for its
    // scene again.
    EXPECT_EQ(Requested, (std::vector<std::string>{"MainScene", "ConnectToGame", "MainScene",
                                                   "ConnectToGame", "Game", "Reconnect",
                                                   "Reconnect", "MainScene", "Reconnect"}));
}

TEST_F(AppMachine, GameStatePausesRoomDispatchBeforeAskingForTheGameScene) {
    Machine->Transition(StateTransitions::GoMenu);
    Machine->Transition(StateTransitions::GoConnectToGame);
    // Drops what the two moves before recorded, so that only the calls made by GoGame are
    // compared.
    Rooms->Calls.clear();
    Machine->Transition(StateTransitions::GoGame);
    EXPECT_EQ(Rooms->Calls, (std::vector<std::string>{"PauseDispatch", "LoadScene Game"}));
}

TEST_F(AppMachine, EndLoadingMovesToTheMenuAndOneCommandObjectServesEveryFire) {
    Bus->Fire(CoreSignal::EndLoadingSignal{});
    EXPECT_EQ(Current(), "MenuState");
    Machine->Transition(StateTransitions::GoReconnect);
    Bus->Fire(CoreSignal::EndLoadingSignal{});  // the reconnection pipeline ends the same way
    EXPECT_EQ(Current(), "MenuState");
    auto first = Root->Resolve<Modules::MachineState::EndLoadingCommand>();
    Bus->Fire(CoreSignal::EndLoadingSignal{});
    // Equal pointers mean that the fire in between was not served by replacing the bound command.
    EXPECT_EQ(Root->Resolve<Modules::MachineState::EndLoadingCommand>(), first);
}
