/*
 * Follows the way out of the game: Escape on the bare menu asks a question, Yes sends a forced
 * save and shows a waiting window, and the quit request comes once the save is answered or the
 * wait runs out. The tests decide when, if ever, Storage answers the upload, so they can look at
 * the application before and after that moment.
 */
#include "game/menu/QuitGameController.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "game/menu/MenuTest.h"
#include "game/ui/PopupYesNoController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/UiSystems.h"

using namespace CoreEngine::Scripts;
using Views::MainMenu::QuitGameController;

namespace {

class QuitGame : public TestSupport::MenuTest {
protected:
    // Without the input and UI systems a key press would not reach the menu.
    QuitGame() { Input = TestSupport::AddUiSystems(Engine).Input; }
    // The effect depends on what is open: on the bare menu Escape opens the question, and over the
    // question it answers No.
    void Escape() {
        Input->PressKey(Platform::Key::Escape);
        Input->ReleaseKey(Platform::Key::Escape);
        Engine.Step(0.02f);
        Engine.Step(0.02f);
    }
    std::string TopWindow() {
        return Windows->Count() == 0 ? "(none)" : Windows->Windows().back()->Name();
    }

    Platform::Input* Input = nullptr;
};

}  // namespace

TEST_F(QuitGame, BackOnTheBareMenuAsksAndYesSavesThenQuitsOnceTheSaveIsIn) {
    OpenMenu();
    // Earlier uploads are dropped so that index 0, answered below, is the save made for quitting.
    Storage->Uploads.clear();
    Journal.clear();
    Escape();
    ASSERT_EQ(TopWindow(), "PopupYesNo");
    Escape();  // No
    EXPECT_EQ(TopWindow(), "(none)");

    Escape();
    auto* question = Windows->Windows().back()->GetComponent<Views::Popups::PopupYesNoController>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->Title->Value, "Quit the game?");
    question->Yes->Press();
    EXPECT_EQ(Journal, (std::vector<std::string>{"Send(force)"}));
    ASSERT_EQ(Storage->Uploads.size(), 1u);
    EXPECT_EQ(TopWindow(), "Waiting");
    StepFor(1.f, 0.02f);
    EXPECT_FALSE(Engine.App().QuitRequested()) << "not before the save is in";
    // The save succeeds, and one frame later the application has been asked to quit.
    Storage->AnswerUpload(0, true);
    Engine.Step(0.02f);
    EXPECT_TRUE(Engine.App().QuitRequested());
}

TEST_F(QuitGame, ASaveTheBackendNeverAnswersQuitsAfterTheWaitWithTheDevicesCopy) {
    OpenMenu();
    // Goes straight to the save, without the question. The upload is deliberately left unanswered.
    Find<QuitGameController>().SaveAndQuit();
    // Stops half a second short of the limit; the next second ends half a second past it, which
    // leaves room for rounding in the frame times.
    StepFor(QuitGameController::SaveWait - 0.5f, 0.02f);
    EXPECT_FALSE(Engine.App().QuitRequested());
    // Capturing starts only now, so the warning has to come from the wait running out.
    Platform::LogCapture log;
    StepFor(1.f, 0.02f);
    EXPECT_TRUE(Engine.App().QuitRequested());
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning,
                        "QuitGameController: the save has not reached the backend; the device's "
                        "copy is uploaded at the next start"));
}
