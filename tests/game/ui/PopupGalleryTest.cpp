/*
 * Runs the popup gallery scene from start to end: it opens one popup after another by itself, and
 * the test notes which windows are open at each step. The names are read before the frames of a
 * step are run, so each entry describes the popup just opened. The log must stay free of errors
 * and warnings throughout.
 */
#include "game/ui/PopupGallery.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"
#include "support/EngineTest.h"

using CoreEngine::Scripts::Views::Popups::PopupGallery;
using CoreEngine::Scripts::Views::Popups::WindowManager;

namespace {

class Gallery : public TestSupport::EngineTest {};

}  // namespace

TEST_F(Gallery, OpensEveryPopupInTurnCleanlyAndTakesItsWindowsAlongWhenLeft) {
    // Created before the scene is registered, so messages from its loading count as well.
    Platform::LogCapture log;
    PopupGallery::Register(Engine.Scenes());
    Engine.Scenes().LoadSceneAsync(PopupGallery::SceneName);
    Engine.Step(1.f / 60.f);
    Platform::Scene& scene = ActiveScene();
    ASSERT_EQ(scene.Name(), PopupGallery::SceneName);
    auto windows = scene.Container()->Resolve<WindowManager>();

    std::vector<std::string> opened;
    for (int step = 0; step < 12; ++step) {
        ASSERT_GE(windows->Count(), 1) << "step " << step;
        std::string names;
        // Stacked windows are joined in list order, as in "PopupShop+NeedMoreGold", and an entry
        // whose window no longer exists reads "gone".
        for (const auto& window : windows->Windows())
            names += (names.empty() ? "" : "+") + (window ? window->Name() : "gone");
        opened.push_back(names);
        for (int frame = 0; frame < PopupGallery::FramesPerPopup; ++frame)
            Engine.Step(1.f / 60.f);
    }
    // The text popup comes twice in a row, and the last step opens a second window over the shop.
    EXPECT_EQ(opened, (std::vector<std::string>{"PopupOnlyText", "PopupOnlyText", "PopupYesNo",
                                                "Reconnect", "NeedMoreCoins", "NeedMoreGold",
                                                "Waiting", "PopupShop", "Settings", "Social",
                                                "PurchaseSuccess", "PopupShop+NeedMoreGold"}));
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Warning), 0u);

    Engine.Scenes().LoadSceneAsync("Test");
    Engine.Step(1.f / 60.f);
    Engine.Step(1.f / 60.f);
    // Objects in the persistent scene outlive a scene change, so the gallery has to remove its
    // own, such as the dim background.
    EXPECT_TRUE(Engine.Scenes().PersistentScene().RootObjects().empty());
}
