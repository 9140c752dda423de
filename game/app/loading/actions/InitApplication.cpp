/*
 * Prepares what the later actions and their popups rely on, in one pass without waiting:
 * application settings first, then InitAppSignal, the vocabulary and the window background. No
 * step can hold up the start-up, as even a missing vocabulary is only logged.
 */
#include "game/app/loading/actions/InitApplication.h"

#include "base/Log.h"
#include "game/app/signals/CoreSignal.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/Vocabulary.h"
#include "platform/core/Engine.h"
#include "platform/di/DiContainer.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/IRoomSession.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::InitApplication {

using Signals::CoreSignal;

void InitApplication::Inject(Platform::DiContainer& container) {
    _vocabulary = container.Resolve<Modules::Vocabulary::Vocabulary>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
    _signalBus = container.Resolve<Platform::SignalBus>();
    _rooms = container.TryResolve<Platform::Rooms::IRoomSession>();
    _resources = container.Resolve<Platform::Resources>();
    _engine = container.Resolve<Platform::Engine>();
}

Platform::Routine InitApplication::Action() {
    // The room session is optional, hence TryResolve in Inject and the null check here.
    if (_rooms)
        _rooms->SetBackgroundTimeout(0.0);
    _engine->App().RunInBackground = false;
    _signalBus->Fire(CoreSignal::InitAppSignal{});
    auto text = _resources->LoadText("Vocabulary");
    if (text)
        _vocabulary->Init(text.Value());
    else  // the popups then show their text ids; start-up goes on
        Platform::Log::Error("InitApplication: " + text.ErrorText());
    // Called for its effect of making the background; the result is not needed.
    _popupFactory->GetWindowBackground();
    // Fired once the background exists, so that a handler has something to hide.
    _signalBus->Fire(CoreSignal::HideWindowSignal{});
    SetDone();
    co_return;
}

}  // namespace CoreEngine::Scripts::InitApplication
