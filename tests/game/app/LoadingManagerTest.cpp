/*
 * Runs a LoadingManager on a list of fake load actions and checks the order in which it injects
 * and runs them, the shares it reports, and how it ends. The actions write into the fixture's
 * journal, which the tests compare with the expected sequence. A manager gets its action factory
 * first and is started by FinishBuild; after that only engine steps move it on.
 */
#include "game/app/loading/LoadingManager.h"

#include <gtest/gtest.h>

#include "game/support/AppTest.h"
#include "platform/core/Scene.h"

using namespace CoreEngine::Scripts::Modules::LoadingScene;

namespace {

/// Completes after a number of frames (0: already done when its routine starts), and records
/// whether it was injected before it ran.
class FrameAction final : public ILoadAction {
public:
    FrameAction(int frames, std::vector<std::string>& journal, std::string name)
        : _frames(frames), _journal(journal), _name(std::move(name)) {}
    void Inject(Platform::DiContainer&) override { _journal.push_back(_name + ".Inject"); }
    Platform::Routine Action() override {
        _journal.push_back(_name + ".Action");
        if (_frames == 0)
            SetDone();
        // With 0 frames the loop body is skipped, so the routine reaches its end without waiting
        // for a frame.
        for (int i = 0; i < _frames; ++i)
            co_await Platform::NextFrame{};
        SetDone();
    }

private:
    int _frames;
    // Held by reference: the journal belongs to the fixture and must outlive the action.
    std::vector<std::string>& _journal;
    std::string _name;
};

class Pipeline : public TestSupport::AppTest {
protected:
    LoadingManager& MakeManager(int actions, int framesEach) {
        Platform::GameObject& root = Engine.BeginObject(ActiveScene(), "LoadingManager");
        auto& manager = root.AddComponent<LoadingManager>();
        // Set before FinishBuild, which already starts the first action; a factory assigned later
        // would come too late for it.
        manager.Actions = [this, actions, framesEach] {
            LoadingManager::ActionList list;
            for (int i = 0; i < actions; ++i)
                list.push_back(
                    std::make_unique<FrameAction>(framesEach, journal, "a" + std::to_string(i)));
            return list;
        };
        Engine.FinishBuild(root, Root.get());
        return manager;
    }
};

}  // namespace

TEST_F(Pipeline, RunsActionsOneAfterAnotherInjectingEachJustBeforeItStarts) {
    LoadingManager& manager = MakeManager(3, 2);
    // No frame has been stepped yet, and a1 is not injected while a0 is still waiting.
    EXPECT_EQ(journal, (std::vector<std::string>{"a0.Inject", "a0.Action"}));
    Platform::LogCapture log;
    EXPECT_TRUE(Engine.RunUntil([&] { return manager.Remaining() == 0; }, 1.f));
    EXPECT_EQ(journal, (std::vector<std::string>{"a0.Inject", "a0.Action", "a1.Inject", "a1.Action",
                                                 "a2.Inject", "a2.Action"}));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "LoadingManager: done"));
}

TEST_F(Pipeline, ReportsEachShareOnceAndALateListenerStartsWhereThePipelineIs) {
    LoadingManager& manager = MakeManager(9, 1);
    std::vector<float> late;
    Platform::Subscription lateListener;
    std::vector<float> early;
    // With one frame per action, a0 is still waiting here, so this listener misses no share and
    // hears all nine.
    Platform::Subscription earlyListener =
        manager.OnProgressUpdate.Add([&](float f) { early.push_back(f); });
    while (manager.Remaining() > 0) {
        // Six left of nine means three are finished, so the late listener's first value is 4/9.
        // Connected() keeps it from being added twice if the count stays at six for another frame.
        if (manager.Remaining() == 6 && !lateListener.Connected())
            lateListener = manager.OnProgressUpdate.Add([&](float f) { late.push_back(f); });
        Engine.Step(0.02f);
    }
    ASSERT_EQ(early.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(early[i], (i + 1) / 9.f);
    ASSERT_FALSE(late.empty());
    EXPECT_FLOAT_EQ(late.front(), 4 / 9.f);
}

TEST_F(Pipeline, AnActionAlreadyDoneLetsThePipelineMoveOnAndNoListenerIsFine) {
    LoadingManager& manager = MakeManager(4, 0);
    EXPECT_TRUE(Engine.RunUntil([&] { return manager.Remaining() == 0; }, 0.2f));
}

TEST_F(Pipeline, StopsWithItsSceneObject) {
    LoadingManager& manager = MakeManager(3, 1000);
    Engine.Destroy(manager.GetGameObject());
    Engine.Step(0.02f);
    StepFor(1.f);
    // The two entries are a0.Inject and a0.Action, written while the object was being built.
    EXPECT_EQ(journal.size(), 2u);  // never went past the first action
}
