/*
 * Checks how the game reacts when the application loses or gains focus. The fixture records save
 * requests and cloud errors in a journal, and the tests flip the focus under different conditions:
 * a save pending or not, start-up finished or not, logged in or not. The last test follows a
 * delayed save through to the fake storage, where losing focus must turn it into one immediate
 * upload.
 */
#include "game/player/ApplicationFocusController.h"

#include <gtest/gtest.h>

#include "game/app/signals/CloudSignal.h"
#include "game/app/signals/CoreSignal.h"
#include "game/player/SendPlayerGamestateModel.h"
#include "game/support/PlayerTest.h"
#include "platform/core/Scene.h"

using namespace CoreEngine::Scripts;
using HelperControllers::ApplicationFocusController;
using Signals::CloudSignal;

namespace {

class Focus : public TestSupport::PlayerTest {
protected:
    Focus() {
        _saves = Bus->Subscribe<CloudSignal::SendPlayerGamestateSignal>(
            [this](const CloudSignal::SendPlayerGamestateSignal& s) {
                // Force separates a save that must go out now from one that may wait for its
                // delay.
                Journal.push_back(s.Force ? "urgent save" : "save");
            });
        _errors = Bus->Subscribe<CloudSignal::CloudCommunicationErrorSignal>(
            [this] { Journal.push_back("cloud error"); });
    }
    // Both signals are fired, in this order, to bring the game to the point where start-up counts
    // as over.
    void EndStartUp() {
        Bus->Fire(Signals::CoreSignal::InitAppSignal{});
        Bus->Fire(Signals::CoreSignal::EndLoadingSignal{});
    }
    // Moves to the opposite focus first, so that the second call is a real change, and clears the
    // journal in between so that it holds only the effects of that change.
    void Toggle(bool focus) {
        Engine.SetApplicationFocus(!focus);
        Journal.clear();
        Engine.SetApplicationFocus(focus);
    }

    std::vector<std::string> Journal;

private:
    Platform::Subscription _saves, _errors;
};

}  // namespace

TEST_F(Focus, TheRootMakesOneControllerAtStartUpThatOutlivesSceneLoads) {
    auto controllers = Engine.FindObjectsOfType<ApplicationFocusController>();
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_EQ(&controllers[0]->GetGameObject().GetScene(), &Engine.Scenes().PersistentScene());
    Engine.Scenes().Register("Other", [](Platform::Scene&) {});
    Engine.Scenes().LoadSceneAsync("Other");
    StepFor(0.3f);
    ASSERT_EQ(Engine.Scenes().ActiveScene()->Name(), "Other");
    // Compares the pointers, so a controller destroyed and made anew by the scene load would not
    // pass for the first one.
    EXPECT_EQ(Engine.FindObjectsOfType<ApplicationFocusController>(), controllers);
}

TEST_F(Focus, LosingFocusPushesOutAPendingSaveOnly) {
    Toggle(false);
    EXPECT_TRUE(Journal.empty());
    // The same loss of focus gave nothing a moment ago; the pending flag alone makes the
    // difference.
    Root->Resolve<Models::SendPlayerGamestateModel>()->ShouldSendPlayerGamestate = true;
    Toggle(false);
    EXPECT_EQ(Journal, (std::vector<std::string>{"urgent save"}));
}

TEST_F(Focus, GainingFocusAfterStartUpWithoutALoginStartsTheReconnection) {
    Storage->Connected = false;
    Toggle(true);  // start-up has not logged in yet
    EXPECT_TRUE(Journal.empty());
    // From here start-up is over, and the login state decides: connected gives no error,
    // disconnected gives one.
    EndStartUp();
    Storage->Connected = true;
    Toggle(true);
    EXPECT_TRUE(Journal.empty());
    Storage->Connected = false;
    Toggle(true);
    EXPECT_EQ(Journal, (std::vector<std::string>{"cloud error"}));
}

TEST_F(Focus, SwitchingToAnotherWindowUploadsADelayedSaveAtOnce) {
    auto model = Root->Resolve<Models::SendPlayerGamestateModel>();
    Bus->Fire(CloudSignal::SendPlayerGamestateSignal(false));
    EXPECT_TRUE(Storage->Uploads.empty());  // waits for its delay
    Engine.SetApplicationFocus(false);      // another window took the focus: not minimised
    EXPECT_FALSE(Engine.App().IsPaused());
    ASSERT_EQ(Storage->Uploads.size(), 1u);
    EXPECT_EQ(Storage->Uploads[0].Key, "base_player_gamestate");
    // The successful answer is what clears the pending flag, which the next line checks.
    Storage->AnswerUpload(0, true);
    EXPECT_FALSE(model->ShouldSendPlayerGamestate);
    StepFor(10.f);  // the delayed upload was replaced, not added
    EXPECT_EQ(Storage->Uploads.size(), 1u);
}
