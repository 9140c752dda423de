/*
 * Pins down the order in which the engine calls components, systems, routines, tweens and posted
 * work, and when objects wake and die. Recorder components and small local types append a word to
 * a shared journal as they are called, and the tests compare the whole journal with the expected
 * sequence. Time moves only by explicit Step calls, so a test sets up its objects, often clears
 * the journal to drop the wake-up entries, steps one or more frames and then compares. The last
 * test checks transform arithmetic and the object hierarchy on an engine of its own.
 */
#include "platform/core/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/routines/RoutineScheduler.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineTest.h"

using namespace Platform;
using TestSupport::Recorder;
using Journal = std::vector<std::string>;

class EngineLifecycle : public TestSupport::EngineTest {};

TEST_F(EngineLifecycle, TemplateIsConstructedWholeBeforeAnyAwakeThenStartsBeforeFirstUpdate) {
    // The callback builds the whole tree first. Only then does waking go from parent to child,
    // with an object's OnEnable following straight after its own Awake, so an Awake can rely on
    // the children being there.
    Engine.Instantiate(
        [&](GameObject& root) {
            root.AddComponent<Recorder>(journal, "a");
            root.CreateChild("child").AddComponent<Recorder>(journal, "b");
        },
        "root");
    EXPECT_EQ(journal, (Journal{"a.Construct", "b.Construct", "a.Awake", "a.OnEnable", "b.Awake",
                                "b.OnEnable"}));
    journal.clear();
    Engine.Step(0.01f);
    EXPECT_EQ(journal, (Journal{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                "b.LateUpdate"}));
}

TEST_F(EngineLifecycle, TemplateRootTakesAnotherTransformKeepingItsPlacement) {
    GameObject& root = Engine.Instantiate(
        [&](GameObject& r) {
            r.GetTransform().SetLocalPosition({3.f, 4.f, 0.f});
            r.GetTransform().SetLocalRotation(30.f);
            // The placement set on the old transform must carry over to its replacement; the
            // checks below read back 3 and 30 from the new one.
            RectTransform& rect = r.ReplaceTransform<RectTransform>();
            rect.SetSize({200.f, 100.f});
            r.CreateChild<RectTransform>("child").AddComponent<Recorder>(journal, "b");
        },
        "root");
    auto* rect = dynamic_cast<RectTransform*>(&root.GetTransform());
    ASSERT_NE(rect, nullptr);
    // A count of 1 shows that the old transform was replaced and not kept beside the new one.
    EXPECT_EQ(root.Components().size(), 1u);
    EXPECT_FLOAT_EQ(rect->LocalPosition().x, 3.f);
    EXPECT_FLOAT_EQ(rect->LocalRotation(), 30.f);
    EXPECT_EQ(rect->Size().x, 200.f);
    auto* child = static_cast<RectTransform*>(&root.Children()[0]->GetTransform());
    // The child must be linked to the new transform, since a link to the replaced one would
    // dangle.
    EXPECT_EQ(child->ParentRect(), rect);
    EXPECT_EQ(journal, (Journal{"b.Construct", "b.Awake", "b.OnEnable"}));
}

TEST_F(EngineLifecycle, InactiveObjectWakesOnlyWhenActivated) {
    GameObject& root = Engine.Instantiate(
        [&](GameObject& r) {
            // Switched off inside the template, before the waking phase, so the component is
            // constructed but gets no Awake.
            r.SetActive(false);
            r.AddComponent<Recorder>(journal, "a");
        },
        "root");
    EXPECT_EQ(journal, (Journal{"a.Construct"}));
    Engine.Step(0.01f);
    EXPECT_EQ(journal, (Journal{"a.Construct"}));
    root.SetActive(true);
    // No frame runs between the two switches, so the component is enabled and disabled without a
    // Start.
    root.SetActive(false);
    EXPECT_EQ(journal, (Journal{"a.Construct", "a.Awake", "a.OnEnable", "a.OnDisable"}));
}

TEST_F(EngineLifecycle, DisablingOneComponentStopsItsUpdatesOnly) {
    GameObject& root = ActiveScene().CreateObject("root");
    auto& a = root.AddComponent<Recorder>(journal, "a");
    root.AddComponent<Recorder>(journal, "b");
    // This frame uses up both Start calls, leaving only update entries for the next one.
    Engine.Step(0.01f);
    journal.clear();
    a.SetEnabled(false);
    Engine.Step(0.01f);
    EXPECT_EQ(journal, (Journal{"a.OnDisable", "b.Update", "b.LateUpdate"}));
}

TEST_F(EngineLifecycle, DestroyIsDeferredToEndOfFrameAndTakesChildren) {
    // Asks for the destruction from inside a frame. The Ref reads empty once the victim is gone,
    // so a later Update would do nothing.
    struct Killer : Component {
        Ref<GameObject> Victim;
        void Update() override {
            if (Victim)
                GetEngine().Destroy(*Victim);
        }
    };
    GameObject& victim = ActiveScene().CreateObject("victim");
    victim.AddComponent<Recorder>(journal, "parent");
    victim.CreateChild("child").AddComponent<Recorder>(journal, "child");
    GameObject& killerObject = ActiveScene().CreateObject("killer");
    killerObject.AddComponent<Killer>().Victim = victim;
    // The plain reference dangles after the step, so the outcome is checked through Refs, which
    // then read empty.
    Ref<GameObject> ref(victim);
    Ref<Recorder> childRecorder(
        victim.GetTransform().GetChild(0).GetGameObject().GetComponent<Recorder>());
    journal.clear();

    Engine.Step(0.01f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRecorder);
    // Still updated in the frame it was destroyed in, then disabled and destroyed at its end.
    EXPECT_EQ(journal, (Journal{"parent.Start", "child.Start", "parent.Update", "child.Update",
                                "parent.LateUpdate", "child.LateUpdate", "parent.OnDisable",
                                "child.OnDisable", "parent.OnDestroy", "child.OnDestroy"}));
}

TEST_F(EngineLifecycle, FixedUpdateRunsPerFixedStepWithAccumulator) {
    auto& recorder = ActiveScene().CreateObject("o").AddComponent<Recorder>(journal, "a");
    Engine.Step(0.05f);  // 2 steps, 0.01 left over
    EXPECT_EQ(recorder.FixedUpdates, 2);
    Engine.Step(0.01f);  // 0.02 accumulated: 1 more
    EXPECT_EQ(recorder.FixedUpdates, 3);
    Engine.SetTimeScale(0.f);
    // A time scale of 0 turns this whole second into no game time, so the accumulator gains
    // nothing.
    Engine.Step(1.f);
    EXPECT_EQ(recorder.FixedUpdates, 3);
}

TEST_F(EngineLifecycle, OneFrameRunsItsStepsInTheDocumentedOrder) {
    // Writes to the journal only while Armed, which keeps the warm-up frame out of the expected
    // sequence.
    struct Probe : Component {
        Journal* Out = nullptr;
        bool Armed = false;
        void FixedUpdate() override { Write("fixed"); }
        void Update() override { Write("update"); }
        void LateUpdate() override { Write("late"); }
        void OnDestroy() override { Write("destroy"); }
        void Write(const char* step) {
            if (Armed)
                Out->push_back(step);
        }
    };
    GameObject& object = ActiveScene().CreateObject("probe");
    Probe& probe = object.AddComponent<Probe>();
    probe.Out = &journal;
    Engine.Step(0.02f);  // started, so the next frame runs every step

    probe.Armed = true;
    Engine.Queue().Post([&] { journal.push_back("queue"); });
    // The journal is passed as a parameter because a coroutine keeps its parameters in its own
    // frame. A capture would live in this temporary lambda, which is gone before the routine
    // resumes.
    probe.StartRoutine([](Journal& out) -> Routine {
        co_await NextFrame{};
        out.push_back("routine");
        co_await EndOfFrame{};
        out.push_back("end of frame");
    }(journal));
    float value = 0.f;
    // The duration of 0.01 is shorter than the 0.02 frame, so the tween finishes in one turn and
    // writes one entry.
    Engine.Tweens().To<float>([&] { return value; },
                              [&](float v) {
                                  value = v;
                                  journal.push_back("tween");
                              },
                              1.f, 0.01f);
    // Asked for before the frame starts, yet the object still takes part in every step and is
    // destroyed last.
    Engine.Destroy(object);
    Engine.Step(0.02f);
    EXPECT_EQ(journal, (Journal{"queue", "fixed", "update", "routine", "tween", "late",
                                "end of frame", "destroy"}));
}

TEST_F(EngineLifecycle, SystemsAddedLaterOrDuringAFrameStillTakeTheirTurnsBeforeRoutinesAndTweens) {
    // Records its turns and can run one action during its first AfterUpdate. The parameter type is
    // written Platform::Engine because plain Engine names the fixture's object here.
    struct Turns : EngineSystem {
        Journal* Out = nullptr;
        std::string Name;
        std::function<void()> DuringAfterUpdate;
        void AfterUpdate(Platform::Engine&) override {
            Out->push_back(Name + " after update");
            // The exchange empties the member before the action runs, so it happens once and not
            // in later turns.
            if (auto once = std::exchange(DuringAfterUpdate, {}))
                once();
        }
        void Render(Platform::Engine&) override { Out->push_back(Name + " render"); }
    };
    struct Owner : Component {};
    Owner& owner = ActiveScene().CreateObject("probe").AddComponent<Owner>();
    Engine.Step(0.02f);
    // Routines and tweens exist before the systems come.
    owner.StartRoutine([](Journal& out) -> Routine {
        co_await NextFrame{};
        out.push_back("routine");
        co_await EndOfFrame{};
        out.push_back("end of frame");
    }(journal));
    auto first = std::make_shared<Turns>();
    auto second = std::make_shared<Turns>();
    auto third = std::make_shared<Turns>();
    first->Out = second->Out = third->Out = &journal;
    first->Name = "first";
    second->Name = "second";
    third->Name = "third";
    float value = 0.f;
    // Added during the tweens' own turn: its first turn is the next one, and the tweens do not
    // run twice.
    Engine.Tweens().To<float>([&] { return value; },
                              [&](float v) {
                                  value = v;
                                  journal.push_back("tween");
                                  // The count is 1 while this test is the only owner. Once the
                                  // engine holds the system too, later tween writes do not add it
                                  // again.
                                  if (third.use_count() == 1)
                                      Engine.AddSystem(third);
                              },
                              1.f, 10.f);
    // Adds second in the middle of the after-update turns; it still gets its own turn in the same
    // round, ahead of the routine.
    first->DuringAfterUpdate = [&] { Engine.AddSystem(second); };
    Engine.AddSystem(first);
    Engine.Step(0.02f);
    // The third system joins during the tweens, too late for an after-update turn but in time for
    // this frame's render.
    EXPECT_EQ(journal, (Journal{"first after update", "second after update", "routine", "tween",
                                "first render", "second render", "third render", "end of frame"}));
    // All three systems have the same type, and the lookup answers with the one added first.
    EXPECT_EQ(Engine.GetSystem<Turns>(), first.get());
}

TEST_F(EngineLifecycle, FocusAndPauseReachAwakeComponents) {
    ActiveScene().CreateObject("o").AddComponent<Recorder>(journal, "a");
    // Drops the entries made when the component woke, leaving only the notifications.
    journal.clear();
    Engine.SetApplicationPause(true);
    Engine.SetApplicationFocus(false);
    Engine.SetApplicationFocus(false);  // no change, no call
    Engine.SetApplicationFocus(true);
    EXPECT_EQ(journal, (Journal{"a.Pause", "a.Unfocus", "a.Focus"}));
}

TEST_F(EngineLifecycle, FindsByTagNameAndType) {
    GameObject& camera = ActiveScene().CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.CreateChild("lens").AddComponent<Recorder>(journal, "r");
    EXPECT_EQ(Engine.FindWithTag("MainCamera"), &camera);
    // The search by name also reaches children, not just root objects.
    EXPECT_EQ(Engine.Find("lens"), &camera.GetTransform().GetChild(0).GetGameObject());
    EXPECT_NE(Engine.FindObjectOfType<Recorder>(), nullptr);
    camera.SetActive(false);
    // The tag is still set, but an inactive object is not found by it.
    EXPECT_EQ(Engine.FindWithTag("MainCamera"), nullptr);
}

TEST_F(EngineLifecycle, MainThreadQueueRunsPostedWorkInNextFrame) {
    int ran = 0;
    // Work posted while the queue is running must wait a frame; otherwise an action that posts
    // itself again would keep the frame from ending.
    Engine.Queue().Post([&] {
        ++ran;
        Engine.Queue().Post([&] { ++ran; });  // lands in the frame after
    });
    EXPECT_EQ(ran, 0);
    Engine.Step(0.01f);
    EXPECT_EQ(ran, 1);
    Engine.Step(0.01f);
    EXPECT_EQ(ran, 2);
}

TEST(Transform, WorldAndLocalFollowParentRotationAndScale) {
    EngineDef def;
    def.ManualClock = true;
    Platform::Engine engine(def);
    engine.Scenes().Register("S", [](Scene&) {});
    engine.Start();
    Scene& scene = *engine.Scenes().ActiveScene();
    GameObject& parent = scene.CreateObject("p");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalRotation(90);
    parent.GetTransform().SetLocalScale({2, 2, 1});
    GameObject& child = parent.CreateChild("c");
    child.GetTransform().SetLocalPosition({1, 0, 0});
    // Scale first, then rotation, then offset: (1, 0) doubles to (2, 0), turns 90 degrees to (0,
    // 2) and moves by 10 to (10, 2).
    const Vec3 world = child.GetTransform().Position();
    EXPECT_NEAR(world.x, 10, 1e-4);
    EXPECT_NEAR(world.y, 2, 1e-4);
    // The way back: (10, -4) less the parent's (10, 0) is (0, -4), turned back by 90 degrees it is
    // (-4, 0), and halved it is (-2, 0).
    child.GetTransform().SetPosition({10, -4, 0});
    EXPECT_NEAR(child.GetTransform().LocalPosition().x, -2, 1e-4);
    EXPECT_NEAR(child.GetTransform().Up().x, -1, 1e-4);  // parent turned 90 degrees left

    GameObject& second = parent.CreateChild("d");
    // Moves "d" ahead of "c", so the lookups below must go by name and not by position.
    second.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(second.GetTransform().SiblingIndex(), 0);
    EXPECT_EQ(parent.GetTransform().Find("c"), &child.GetTransform());
    child.CreateChild("leaf");
    EXPECT_NE(parent.GetTransform().Find("c/leaf"), nullptr);
    EXPECT_EQ(parent.GetTransform().Find("c/none"), nullptr);

    // Without a parent, local and world positions are the same, so y reads -4 again. The scene now
    // has two roots, "p" and "c", while "d" stays under "p".
    child.GetTransform().SetParent(nullptr);  // world position stays
    EXPECT_NEAR(child.GetTransform().LocalPosition().y, -4, 1e-4);
    EXPECT_EQ(scene.RootObjects().size(), 2u);
}
