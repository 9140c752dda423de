/*
 * Resolves the ad service from the fixture's container and drives it in two ways: by handing it a
 * show result directly, and by asking it to show while the sandbox has or does not yet have an ad.
 * The outcome is read from the shared journal, where analytics events and the finished signal land
 * in the order they happened, and from the captured log.
 */
#include "game/app/ads/AdsService.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "game/app/ads/AdsTest.h"

using namespace CoreEngine::Scripts;
using Modules::Ads::AdsService;
using Platform::LogLevel;
using Platform::Ads::ShowResult;

namespace {
using AdsShow = AdsTestSupport::AdsTest;
}  // namespace

TEST_F(AdsShow, EachOutcomeIsSentAsAnEventThenLoggedAndOnlyAFinishedAdIsSignalled) {
    struct Case {
        ShowResult Outcome;
        LogLevel Level;
        const char* Line;
        std::vector<std::string> Journal;
    };
    const Case cases[] = {
        {ShowResult::Finished,
         LogLevel::Info,
         "The ad was successfully shown.",
         {"AdsService.HandleShowResult Finished", "AdsFinishedSignal"}},
        {ShowResult::Skipped,
         LogLevel::Info,
         "The ad was skipped before reaching the end.",
         {"AdsService.HandleShowResult Skipped"}},
        {ShowResult::Failed,
         LogLevel::Error,
         "The ad failed to be shown.",
         {"AdsService.HandleShowResult Failed"}},
    };
    BindAds(ShowResult::Finished);
    auto service = Root->Resolve<AdsService>();
    for (const Case& c : cases) {
        // The journal outlives a single case, so entries of the case before would break the exact
        // comparison.
        Journal.clear();
        Platform::LogCapture log;
        service->HandleShowResult(c.Outcome);
        EXPECT_EQ(Journal, c.Journal);
        EXPECT_TRUE(log.Has(c.Level, c.Line)) << c.Line;
    }
}

TEST_F(AdsShow, ShowsOnlyWhenAnAdIsReady) {
    BindAds(ShowResult::Skipped, 1.f);
    auto service = Root->Resolve<AdsService>();
    Platform::LogCapture log;
    service->Show();  // the service has only just started
    EXPECT_TRUE(Journal.empty());
    EXPECT_EQ(log.Lines().size(), 0u);
    // Passes the 1 second given to BindAds, so the call that did nothing before now yields the
    // Skipped outcome.
    StepFor(1.1f);
    service->Show();
    EXPECT_EQ(Journal, (std::vector<std::string>{"AdsService.HandleShowResult Skipped"}));
}
