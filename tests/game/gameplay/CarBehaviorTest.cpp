/*
 * Drives cars by writing to the static InputModel, stepping the engine and reading the car's
 * fields afterwards. Most tests use a car without a body, so the control step can be checked as
 * plain numbers; the last adds a rigid body, a collider, wheels and a camera. Input values last
 * until they are written again, so within a test they carry over from one step to the next, while
 * the base fixture resets them before and after each test.
 */
#include "game/gameplay/CarBehavior.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/gameplay/GameplayTest.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"

namespace GameplayTests {
namespace {

class CarBehaviorTest : public GameplayTest {
protected:
    /// A car of driving alone (no body): the control step without physics.
    CarBehavior& Car(float maxPower, float minPower = -15.f, float gas = 0.f) {
        // The figures are set while the object is being built, before any step runs. The camera is
        // left alone because these tests create none.
        Platform::GameObject& car = Make([=](Platform::GameObject& root) {
            auto& behavior = root.AddComponent<CarBehavior>();
            behavior.moveCamera = false;
            behavior.max_power = maxPower;
            behavior.min_power = minPower;
            behavior.gas_pedal = gas;
        });
        return *car.GetComponent<CarBehavior>();
    }
    // Reads the pedal after each step, so entry i of the result is the value at the end of frame
    // i.
    std::vector<float> Pedal(CarBehavior& car, int frames) {
        std::vector<float> seen;
        for (int i = 0; i < frames; ++i) {
            Engine.Step(0.1f);
            seen.push_back(car.gas_pedal);
        }
        return seen;
    }
};

TEST_F(CarBehaviorTest, PedalFollowsTheInputFrameByFrame) {
    // Full gas adds 4 a frame and the limit acts one frame late: 0, 4, 8, 12, then back to 10.
    // Release moves towards 0 by 2 a frame when going forward and by 3 in reverse. Gas during
    // reverse adds 10 in the first frame, so -5 becomes 5, and then the normal 4 gives 9.
    struct Case {
        const char* Name;
        float Up, Down;
        bool Block;
        float Start, MaxPower, MinPower;
        std::vector<float> Expected;
    } cases[] = {
        {"accelerate from rest", 1.f, 0.f, false, 0.f, 10.f, -15.f, {4.f, 8.f, 12.f, 10.f, 10.f}},
        {"release", 0.f, 0.f, false, 10.f, 10.f, -15.f, {8.f, 6.f, 4.f, 2.f, 0.f}},
        {"release backwards", 0.f, 0.f, false, -9.f, 10.f, -15.f, {-6.f, -3.f, 0.f}},
        // 12 - 12 = 0 in one frame, then -3 a frame; the limit comes back one frame late.
        {"brake into reverse", 0.f, 1.f, false, 12.f, 10.f, -7.5f, {0.f, -3.f, -6.f, -9.f, -7.5f}},
        {"accelerate out of reverse", 1.f, 0.f, false, -5.f, 10.f, -15.f, {5.f, 9.f}},
        {"half pedal", 0.5f, 0.f, false, 0.f, 10.f, -15.f, {2.f, 4.f}},
        // Gas() (+4) and then Tormoz() (braking out of forward motion, -12) in the same frame.
        {"both pedals", 1.f, 1.f, false, 0.f, 10.f, -15.f, {-8.f}},
        // Neither Neytralka() nor Tormoz() runs.
        {"blocked with brake", 0.f, 1.f, true, 6.f, 10.f, -15.f, {6.f, 6.f}},
        {"blocked with gas rolls out", 1.f, 0.f, true, 6.f, 10.f, -15.f, {4.f, 2.f, 0.f}},
    };
    for (const Case& c : cases) {
        // Each case writes all three inputs, since they are static and would otherwise keep the
        // values of the case before.
        InputModel::Up = c.Up;
        InputModel::Down = c.Down;
        InputModel::Block = c.Block;
        CarBehavior& car = Car(c.MaxPower, c.MinPower, c.Start);
        const std::vector<float> seen = Pedal(car, static_cast<int>(c.Expected.size()));
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(seen[i], c.Expected[i], 1e-4f) << c.Name << ", frame " << i;
        // Zero does not count as backwards, so the cases that end at rest expect false here.
        EXPECT_EQ(car.invesion, car.gas_pedal < 0.f) << c.Name;
        // Removes the car before the next case; otherwise it would stay in the scene and go on
        // reacting to the same input.
        Engine.Destroy(car.GetGameObject());
    }
}

TEST_F(CarBehaviorTest, SteersByInputRightWinsAndBlockLeavesSteeringFree) {
    CarBehavior& car = Car(10.f);
    InputModel::Block = true;
    InputModel::Left = 1.f;
    Engine.Step(0.1f);
    EXPECT_NEAR(car.cursteer, 1.f, 1e-5f);
    // Left stays at 1 on purpose. Steering then moves down by 1 a frame, from 1 to 0 to -1, which
    // shows that right prevails.
    InputModel::Right = 1.f;  // both held
    Engine.Step(0.1f);
    EXPECT_NEAR(car.cursteer, 0.f, 1e-5f);
    Engine.Step(0.1f);
    EXPECT_NEAR(car.cursteer, -1.f, 1e-5f);
    InputModel::Left = InputModel::Right = 0.f;
    Engine.Step(0.1f);
    EXPECT_EQ(car.cursteer, 0.f);  // straight at once
}

TEST_F(CarBehaviorTest, TorqueRisesFallsAndTurnsOverWithSpeedAndMirrorsBackwards) {
    CarBehavior& car = Car(10.f);
    // TorqueAt is called directly with no step in between, so this value holds for every row. The
    // normal rows fit speed x (1 - speed / 20): 10 gives 5, 20 gives 0 and 30 gives -15. Tank
    // control gives 1 even at speed 30, and going backwards flips the sign.
    car.cursteer = 1.f;
    const struct {
        bool Tank, Backwards;
        float Speed, Torque;
    } cases[] = {{false, false, 10.f, 5.f}, {false, false, 20.f, 0.f}, {false, false, 30.f, -15.f},
                 {false, true, 10.f, -5.f}, {false, false, 0.f, 0.f},  {true, false, 30.f, 1.f},
                 {true, true, 30.f, -1.f}};
    for (const auto& c : cases) {
        car.tankControl = c.Tank;
        car.invesion = c.Backwards;
        EXPECT_NEAR(car.TorqueAt(c.Speed), c.Torque, 1e-4f)
            << "tank " << c.Tank << " backwards " << c.Backwards << " speed " << c.Speed;
    }
}

TEST_F(CarBehaviorTest, AttributeLevelsScaleForwardForceAndSteeringButNotReverse) {
    // Level 1 selects the second entry of the configured lists, a factor of 1.5: power 10 becomes
    // 15 and steering 2 becomes 3, while reverse stays at -6.
    State->AttributesLevel = {0, 0, 1, 1};
    CarBehavior& car = Car(10.f, -6.f);
    // Set after the car is built and still scaled, because the scaling comes with the first step
    // and not with construction.
    car.maxsteer = 2.f;
    Engine.Step(0.1f);
    EXPECT_FLOAT_EQ(car.max_power, 15.f);
    EXPECT_FLOAT_EQ(car.maxsteer, 3.f);
    EXPECT_FLOAT_EQ(car.min_power, -6.f);
    // A level the configuration lacks drives with the template's own figures.
    State->AttributesLevel = {0, 0, 7, 7};
    // A new car is needed, as the first one's figures have already been multiplied.
    CarBehavior& other = Car(10.f);
    Engine.Step(0.1f);
    EXPECT_FLOAT_EQ(other.max_power, 10.f);
}

// The whole car in the physics world: forward force along its heading, turning, wheels, camera.
TEST_F(CarBehaviorTest, DrivesItsBodyForwardTurnsItsWheelsAndPullsTheCameraBack) {
    Platform::GameObject& cameraObject = ActiveScene().CreateObject("Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<Platform::Camera>();
    Platform::GameObject& object = Make([](Platform::GameObject& root) {
        Platform::Rigidbody2DDef def;
        // Gravity would act along the y axis, which is also the car's forward direction, and
        // distort the speed and distance measured below.
        def.GravityScale = 0.f;
        def.LinearDrag = 2.5f;
        def.AngularDrag = 3.5f;
        root.AddComponent<Platform::Rigidbody2D>(def);
        root.AddComponent<Platform::BoxCollider2D>(Platform::BoxCollider2DDef{.Size = {1.f, 2.f}});
        root.AddComponent<CarBehavior>().max_power = 35.f;
        root.CreateChild("wheels1");
        root.CreateChild("wheels2");
    });
    CarBehavior& car = *object.GetComponent<CarBehavior>();
    InputModel::Up = 1.f;
    // Long enough to settle: speed nears its limit with a time constant of 1 / 2.5 = 0.4 s. At 35
    // / 2.5 = 14 units a second, 4 s cover at most 56 units, so the bound of 30 leaves room for
    // the start.
    StepFor(4.f, 1.f / 60.f);
    const Platform::Vec3 position = object.GetTransform().Position();
    EXPECT_NEAR(position.x, 0.f, 1e-3f);
    EXPECT_GT(position.y, 30.f);                // forward is the car's +y
    EXPECT_NEAR(car.speed, 35.f / 2.5f, 0.5f);  // terminal speed: force / (mass x drag)
    const Platform::Vec3 eye = cameraObject.GetTransform().Position();
    EXPECT_NEAR(eye.x, position.x, 0.5f);
    EXPECT_NEAR(eye.y, position.y, 0.5f);
    // At full power the camera sits at -0.7 - 2 = -2.7.
    EXPECT_NEAR(eye.z, -0.02f * 35.f - 2.f, 1e-4f);

    InputModel::Left = 1.f;
    // Gas is still held, so the car is moving as it steers; torque is zero at standstill.
    StepFor(0.5f, 1.f / 60.f);
    EXPECT_FLOAT_EQ(car.cursteer, car.maxsteer);
    EXPECT_GT(object.GetTransform().Rotation(), 20.f);  // turned left (counter-clockwise)
    // Local rotation is the wheel's angle relative to the body, so the turn of the car itself does
    // not add to the 30 degrees.
    EXPECT_NEAR(object.GetTransform().Find("wheels1")->LocalRotation(), 30.f, 1e-4f);
    EXPECT_NEAR(object.GetTransform().Find("wheels2")->LocalRotation(), 30.f, 1e-4f);
}

}  // namespace
}  // namespace GameplayTests
