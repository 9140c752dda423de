/*
 * Plays the widget gallery scene without a window and checks it through simulated touches. The
 * fixture registers the scene, installs a headless presentation and steps once, so that the
 * widgets exist before a test looks for them. The test finds a widget by name, taps its centre
 * through the input state and reads the outcome from the label that starts with "Clicks:".
 */
#include "platform/ui/WidgetGallery.h"

#include <gtest/gtest.h>

#include "platform/input/InputSystem.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EngineTest.h"

using namespace Platform;

namespace {

class Gallery : public ::testing::Test {
protected:
    Gallery() : engine(TestSupport::EngineTest::MakeDef()) {
        Log::SetStderr(false);
        WidgetGallery::Register(engine.Scenes());
        PresentationDef def;
        def.Headless = true;
        def.DrawOnlyForScreenshots = true;
        presentation = Presentation::Install(engine, def).Value();
        engine.Start(WidgetGallery::SceneName);
        engine.Step(0.02f);
    }
    ~Gallery() override { Log::SetStderr(true); }

    Vec2 CentreOf(const std::string& name) {
        GameObject* object = engine.Find(name);
        EXPECT_NE(object, nullptr) << name;
        if (!object)
            return {};
        Vec3 corners[4];
        static_cast<RectTransform&>(object->GetTransform()).WorldCorners(corners);
        // Corners 0 and 2 lie diagonally opposite, so their midpoint is the centre whatever the
        // size.
        return (corners[0].XY() + corners[2].XY()) * 0.5f;
    }
    // Press and release each get their own step, so the widgets see them in two separate frames.
    void Tap(Vec2 at) {
        presentation.Input->State().PointerDown(0, at);
        engine.Step(0.02f);
        presentation.Input->State().PointerUp(0, at);
        engine.Step(0.02f);
    }
    std::string ClicksLabel() {
        for (Text* text : engine.FindObjectsOfType<Text>())
            if (text->Value.starts_with("Clicks:"))
                return text->Value;
        return {};
    }

    Platform::Engine engine;
    Presentation presentation;
};

}  // namespace

TEST_F(Gallery, ButtonsReactAndThePopupsDimSwallowsTouchesUntilClosed) {
    // Taken before the popup opens, so the later taps hit exactly the same point.
    const Vec2 play = CentreOf("Play");
    Tap(play);
    EXPECT_EQ(ClicksLabel(), "Clicks: 1");

    Tap(CentreOf("Open popup"));
    ASSERT_NE(engine.Find("Popup"), nullptr);
    Tap(play);  // under the dim
    EXPECT_EQ(ClicksLabel(), "Clicks: 1");

    Tap(CentreOf("Close"));
    EXPECT_EQ(engine.Find("Popup"), nullptr);
    Tap(play);
    EXPECT_EQ(ClicksLabel(), "Clicks: 2");
}
