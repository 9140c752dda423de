/*
 * Feeds fake tests to the manager and compares one journal of strings, to which the fakes and the
 * fixture's two signal handlers both write. That makes the order of injecting, asking, saving and
 * marking visible in a single comparison. The later cases fix what happens when the player is
 * already marked, when storage is not connected, and when the game state is replaced after the
 * manager was resolved.
 */
#include "game/player/hacker/HackerDetectionManager.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/player/hacker/HackerService.h"
#include "game/support/PlayerTest.h"

using namespace CoreEngine::Scripts;
using HackerDetection::HackerDetectionManager;
using Signals::CloudSignal;

namespace {

class Recorded final : public HackerDetection::IHackerTest {
public:
    Recorded(std::vector<std::string>& journal, std::string name, bool answer)
        : _journal(journal), _name(std::move(name)), _answer(answer) {}
    void Inject(Platform::DiContainer&) override { _journal.push_back(_name + ".Inject"); }
    bool IsHacker() override {
        _journal.push_back(_name + ".IsHacker");
        return _answer;
    }

private:
    // A reference to the fixture's vector, so entries of several fakes and of the signal handlers
    // interleave in one sequence. A fake must not be called once that vector is gone.
    std::vector<std::string>& _journal;
    std::string _name;
    bool _answer;
};

class CheatMark : public TestSupport::PlayerTest {
protected:
    CheatMark() {
        Manager = Root->Resolve<HackerDetectionManager>();
        _saves = Bus->Subscribe<CloudSignal::SendPlayerGamestateSignal>(
            [this](const CloudSignal::SendPlayerGamestateSignal& s) {
                Journal.push_back(s.Force ? "urgent save" : "save");
            });
        _marks = Bus->Subscribe<CloudSignal::MarkAsHackerSignal>(
            [this] { Journal.push_back("MarkAsHackerSignal"); });
    }
    void Add(std::string name, bool answer) {
        Manager->AddTest(std::make_shared<Recorded>(Journal, std::move(name), answer));
    }

    std::shared_ptr<HackerDetectionManager> Manager;
    std::vector<std::string> Journal;

private:
    // Declared after Journal, so they are destroyed before the vector their handlers write to.
    Platform::Subscription _saves, _marks;
};

}  // namespace

TEST_F(CheatMark, TestsRunInOrderEachInjectedFirstAndTheFirstFindingMarksAndUploads) {
    // The "no" of a lets the run go on, and the "yes" of b ends it. c would say yes too, but must
    // leave no entry, not even its Inject.
    Add("a", false);
    Add("b", true);
    Add("c", true);
    Manager->Check();
    EXPECT_EQ(Journal, (std::vector<std::string>{"a.Inject", "a.IsHacker", "b.Inject", "b.IsHacker",
                                                 "urgent save", "MarkAsHackerSignal"}));
    EXPECT_TRUE(State->IsHacker.Value());
    ASSERT_EQ(Storage->Uploads.size(), 1u);
    // The uploaded text already carries the mark, so the state has to be changed before it is
    // serialised for the save.
    EXPECT_NE(Storage->Uploads[0].Data.find(R"("IsHacker":{)"), std::string::npos);
    EXPECT_NE(Storage->Uploads[0].Data.find(R"("Value":true)"), std::string::npos);
}

TEST_F(CheatMark, AMarkedPlayerRunsNoTestAndADetectionChangesNothing) {
    Add("a", true);
    State->IsHacker.SetValue(true);
    Manager->Check();
    // Goes past Check straight to the service: with the mark already set, this route must not save
    // or signal either.
    Root->Resolve<Modules::Hacker::HackerService>()->MarkAsHacker();
    EXPECT_TRUE(Journal.empty());
    EXPECT_TRUE(Storage->Uploads.empty());
}

TEST_F(CheatMark, WithoutALoginTheMarkIsOnlyLogged) {
    Add("a", true);
    // The test still runs and finds a hacker, but the journal ends at its answer: no save, no
    // signal, and the state stays unmarked.
    Storage->Connected = false;
    Platform::LogCapture log;
    Manager->Check();
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "MarkAsHacker not connected "));
    EXPECT_FALSE(State->IsHacker.Value());
    EXPECT_EQ(Journal, (std::vector<std::string>{"a.Inject", "a.IsHacker"}));
}

TEST_F(CheatMark, MarksTheGameStateBoundNow) {
    Add("a", true);
    auto next = std::make_shared<PlayerGamestate>();
    // Bound after the fixture resolved the manager, so a state remembered from that moment would
    // be the wrong one to mark.
    BindGamestate(next);
    Manager->Check();
    EXPECT_TRUE(next->IsHacker.Value());
}
