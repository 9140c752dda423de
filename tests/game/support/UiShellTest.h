#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/app/signals/CoreSignal.h"
#include "game/support/AppTest.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/Vocabulary.h"
#include "game/ui/WindowManager.h"
#include "game/ui/popups/PopupTemplates.h"
#include "platform/input/InputSystem.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/UiSystems.h"

namespace TestSupport {

/// The root container of the game with the input and UI systems, the popup templates in the
/// resources, and the window stack, factory and vocabulary at hand. The vocabulary is the
/// shipped file unless a test calls UseVocabulary.
class UiShellTest : public AppTest {
public:
    UiShellTest() {
        Ui = AddUiSystems(Engine).Ui;
        Assets = Root->Resolve<Platform::Resources>();
        CoreEngine::Scripts::Views::Popups::PopupTemplates::Register(*Assets);
        Words = Root->Resolve<CoreEngine::Scripts::Modules::Vocabulary::Vocabulary>();
        auto text = Assets->LoadText("Vocabulary");
        EXPECT_TRUE(text.Ok()) << (text.Ok() ? "" : text.ErrorText());
        if (text)
            Words->Init(text.Value());
        Windows = Root->Resolve<CoreEngine::Scripts::Views::Popups::WindowManager>();
        Factory = Root->Resolve<CoreEngine::Scripts::Views::Popups::PopupFactory>();
        _onShow = Bus->Subscribe<CoreEngine::Scripts::Signals::CoreSignal::ShowWindowSignal>(
            [this](const CoreEngine::Scripts::Signals::CoreSignal::ShowWindowSignal& s) {
                Signals.push_back(s.SkipDim ? "Show(skipDim)" : "Show");
            });
        _onHide = Bus->Subscribe<CoreEngine::Scripts::Signals::CoreSignal::HideWindowSignal>(
            [this] { Signals.push_back("Hide"); });
    }

protected:
    void UseVocabulary(const std::string& text) { Words->Init(text); }
    /// Makes the dimmed background as start-up does: built, then one HideWindowSignal.
    Platform::GameObject& MakeBackground() {
        Platform::GameObject& background = Factory->GetWindowBackground();
        Bus->Fire(CoreEngine::Scripts::Signals::CoreSignal::HideWindowSignal{});
        Signals.clear();
        return background;
    }
    static Platform::CanvasGroup& GroupOf(Platform::GameObject& object) {
        return *object.GetComponent<Platform::CanvasGroup>();
    }
    bool InPersistentScene(const Platform::GameObject& object) {
        return &object.GetScene() == &Engine.Scenes().PersistentScene();
    }

    std::shared_ptr<Platform::Resources> Assets;
    std::shared_ptr<CoreEngine::Scripts::Modules::Vocabulary::Vocabulary> Words;
    std::shared_ptr<CoreEngine::Scripts::Views::Popups::WindowManager> Windows;
    std::shared_ptr<CoreEngine::Scripts::Views::Popups::PopupFactory> Factory;
    Platform::UiSystem* Ui = nullptr;
    /// "Show", "Show(skipDim)" and "Hide", in the order fired.
    std::vector<std::string> Signals;

private:
    Platform::Subscription _onShow;
    Platform::Subscription _onHide;
};

}  // namespace TestSupport
