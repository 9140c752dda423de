/*
 * Builds each popup template as the game would and checks its layout against the screen, its
 * canvas order and the named parts other code looks up. Make loads the build function by path,
 * instantiates it through the container and lays out the canvas, after which the rectangles can be
 * measured. Inside then compares those rectangles with the screen or with the window's frame. The
 * last test goes through the factory and the window manager instead, because it needs a window
 * that is really shown.
 */
#include "game/ui/popups/PopupTemplates.h"

#include <gtest/gtest.h>

#include "game/support/SeedCatalog.h"
#include "game/support/UiShellTest.h"
#include "game/ui/ButtonClickCloseTopWindow.h"
#include "game/ui/LocalizationTextController.h"
#include "game/ui/WindowAnimationController.h"
#include "game/ui/WindowBackgroundController.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

using namespace CoreEngine::Scripts;
using Views::Popups::PopupTemplates;

namespace {

class PopupLayouts : public TestSupport::UiShellTest {
protected:
    // The shop fills itself from the configuration.
    PopupLayouts() {
        // Bound in the constructor, so the configuration is there before a test instantiates the
        // shop.
        Root->Bind<Configs::DataHolder>().FromInstance(
            TestSupport::ShopConfiguration(TestSupport::SeedShopItems()));
    }
    // Goes from template path to laid out window. The layout pass is needed before corners or
    // sizes are read; without it they would not yet follow from the anchors and the canvas.
    Platform::GameObject& Make(const char* path) {
        auto build = Assets->LoadTemplate(path);
        EXPECT_TRUE(build.Ok()) << path;
        Platform::GameObject& window = Root->Instantiate(build.Value(), path);
        Ui->Layout(Engine);
        return window;
    }
    // True only if all four corners lie in the box. Half a unit of slack absorbs rounding: with
    // min.x at 0, a corner at -0.4 passes and one at -0.6 does not.
    static bool Inside(const Platform::RectTransform& rect, Platform::Vec2 min,
                       Platform::Vec2 max) {
        Platform::Vec3 corners[4];
        rect.WorldCorners(corners);
        for (const Platform::Vec3& c : corners)
            if (c.x < min.x - 0.5f || c.y < min.y - 0.5f || c.x > max.x + 0.5f ||
                c.y > max.y + 0.5f)
                return false;
        return true;
    }
};

}  // namespace

TEST_F(PopupLayouts, EveryWindowFadesInOverTheDimFitsTheScreenAndHasItsTexts) {
    struct Case {
        const char* Path;
        std::size_t CloseButtons;
    };
    // The number is how many buttons of the template close the top window by themselves. A 0 means
    // that the caller's action or the game has to close it.
    const Case cases[] = {
        {PopupTemplates::OnlyText, 0},     {PopupTemplates::YesNo, 0},
        {PopupTemplates::Reconnect, 0},    {PopupTemplates::NeedMoreCoins, 1},
        {PopupTemplates::NeedMoreGold, 1}, {PopupTemplates::Waiting, 0},
        {PopupTemplates::Shop, 1},         {PopupTemplates::Settings, 1},
        {PopupTemplates::Social, 1},       {PopupTemplates::PurchaseSuccess, 1},
    };
    for (const Case& c : cases) {
        // Names the template in each failure below, as the checks are shared by all ten.
        SCOPED_TRACE(c.Path);
        Platform::GameObject& window = Make(c.Path);
        const auto* canvas = window.GetComponent<Platform::Canvas>();
        ASSERT_NE(canvas, nullptr);
        ASSERT_NE(canvas->Rect(), nullptr) << "a canvas needs a RectTransform root";
        EXPECT_EQ(canvas->SortingOrder, PopupTemplates::WindowSortingOrder);
        // Windows must sort above the dim, or it would cover them.
        EXPECT_GT(PopupTemplates::WindowSortingOrder, PopupTemplates::BackgroundSortingOrder);
        EXPECT_NE(window.GetComponent<Views::Popups::WindowAnimationController>(), nullptr);
        EXPECT_EQ(
            window.GetComponentsInChildren<HelperControllers::ButtonClickCloseTopWindow>().size(),
            c.CloseButtons);

        Platform::Transform* frame = window.GetTransform().Find("Frame");
        ASSERT_NE(frame, nullptr);
        const auto& frameRect = static_cast<const Platform::RectTransform&>(*frame);
        Platform::Vec3 corners[4];
        frameRect.WorldCorners(corners);
        // Corners 3 and 1 are diagonal opposites: the one with the smallest x and y, and the one
        // with the largest.
        const Platform::Vec2 frameMin = corners[3].XY(), frameMax = corners[1].XY();
        // The true includes inactive children, so parts that start hidden must fit too.
        for (Platform::Graphic* graphic : window.GetComponentsInChildren<Platform::Graphic>(true))
            EXPECT_TRUE(Inside(*graphic->Rect(), {0.f, 0.f}, Platform::Canvas::ReferenceResolution))
                << graphic->GetGameObject().Name() << " leaves the screen";
        // Texts have the tighter bound: they must stay inside the frame and not just on the
        // screen.
        for (Platform::Text* text : window.GetComponentsInChildren<Platform::Text>(true))
            EXPECT_TRUE(Inside(*text->Rect(), frameMin, frameMax))
                << text->GetGameObject().Name() << " leaves its frame";
        for (auto* label :
             window.GetComponentsInChildren<HelperControllers::LocalizationTextController>(true))
            EXPECT_NE(Words->Get(label->IDS), label->IDS) << label->IDS << " has no text";
    }
}

TEST_F(PopupLayouts, BackgroundCoversTheScreenUnderTheWindowsStartsHiddenAndSurvivesLoads) {
    Platform::GameObject& background = Make(PopupTemplates::BackgroundWindow);
    EXPECT_NE(background.GetComponent<Views::Popups::WindowBackgroundController>(), nullptr);
    EXPECT_EQ(background.GetComponent<Platform::Canvas>()->SortingOrder,
              PopupTemplates::BackgroundSortingOrder);
    auto* dim = background.GetComponentInChildren<Platform::Image>();
    ASSERT_NE(dim, nullptr);
    EXPECT_TRUE(Inside(*dim->Rect(), {0.f, 0.f}, Platform::Canvas::ReferenceResolution));
    // Inside alone would accept a small image in the middle; the exact size shows that the dim
    // covers the whole screen.
    EXPECT_EQ(dim->Rect()->Size().x, 1280.f);
    EXPECT_EQ(dim->Rect()->Size().y, 720.f);
    EXPECT_EQ(GroupOf(background).Alpha, 0.f);
    EXPECT_FALSE(GroupOf(background).Interactable);
    // While hidden, the dim must not catch touches meant for what lies beneath it.
    EXPECT_FALSE(dim->RaycastTarget);
    // It has to outlast the scene that was active when it was made.
    EXPECT_TRUE(InPersistentScene(background));
}

TEST_F(PopupLayouts, MenuWindowsOfferThePartsTheMenuAndShopFill) {
    Platform::GameObject& settings = Make(PopupTemplates::Settings);
    // These paths are a contract: code that fills the window finds its parts by name, so renaming
    // one in the template breaks the lookup.
    for (const char* name : {"Frame/MusicVolume", "Frame/SfxVolume"}) {
        Platform::Transform* found = settings.GetTransform().Find(name);
        ASSERT_NE(found, nullptr) << name;
        auto* slider = found->GetGameObject().GetComponent<Platform::Slider>();
        ASSERT_NE(slider, nullptr) << name;
        EXPECT_EQ(slider->MinValue(), 0.f);
        EXPECT_EQ(slider->MaxValue(), 1.f);
        // Sliders start at full volume until somebody sets another value.
        EXPECT_EQ(slider->Value(), 1.f);
    }
    EXPECT_NE(Make(PopupTemplates::Shop).GetTransform().Find("Frame/Items"), nullptr);
    EXPECT_NE(Make(PopupTemplates::Social).GetTransform().Find("Frame/Content"), nullptr);
}

TEST_F(PopupLayouts, WaitingShownWithoutDimStillTakesEveryTouch) {
    Platform::GameObject& waiting = Factory->GetWaiting();
    Windows->Show(waiting, true);
    // Two points 5 units from opposite corners of the 1280 by 720 screen, where only something
    // that covers all of it can be hit.
    for (Platform::Vec2 at : {Platform::Vec2{5.f, 5.f}, Platform::Vec2{1275.f, 715.f}}) {
        Platform::GameObject* hit = Ui->Raycast(Engine, at);
        ASSERT_NE(hit, nullptr);
        // The hit may be any part of the window, so it is compared by ancestry and not by
        // identity.
        EXPECT_TRUE(hit->GetTransform().IsChildOf(waiting.GetTransform()));
    }
}
