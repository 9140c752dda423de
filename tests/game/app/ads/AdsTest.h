/*
 * Gives ad tests one ordered journal that both analytics events and the finished-ad signal write
 * to, so a test can compare what was sent and in which order. The fixture swaps the analytics
 * binding in its constructor; a test then binds the sandbox ad service, and an ads configuration
 * where it needs one, before it resolves or builds what uses them.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/app/analytics/IAnalytics.h"
#include "game/app/signals/CoreSignal.h"
#include "game/player/configs/AdsConfig.h"
#include "game/support/PlayerTest.h"
#include "platform/ads/AdService.h"

namespace AdsTestSupport {

/// Analytics that writes each event into a journal.
class JournalAnalytics final : public CoreEngine::Scripts::Modules::Analytics::IAnalytics {
public:
    explicit JournalAnalytics(std::vector<std::string>& journal) : _journal(journal) {}
    void SendEvent(const std::string& eventId, const std::string& body) override {
        // Joined by one space into a single entry, so an empty body still leaves a trailing space.
        _journal.push_back(eventId + " " + body);
    }

private:
    std::vector<std::string>& _journal;
};

/// The player fixture with a headless sandbox ad service, journal analytics and an AdsConfig.
class AdsTest : public TestSupport::PlayerTest {
public:
    AdsTest() {
        using namespace CoreEngine::Scripts;
        // Takes away the binding made so far, so that whatever resolves IAnalytics from here on
        // gets the journal.
        Root->Unbind<Modules::Analytics::IAnalytics>();
        Root->Bind<Modules::Analytics::IAnalytics>().FromInstance(
            std::make_shared<JournalAnalytics>(Journal));
        _finished = Bus->Subscribe<Signals::CoreSignal::AdsFinishedSignal>(
            [this] { Journal.push_back("AdsFinishedSignal"); });
    }
    /// Binds a sandbox ad service; it has an ad ready after `readySeconds`.
    void BindAds(Platform::Ads::ShowResult outcome, float readySeconds = 0.f) {
        Platform::Ads::AdServiceDef def;
        def.Headless = true;
        def.HeadlessResult = outcome;
        def.ReadySeconds = readySeconds;
        Ads = std::make_shared<Platform::Ads::AdService>(Engine, def);
        Root->Bind<Platform::Ads::AdService>().FromInstance(Ads);
    }
    // Builds a new holder on each call, so a test can change the settings between scene starts.
    void SetAdsConfig(bool enabled, int showAfter) {
        auto holder = MakeDataHolder(5.f);
        auto ads = std::make_shared<CoreEngine::Scripts::Configs::AdsConfig>();
        ads->Enabled = enabled;
        ads->ShowAfter = showAfter;
        holder->_list.push_back(ads);
        BindDataHolder(holder);
    }

    std::vector<std::string> Journal;
    std::shared_ptr<Platform::Ads::AdService> Ads;

private:
    // Declared after Journal and so destroyed before it, while the vector its callback writes to
    // still exists.
    Platform::Subscription _finished;
};

}  // namespace AdsTestSupport
