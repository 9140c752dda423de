/*
 * Drives the popup factory and the controllers on its windows: texts, button actions, and the
 * label and help button that read the vocabulary. The factory only builds a window from its
 * template; showing it is a separate call to the window manager, whose count and signals the tests
 * watch. Texts are looked up when a window is made or a button pressed, so each test that compares
 * vocabulary texts sets its vocabulary first. Buttons are pressed directly, without touches or
 * layout.
 */
#include "game/ui/PopupFactory.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/Log.h"
#include "game/support/UiShellTest.h"
#include "game/ui/LocalizationTextController.h"
#include "game/ui/PopupOnlyTextController.h"
#include "game/ui/PopupYesNoController.h"
#include "game/ui/ShowPopupOnlyTextController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

using namespace CoreEngine::Scripts;
using Views::Popups::PopupFactory;
using Views::Popups::PopupOnlyTextController;
using Views::Popups::PopupYesNoController;

namespace {

class Popups : public TestSupport::UiShellTest {
protected:
    // Only for windows whose template carries this controller: the pointer is dereferenced
    // unchecked.
    static PopupOnlyTextController& TextOf(Platform::GameObject& window) {
        return *window.GetComponent<PopupOnlyTextController>();
    }
};

}  // namespace

TEST_F(Popups, EveryOperationMakesItsTemplateUnshownInTheActiveScene) {
    struct Case {
        const char* Name;
        // Each case calls one factory operation, so the loop can apply the same checks to all of
        // them.
        std::function<Platform::GameObject&(PopupFactory&)> Make;
    };
    const Case cases[] = {
        {"PopupOnlyText", [](PopupFactory & f) -> auto& {return f.GetOnlyText("t", "b");
}
}
, {"PopupYesNo", [](PopupFactory& f) -> auto& {return f.YesNo("t", "b");
}
}
, {"Reconnect", [](PopupFactory& f) -> auto& {return f.GetReconnect();
}
}
, {"NeedMoreCoins", [](PopupFactory& f) -> auto& {return f.NeedMoreCoins(1);
}
}
, {"NeedMoreGold", [](PopupFactory& f) -> auto& {return f.NeedMoreGold(1);
}
}
, {"Waiting", [](PopupFactory& f) -> auto& {return f.GetWaiting();
}
}
, {"PopupShop", [](PopupFactory& f) -> auto& {return f.GetShop();
}
}
, {"Settings", [](PopupFactory& f) -> auto& {return f.GetSettings();
}
}
, {"Social", [](PopupFactory& f) -> auto& {return f.GetSocial();
}
}
, {"PurchaseSuccess", [](PopupFactory& f) -> auto& {return f.PurchaseSuccess();
}
}
, {"BackgroundWindow", [](PopupFactory& f) -> auto& {return f.GetWindowBackground();
}
}
,
}
;
for (const Case& c : cases) {
    Platform::GameObject& window = c.Make(*Factory);
    EXPECT_EQ(window.Name(), c.Name);
    // A window is a root object of its scene, not a child of another window.
    EXPECT_EQ(window.Parent(), nullptr) << c.Name;
    EXPECT_TRUE(window.IsBuilt()) << c.Name;
    // The dim background is left out because it lives in the persistent scene and not in the
    // active one.
    if (std::string(c.Name) != "BackgroundWindow") {
        EXPECT_EQ(&window.GetScene(), &ActiveScene()) << c.Name;
    }
}
// Eleven windows were made, yet the manager counts none and no signal was sent: making a window
// must not show it.
EXPECT_EQ(Windows->Count(), 0);
EXPECT_TRUE(Signals.empty());
}

TEST_F(Popups, NeedMoreTextsSayHowMuchIsMissingUnderTheirTitle) {
    // The gold text holds its placeholder twice, to show that each {0} is filled in and not just
    // the first: 1200 gives "1200 gold short: 1200".
    UseVocabulary(
        "IDS_MORE_COINS,More coins\nIDS_NEED_MORE_COINS,You need {0} more coins\n"
        "IDS_MORE_GOLD,More gold\nIDS_NEED_MORE_GOLD,{0} gold short: {0}");
    struct Case {
        std::function<Platform::GameObject&()> Make;
        const char* Title;
        const char* Body;
    };
    const Case cases[] = {{[&]() -> auto& {return Factory->NeedMoreCoins(25);
}
, "More coins", "You need 25 more coins"
}
, {[&]() -> auto& {return Factory->NeedMoreGold(1200);
}
, "More gold", "1200 gold short: 1200"
}
,
}
;
for (const Case& c : cases) {
    // The window is made here, after the vocabulary is in place, since its texts are fixed at this
    // moment.
    PopupOnlyTextController& popup = TextOf(c.Make());
    EXPECT_EQ(popup.Title->Value, c.Title);
    EXPECT_EQ(popup.Text->Value, c.Body);
}
}

TEST_F(Popups, ReconnectShowsItsVocabularyTextsAndHasNoButton) {
    UseVocabulary("IDS_RECONNECT_TITLE,Lost\nIDS_RECONNECT_TEXT,Waiting for the network");
    Platform::GameObject& window = Factory->GetReconnect();
    EXPECT_EQ(TextOf(window).Title->Value, "Lost");
    EXPECT_EQ(TextOf(window).Text->Value, "Waiting for the network");
    // The controller must cope with an Ok that is not set; this template has none.
    EXPECT_FALSE(TextOf(window).Ok);
    EXPECT_TRUE(window.GetComponentsInChildren<Platform::Button>().empty());
}

TEST_F(Popups, OnlyTextAddsTheCallersActionAfterTheTemplatesListenersAndNeverClosesItself) {
    Platform::GameObject& plain = Factory->GetOnlyText("Error", "Can't login to your account !");
    EXPECT_EQ(TextOf(plain).Title->Value, "Error");
    EXPECT_EQ(TextOf(plain).Text->Value, "Can't login to your account !");
    // Without an action no empty listener may be added, so the count stays at what the template
    // brings, here 0.
    EXPECT_EQ(TextOf(plain).Ok->OnClick.Count(), 0u) << "no action: only the template's";

    int clicks = 0;
    Platform::GameObject& acting = Factory->GetOnlyText("t", "b", [&] { ++clicks; });
    Windows->Show(acting, false);
    // The press runs the action but leaves the window open and counted: closing is up to the
    // caller.
    TextOf(acting).Ok->Press();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(acting.IsDestroying());
    EXPECT_EQ(Windows->Count(), 1);

    // A template whose OK already closes the top window keeps doing so, then runs the action.
    Platform::GameObject& coins = Factory->NeedMoreCoins(3);
    Windows->Show(coins, false);
    // Init on a window that is already shown replaces its texts and adds the action behind the
    // closing listener of the template, which makes two.
    TextOf(coins).Init("t", "b", [&] { clicks += 10; });
    EXPECT_EQ(TextOf(coins).Ok->OnClick.Count(), 2u);
    TextOf(coins).Ok->Press();
    EXPECT_TRUE(coins.IsDestroying());
    // 1 from the first popup plus 10 from this one: each action ran once.
    EXPECT_EQ(clicks, 11);
}

TEST_F(Popups, OnlyTextWithAnActionButNoOkAddsNothing) {
    Platform::GameObject& window = Factory->GetReconnect();
    // With no Ok button the action has nowhere to go and is dropped without being run, while the
    // texts are still set.
    TextOf(window).Init("t", "b", [] { FAIL() << "nowhere to click"; });
    EXPECT_EQ(TextOf(window).Title->Value, "t");
}

TEST_F(Popups, YesNoGivesEachButtonItsOwnAction) {
    std::vector<std::string> pressed;
    Platform::GameObject& window = Factory->YesNo(
        "Leave?", "Sure", [&] { pressed.push_back("yes"); }, [&] { pressed.push_back("no"); });
    auto& popup = *window.GetComponent<PopupYesNoController>();
    EXPECT_EQ(popup.Title->Value, "Leave?");
    EXPECT_EQ(popup.Text->Value, "Sure");
    // No is pressed before Yes, so swapped actions would show up as the wrong order in the list.
    popup.No->Press();
    popup.Yes->Press();
    EXPECT_EQ(pressed, (std::vector<std::string>{"no", "yes"}));

    Platform::GameObject& bare = Factory->YesNo("t", "b");
    // As with the text popup, a missing action adds no listener.
    EXPECT_EQ(bare.GetComponent<PopupYesNoController>()->Yes->OnClick.Count(), 0u);
}

TEST_F(Popups, MissingTemplateIsLoggedAndGivesAnEmptyWindow) {
    // A container of its own, with its own Resources, so the factory under test finds no templates
    // while the fixture's bindings stay as they are.
    auto root = Platform::DiContainer::CreateRoot(&Engine);
    root->Bind<Modules::Vocabulary::Vocabulary>().AsSingle();
    root->Bind<Platform::Resources>().FromInstance(std::make_shared<Platform::Resources>(""));
    root->Bind<PopupFactory>().AsSingle();
    // Has to exist before the factory call, or the error would be logged unseen.
    Platform::LogCapture log;
    Platform::GameObject& window = root->Resolve<PopupFactory>()->GetShop();
    // The caller gets a usable window named after the template even on failure, so factory results
    // need no null check.
    EXPECT_EQ(window.Name(), "PopupShop");
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error,
                        "PopupFactory: Resources: no object template 'Popups/PopupShop'"));
}

TEST_F(Popups, LocalizedLabelShowsItsTextOnceInjectedAndAMissingIdAsItself) {
    UseVocabulary("IDS_PLAY,Play");
    Platform::GameObject& screen = Root->Instantiate(
        [](Platform::GameObject& root) {
            // The second id is absent from the vocabulary, and Get answers an unknown id with the
            // id itself, which the label then shows.
            for (const char* ids : {"IDS_PLAY", "IDS_NOT_THERE"}) {
                Platform::GameObject& label = root.CreateChild<Platform::RectTransform>(ids);
                label.AddComponent<Platform::Text>();
                // IDS is set inside the build function, so it is known by the time the label is
                // injected and reads its text.
                label.AddComponent<HelperControllers::LocalizationTextController>().IDS = ids;
            }
        },
        "Screen");
    EXPECT_EQ(screen.Children()[0]->GetComponent<Platform::Text>()->Value, "Play");
    EXPECT_EQ(screen.Children()[1]->GetComponent<Platform::Text>()->Value, "IDS_NOT_THERE");
    // Replacing the table does not reach labels already filled; they would have to be made anew.
    UseVocabulary("IDS_PLAY,Go");
    Engine.Step(0.1f);
    EXPECT_EQ(screen.Children()[0]->GetComponent<Platform::Text>()->Value, "Play") << "once only";
}

TEST_F(Popups, HelpButtonOpensADimmedTextPopupWhoseOkClosesIt) {
    UseVocabulary("IDS_HELP_TITLE,Upgrades\nIDS_HELP_TEXT,Spend coins");
    Platform::GameObject& screen = Root->Instantiate(
        [](Platform::GameObject& root) {
            root.AddComponent<Platform::Button>();
            auto& help = root.AddComponent<HelperControllers::ShowPopupOnlyTextController>();
            help.TitleIds = "IDS_HELP_TITLE";
            help.TextIds = "IDS_HELP_TEXT";
        },
        "HelpButton");
    screen.GetComponent<Platform::Button>()->Press();
    // Stops the test here if nothing opened, as the next line takes the first window.
    ASSERT_EQ(Windows->Count(), 1);
    Platform::GameObject& popup = *Windows->Windows()[0];
    EXPECT_EQ(TextOf(popup).Title->Value, "Upgrades");
    EXPECT_EQ(TextOf(popup).Text->Value, "Spend coins");
    // One press gives one window and a single signal.
    EXPECT_EQ(Signals, (std::vector<std::string>{"Show"}));
    // This Ok was wired to close the window, unlike the one of a plain text popup.
    TextOf(popup).Ok->Press();
    EXPECT_EQ(Windows->Count(), 0);
    EXPECT_TRUE(popup.IsDestroying());

    // Destroying the button's object after its popup has closed must not open or bring back a
    // window.
    Engine.Destroy(screen);
    Engine.Step(0.01f);
    EXPECT_EQ(Windows->Count(), 0);
}
