/*
 * Drives the saving of a player's game state through bus signals and checks what is written
 * locally and what is uploaded, and when. A test changes State, fires a signal with Save, moves
 * the clock with StepFor and answers uploads by index with AnswerUpload. Storage->Uploads keeps
 * answered requests too, so its size counts the uploads sent so far and indexes run on through a
 * whole test.
 */
#include "game/player/commands/SendPlayerGamestateCommand.h"

#include <gtest/gtest.h>

#include "game/app/signals/CloudSignal.h"
#include "game/cloud/CloudKeys.h"
#include "game/player/SendPlayerGamestateModel.h"
#include "game/support/PlayerTest.h"
#include "game/util/LocalSaveHelper.h"
#include "game/util/SerializeHelper.h"

using namespace CoreEngine::Scripts;
using Signals::CloudSignal;
using Utils::LocalSaveHelper;
using Utils::SerializeHelper;

namespace {

class SavePlayer : public TestSupport::PlayerTest {
protected:
    SavePlayer() { Model = Root->Resolve<Models::SendPlayerGamestateModel>(); }

    void Save(bool force) { Bus->Fire(CloudSignal::SendPlayerGamestateSignal(force)); }
    std::string Document() const { return SerializeHelper::ToString(*State); }
    // Two flags mark an unsent state, one in the model and one in the local save. Each call also
    // checks that they agree, so a test that asks for one checks both.
    bool Pending() const {
        EXPECT_EQ(Model->ShouldSendPlayerGamestate, LocalSaveHelper::GetShouldLoadLocal());
        return Model->ShouldSendPlayerGamestate;
    }

    std::shared_ptr<Models::SendPlayerGamestateModel> Model;
};

}  // namespace

TEST_F(SavePlayer, ABurstOfNonUrgentRequestsWritesLocallyEachTimeAndUploadsOnceAfterTheLast) {
    // Requests fall at 0, 1 and 2 s and the loop ends at 3 s. A timer that was not restarted would
    // fire about 5 s after the first request, before the empty check at 6.8 s.
    for (int i = 1; i <= 3; ++i) {
        State->Xp.SetValue(static_cast<float>(i));
        Save(false);
        EXPECT_EQ(LocalSaveHelper::LoadLocal(), Document()) << "request " << i;
        EXPECT_TRUE(Pending());
        StepFor(1.f);
    }
    StepFor(3.8f);  // 4.8 s after the third request
    EXPECT_TRUE(Storage->Uploads.empty());
    StepFor(0.4f);
    ASSERT_EQ(Storage->Uploads.size(), 1u);
    EXPECT_EQ(Storage->Uploads[0].Key, Modules::Cloud::CloudKeys::BasePlayerGamestate);
    EXPECT_EQ(Storage->Uploads[0].Data, Document());
    Storage->AnswerUpload(0, true);
    EXPECT_FALSE(Pending());
    StepFor(10.f);
    EXPECT_EQ(Storage->Uploads.size(), 1u);
}

TEST_F(SavePlayer, TheDelayCountsRealTimeAndAnUrgentRequestDropsThePendingTimer) {
    // With a time scale of zero, a delay counted in game time would not run out, and the last
    // upload of this test would be missing.
    Engine.SetTimeScale(0.f);  // a paused game still saves
    Save(false);
    StepFor(2.f);
    Save(true);
    ASSERT_EQ(Storage->Uploads.size(), 1u);
    Storage->AnswerUpload(0, true);
    EXPECT_FALSE(Pending());
    // The first request's timer would have run out within these ten seconds, so an unchanged count
    // shows that it was dropped.
    StepFor(10.f);
    EXPECT_EQ(Storage->Uploads.size(), 1u);

    Save(false);
    StepFor(5.2f);
    EXPECT_EQ(Storage->Uploads.size(), 2u);
}

TEST_F(SavePlayer, AFailedUploadIsRetriedEveryDelayUntilOneSucceeds) {
    Save(true);
    // Each turn fails the newest upload and checks both sides of the delay, 4.8 s and 5.2 s. Three
    // failures therefore leave four uploads, the last still unanswered.
    for (std::size_t attempt = 0; attempt < 3; ++attempt) {
        ASSERT_EQ(Storage->Uploads.size(), attempt + 1);
        Storage->AnswerUpload(attempt, false);
        EXPECT_TRUE(Pending());
        StepFor(4.8f);
        EXPECT_EQ(Storage->Uploads.size(), attempt + 1);
        StepFor(0.4f);
    }
    ASSERT_EQ(Storage->Uploads.size(), 4u);
    EXPECT_EQ(Storage->Uploads[3].Data, Document());
    Storage->AnswerUpload(3, true);
    EXPECT_FALSE(Pending());
    StepFor(20.f);
    EXPECT_EQ(Storage->Uploads.size(), 4u);
}

TEST_F(SavePlayer, AnUploadThatSucceedsAfterANewerRequestLeavesTheFlagsToTheNewerUpload) {
    Save(true);
    State->Xp.SetValue(50.f);
    Save(false);  // while the first upload is in flight
    Storage->AnswerUpload(0, true);
    EXPECT_TRUE(Pending());  // the newest state is only on the device so far
    StepFor(5.2f);
    ASSERT_EQ(Storage->Uploads.size(), 2u);
    EXPECT_EQ(Storage->Uploads[1].Data, Document());
    Storage->AnswerUpload(1, true);
    EXPECT_FALSE(Pending());
}

TEST_F(SavePlayer, AnUrgentRequestDuringAnUploadIsSentOnceThatUploadHasAnswered) {
    Save(true);
    State->Xp.SetValue(7.f);
    Save(true);
    // Two uploads at once could be stored in either order.
    ASSERT_EQ(Storage->Uploads.size(), 1u);
    // No time passes between this answer and the next check, so the answer itself must start the
    // second upload.
    Storage->AnswerUpload(0, true);
    ASSERT_EQ(Storage->Uploads.size(), 2u);
    EXPECT_EQ(Storage->Uploads[1].Data, Document());
    EXPECT_TRUE(Pending());
    Storage->AnswerUpload(1, true);
    EXPECT_FALSE(Pending());

    // A failure of the first upload sends the newest state after the delay instead.
    Save(true);
    State->Xp.SetValue(8.f);
    Save(true);
    // Index 2 is the third upload of the test, because the two above keep their places.
    Storage->AnswerUpload(2, false);
    EXPECT_EQ(Storage->Uploads.size(), 3u);
    StepFor(5.2f);
    ASSERT_EQ(Storage->Uploads.size(), 4u);
    EXPECT_EQ(Storage->Uploads[3].Data, Document());
}

TEST_F(SavePlayer, SavesTheGameStateAndDelayBoundNowAfterARebind) {
    Save(true);
    Storage->AnswerUpload(0, true);
    auto next = std::make_shared<PlayerGamestate>();
    next->Xp.SetValue(42.f);
    BindGamestate(next);
    // The new delay is 1 s. The 1.2 s step below covers it but would be too short for the delay of
    // about 5 s used before.
    BindDataHolder(MakeDataHolder(1.f));
    Save(false);
    StepFor(1.2f);
    ASSERT_EQ(Storage->Uploads.size(), 2u);
    EXPECT_EQ(Storage->Uploads[1].Data, SerializeHelper::ToString(*next));
    EXPECT_EQ(LocalSaveHelper::LoadLocal(), SerializeHelper::ToString(*next));
}
