/*
 * Tracks when an ad may be shown and runs it, either at once when headless or through an overlay.
 * The showing flag and the ready time live in a shared State, which IsReady reads and which Show
 * and the overlay's callback update.
 */
#include "platform/ads/AdService.h"

#include "base/Log.h"
#include "platform/ads/AdOverlay.h"
#include "platform/core/Engine.h"

namespace Platform::Ads {

struct AdService::State {
    double ReadyAt = 0.0;  // unscaled seconds since the engine started
    bool Showing = false;
};

AdService::AdService(Engine& engine, AdServiceDef def)
    : _engine(engine), _def(def), _state(std::make_shared<State>()) {
    _state->ReadyAt = Now() + _def.ReadySeconds;
}

AdService::~AdService() = default;

double AdService::Now() const {
    return _engine.GetTime().UnscaledTimeSinceStart;
}

bool AdService::IsReady(std::string_view placement) const {
    return placement == DefaultPlacement && !_state->Showing && Now() >= _state->ReadyAt;
}

bool AdService::IsShowing() const {
    return _state->Showing;
}

void AdService::Show(std::string_view placement, std::function<void(ShowResult)> onResult) {
    // Borrows onResult by reference, so it serves only the early exits, before onResult is moved
    // into the overlay's callback.
    const auto report = [&onResult](ShowResult result) {
        if (onResult)
            onResult(result);
    };
    if (!IsReady(placement)) {
        Log::Warning("AdService: no ad of the placement '" + std::string(placement) + "' is ready");
        report(ShowResult::Failed);
        return;
    }
    if (_def.Headless) {
        _state->ReadyAt = Now() + _def.ReadySeconds;
        report(_def.HeadlessResult);
        return;
    }
    _state->Showing = true;
    // The callback holds the state weakly and copies what else it needs, so an ad that outlives
    // the service still reports its result.
    std::weak_ptr<State> weak = _state;
    const float readySeconds = _def.ReadySeconds;
    Engine* engine = &_engine;
    AdOverlay::Create(
        _engine, _def.AdSeconds,
        [weak, readySeconds, engine, onResult = std::move(onResult)](ShowResult result) {
            // The next ad loads once this one is over.
            if (auto state = weak.lock()) {
                // State changes before onResult runs, so the receiver sees the ad as over; one
                // ending at 20.0 with ReadySeconds 1 makes the next ready at 21.0.
                state->Showing = false;
                state->ReadyAt = engine->GetTime().UnscaledTimeSinceStart + readySeconds;
            }
            if (onResult)
                onResult(result);
        });
}

}  // namespace Platform::Ads
