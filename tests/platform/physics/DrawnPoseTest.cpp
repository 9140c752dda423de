// What is drawn of simulated bodies: between their last two physics steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/IRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

using namespace Platform;

namespace {

// Keeps the centre of every sprite drawn in the last frame, in output pixels. As a window, it
// keeps showing a frame until another is presented, so an unchanged frame is not drawn again.
class RecordingRenderer final : public IRenderer {
public:
    explicit RecordingRenderer(bool window) : _window(window) {}

    std::vector<Vec2> Centres;

    int OutputWidth() const override { return 1280; }
    int OutputHeight() const override { return 720; }
    bool HasWindow() const override { return _window; }
    bool ShowsLastFrame() const override { return _window && _presented; }
    void Clear(Color) override { Centres.clear(); }
    void FillRect(Vec2, Vec2, Color) override {}
    void DrawSprite(const Sprite&, const Quad& quad, Color, float) override {
        Centres.push_back((quad.Corners[0] + quad.Corners[2]) * 0.5f);
    }
    void DrawText(const TextDraw&) override {}
    SpriteInfo Describe(const Sprite&) override { return {}; }
    Result<void> SaveScreenshot(const std::string&) override { return {}; }
    void Present() override { _presented = true; }

private:
    bool _window;
    bool _presented = false;
};

class DrawnPoseTest : public TestSupport::PhysicsTest {
protected:
    explicit DrawnPoseTest(bool window = false) {
        auto renderer = std::make_unique<RecordingRenderer>(window);
        Recorded = renderer.get();
        auto render = std::make_shared<RenderSystem>(std::move(renderer));
        auto ui = std::make_shared<UiSystem>();
        render->AddLayer(ui);
        Engine.AddSystem(ui);
        Engine.AddSystem(render);
        GameObject& eye = Object("Main Camera", {0.f, 0.f});
        eye.SetTag("MainCamera");
        eye.GetTransform().SetPosition({0.f, 0.f, -2.f});  // 100 screen units per world unit
        eye.AddComponent<Camera>();
    }

    // A car with a sprite on a child, gliding at a steady speed.
    Rigidbody2D& Car(Vec2 velocity, float spin = 0.f) {
        GameObject& car = Object("car", {-4.f, 0.f});
        car.AddComponent<CircleCollider2D>();
        auto& body = Body(car, velocity, {.AngularDrag = 0.f});
        body.SetAngularVelocity(spin);
        GameObject& skin = car.CreateChild("skin");
        skin.GetTransform().SetLocalPosition({1.f, 0.f, 0.f});
        skin.AddComponent<SpriteRenderer>().Size = {0.2f, 0.2f};
        return body;
    }
    float DrawnX() {
        EXPECT_EQ(Recorded->Centres.size(), 1u);
        return Recorded->Centres.empty() ? 0.f : Recorded->Centres[0].x;
    }

    // A coin icon flying across a canvas (in canvas units) at 300 a second, nothing else moving.
    void ExpectFlyingIconDrawnBetweenSteps() {
        GameObject& canvas =
            Engine.Scenes().PersistentScene().CreateObject<RectTransform>("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& icon = canvas.CreateChild<RectTransform>("Coin");
        static_cast<RectTransform&>(icon.GetTransform())
            .Place({0.f, 0.f}, {0.f, 0.f}, {0.5f, 0.5f}, {100.f, 360.f}, {40.f, 40.f});
        icon.AddComponent<Image>();
        icon.AddComponent<BoxCollider2D>(BoxCollider2DDef{.Size = {40.f, 40.f}});
        Body(icon, {300.f, 0.f}, {.GravityScale = 0.f});
        for (int i = 0; i < 10; ++i)
            Engine.Step(1.f / 60.f);
        float last = DrawnX();
        for (int i = 0; i < 30; ++i) {
            Engine.Step(1.f / 60.f);
            EXPECT_NEAR(DrawnX() - last, 5.f, 0.01f) << "frame " << i;
            last = DrawnX();
        }
    }

    RecordingRenderer* Recorded = nullptr;
};

TEST_F(DrawnPoseTest, DrawnMotionIsEvenAtAnyFrameRateWhileTheTransformKeepsThePhysicsPose) {
    for (const int fps : {60, 144, 30}) {
        SCOPED_TRACE(fps);
        const float frame = 1.f / static_cast<float>(fps);
        Rigidbody2D& body = Car({3.f, 0.f});
        Transform& car = body.GetTransform();
        for (int i = 0; i < fps / 2; ++i)
            Engine.Step(frame);
        float last = DrawnX();
        std::vector<float> physicsMoves;
        for (int i = 0; i < fps; ++i) {
            const float before = car.Position().x;
            Engine.Step(frame);
            const float drawn = DrawnX();
            // 3 world units a second at 100 screen units each.
            EXPECT_NEAR(drawn - last, 300.f * frame, 0.05f) << "frame " << i;
            last = drawn;
            physicsMoves.push_back(car.Position().x - before);
            // Drawn one step behind the physics, exactly where the body was at that time.
            const Time& time = Engine.GetTime();
            const double drawnTime =
                time.FixedTime - time.FixedDeltaTime + time.FixedFraction * time.FixedDeltaTime;
            EXPECT_NEAR(car.DrawnPosition().x - car.Position().x,
                        3.0 * (drawnTime - time.FixedTime), 1e-4);
        }
        // What game code reads moves only by whole steps of 0.06.
        for (float move : physicsMoves)
            EXPECT_TRUE(std::fabs(move) < 1e-4f || std::fabs(move - 0.06f) < 1e-4f ||
                        std::fabs(move - 0.12f) < 1e-4f)
                << move;
        Engine.Destroy(car.GetGameObject());
        Engine.Step(frame);
    }
}

TEST_F(DrawnPoseTest, ChildrenTurnWithTheDrawnBodyAndTeleportsAreNotSmeared) {
    Rigidbody2D& body = Car({3.f, 0.f}, 90.f);
    Transform& car = body.GetTransform();
    Transform& skin = car.GetChild(0);
    for (int i = 0; i < 7; ++i)
        Engine.Step(1.f / 60.f);
    ASSERT_GT(Engine.GetTime().FixedFraction, 0.1f);
    // The skin is drawn on the drawn car, at its drawn angle.
    Vec3 carAt;
    float carTurn = 0.f;
    car.DrawnPose(carAt, carTurn);
    EXPECT_NE(carAt, car.Position());
    EXPECT_NEAR(carTurn, car.Rotation() - 90.f * 0.02f * (1.f - Engine.GetTime().FixedFraction),
                1e-3f);
    const Vec2 expected = carAt.XY() + Vec2{1.f, 0.f}.Rotated(carTurn);
    EXPECT_NEAR(skin.DrawnPosition().x, expected.x, 1e-4f);
    EXPECT_NEAR(skin.DrawnPosition().y, expected.y, 1e-4f);
    EXPECT_NEAR(skin.DrawnRotation(), carTurn, 1e-4f);

    // Code puts the car elsewhere between frames: drawn there at once, and from there on.
    body.SetAngularVelocity(0.f);
    car.SetPosition({2.f, 0.f, 0.f});
    car.SetRotation(0.f);
    EXPECT_EQ(car.DrawnPosition(), car.Position());
    float last = 0.f;
    for (int i = 0; i < 12; ++i) {
        Engine.Step(1.f / 60.f);
        const float x = car.DrawnPosition().x;
        EXPECT_GE(x, 2.f - 1e-5f) << "frame " << i;
        if (i > 1) {
            EXPECT_NEAR(x - last, 3.f / 60.f, 1e-3f) << "frame " << i;
        }
        last = x;
    }

    // A body that stops being simulated is drawn where it stands.
    body.SetBodyType(RigidbodyType2D::Static);
    EXPECT_EQ(car.DrawnPosition(), car.Position());
    body.SetBodyType(RigidbodyType2D::Dynamic);
    body.SetEnabled(false);
    EXPECT_EQ(car.DrawnPosition(), car.Position());
}

class DrawnPoseInAWindowTest : public DrawnPoseTest {
protected:
    DrawnPoseInAWindowTest() : DrawnPoseTest(true) {}
};

TEST_F(DrawnPoseTest, CanvasIconsWithBodiesAreDrawnBetweenStepsToo) {
    ExpectFlyingIconDrawnBetweenSteps();
}

// The UI repeats the calls of an unchanged frame: frames between two steps are not unchanged.
TEST_F(DrawnPoseInAWindowTest, CanvasIconsWithBodiesAreDrawnBetweenStepsToo) {
    ExpectFlyingIconDrawnBetweenSteps();
}

// What a network state would carry: the pose and the physics time it belongs to.
struct PoseStamps final : Component {
    std::vector<std::pair<double, float>> InFixedUpdate, OnContact;
    void FixedUpdate() override { Record(InFixedUpdate); }
    void OnCollisionEnter2D(const Collision2D&) override { Record(OnContact); }
    void Record(std::vector<std::pair<double, float>>& into) {
        into.emplace_back(GetEngine().GetTime().FixedTime, GetTransform().Position().x);
    }
};

TEST_F(DrawnPoseTest, FixedTimeIsTheTimeOfThePoseInStepsAndContacts) {
    GameObject& car = Object("car", {0.f, 0.f});
    car.AddComponent<CircleCollider2D>();
    Body(car, {3.f, 0.f});
    auto& stamps = car.AddComponent<PoseStamps>();
    Object("post", {2.f, 0.f}).AddComponent<CircleCollider2D>();
    const double start = Engine.GetTime().FixedTime;
    for (int i = 0; i < 50; ++i)
        Engine.Step(1.f / 144.f);
    ASSERT_FALSE(stamps.InFixedUpdate.empty());
    ASSERT_EQ(stamps.OnContact.size(), 1u);
    // Until the hit at x = 1 the car moves at 3 units a second from time `start`.
    for (const auto& [time, x] : stamps.InFixedUpdate)
        if (x < 0.9f) {
            EXPECT_NEAR(x, 3.0 * (time - start), 1e-3) << time;
        }
    // The contact comes after the step that FixedUpdate ran before: one step later.
    const auto& contact = stamps.OnContact[0];
    const auto before =
        std::find_if(stamps.InFixedUpdate.rbegin(), stamps.InFixedUpdate.rend(),
                     [&](const auto& stamp) { return stamp.first < contact.first; });
    ASSERT_NE(before, stamps.InFixedUpdate.rend());
    EXPECT_NEAR(contact.first - before->first, 0.02, 1e-6);
    EXPECT_NEAR(contact.second, 1.f, 0.03f);  // the car touches the post at x = 1
}

}  // namespace
