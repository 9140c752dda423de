/*
 * Tests at which point of which frame a routine resumes. Each test starts coroutines on a Host,
 * moves the engine with Step or StepFor, and reads the order of events from the shared log. The
 * coroutine lambdas capture nothing and take what they use as parameters: parameters are copied
 * into the coroutine's frame, whereas captures stay in the closure, usually a temporary that is
 * gone once the starting statement ends. Those parameters are references, so what they name must
 * outlive the routine.
 */
#include "platform/routines/Routine.h"

#include <gtest/gtest.h>

#include "platform/routines/RoutineScheduler.h"
#include "support/EngineTest.h"

using namespace Platform;

namespace {

// Empty because it is needed just as an owner: a routine is started on a component and ends with
// its object.
struct Host : Component {};

class Routines : public TestSupport::EngineTest {
protected:
    Host& host = ActiveScene().CreateObject("host").AddComponent<Host>();
    std::vector<std::string> log;
};

}  // namespace

TEST_F(Routines, RunsAtOnceUpToFirstWaitThenOncePerFrame) {
    host.StartRoutine([](std::vector<std::string>& out) -> Routine {
        out.push_back("begin");
        co_await NextFrame{};
        out.push_back("frame1");
        co_await NextFrame{};
        out.push_back("frame2");
    }(log));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    Engine.Step(0.01f);
    EXPECT_EQ(log.back(), "frame1");
    Engine.Step(0.01f);
    EXPECT_EQ(log.back(), "frame2");
    EXPECT_EQ(Engine.Routines().Count(), 0u);
}

TEST_F(Routines, EndOfFrameResumesAfterLateUpdateOfSameFrame) {
    struct Late : Component {
        std::vector<std::string>* Out;
        void LateUpdate() override { Out->push_back("late"); }
    };
    // Out has to be set before the next Step, since LateUpdate follows it without a check.
    ActiveScene().CreateObject("late").AddComponent<Late>().Out = &log;
    Engine.Step(0.01f);
    log.clear();
    host.StartRoutine([](std::vector<std::string>& out) -> Routine {
        co_await EndOfFrame{};
        out.push_back("end");
    }(log));
    Engine.Step(0.01f);
    EXPECT_EQ(log, (std::vector<std::string>{"late", "end"}));
}

TEST_F(Routines, WaitUntilTestsOncePerFrameAndPassesAtOnceWhenAlreadyTrue) {
    bool flag = false;
    int tests = 0;
    auto routine = [](bool& f, int& n, std::vector<std::string>& out) -> Routine {
        co_await WaitUntil{[&] { return f; }};
        out.push_back("already");
        co_await WaitUntil{[&] {
            ++n;
            return !f;
        }};
        out.push_back("done");
    };
    flag = true;
    host.StartRoutine(routine(flag, tests, log));
    EXPECT_EQ(log, (std::vector<std::string>{"already"}));
    // The first wait passed without a suspension, and the second made its first test inside the
    // same StartRoutine call. Two Steps then add one test each, giving 3.
    EXPECT_EQ(tests, 1);
    Engine.Step(0.01f);
    Engine.Step(0.01f);
    EXPECT_EQ(tests, 3);
    flag = false;
    Engine.Step(0.01f);
    EXPECT_EQ(log.back(), "done");
}

TEST_F(Routines, ScaledSecondsStopAtTimeScaleZeroButRealSecondsDoNot) {
    host.StartRoutine([](std::vector<std::string>& out) -> Routine {
        co_await WaitSeconds{1.f};
        out.push_back("scaled");
    }(log));
    host.StartRoutine([](std::vector<std::string>& out) -> Routine {
        co_await WaitRealtime{1.f};
        out.push_back("real");
    }(log));
    Engine.SetTimeScale(0.f);
    StepFor(1.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"real"}));
    Engine.SetTimeScale(1.f);
    // The frames at scale zero counted for nothing, so 0.9 s falls short of the one second and the
    // further 0.2 s reaches it.
    StepFor(0.9f);
    EXPECT_EQ(log.size(), 1u);
    StepFor(0.2f);
    EXPECT_EQ(log, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(Routines, WaitForOperationAndChildRoutine) {
    Engine.Scenes().Register("Other", [](Scene&) {});
    struct Steps {
        static Routine Child(std::vector<std::string>& out) {
            out.push_back("child");
            co_await NextFrame{};
            out.push_back("child done");
        }
        static Routine Parent(Platform::Engine& engine, std::vector<std::string>& out) {
            // The child starts at once, inside the parent's own start, and the parent goes on in
            // the same frame in which the child ends.
            co_await Child(out);
            out.push_back("after child");
            co_await WaitFor{engine.Scenes().UnloadSceneAsync("Nowhere")};
            out.push_back("operation done");
        }
    };
    host.StartRoutine(Steps::Parent(Engine, log));
    EXPECT_EQ(log, (std::vector<std::string>{"child"}));
    Engine.Step(0.01f);
    EXPECT_EQ(log, (std::vector<std::string>{"child", "child done", "after child"}));
    Engine.Step(0.01f);  // the operation completes at the frame's start
    EXPECT_EQ(log.back(), "operation done");
}

TEST_F(Routines, EndWithTheirObjectButNotWithTheRoutineThatStartedThem) {
    Host& other = ActiveScene().CreateObject("other").AddComponent<Host>();
    RoutineHandle inner;
    host.StartRoutine(
        [](Host& target, RoutineHandle& started, std::vector<std::string>& out) -> Routine {
            started = target.StartRoutine([](std::vector<std::string>& o) -> Routine {
                for (;;) {
                    co_await NextFrame{};
                    o.push_back("tick");
                }
            }(out));
            // Makes this lambda a coroutine, as the co_await inside the nested lambda does not
            // count for it. It ends here at once, while the inner routine lives on under the other
            // object.
            co_return;
        }(other, inner, log));
    Engine.Step(0.01f);
    EXPECT_TRUE(inner.IsRunning());
    EXPECT_EQ(log.size(), 1u);
    Engine.Destroy(other.GetGameObject());
    Engine.Step(0.01f);  // ticks once more before the end-of-frame destroy
    Engine.Step(0.01f);
    EXPECT_FALSE(inner.IsRunning());
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(Routines, StopEndsARoutine) {
    RoutineHandle handle = host.StartRoutine([](std::vector<std::string>& out) -> Routine {
        co_await NextFrame{};
        out.push_back("never");
    }(log));
    // Stopped while suspended at NextFrame, so nothing after the wait runs.
    handle.Stop();
    Engine.Step(0.01f);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(handle.IsRunning());
}
