#pragma once

#include <string>
#include <utility>

namespace CoreEngine::Scripts::Signals {

/// Signals of the application's core flow.
struct CoreSignal {
    /// An ad was watched to its end.
    struct AdsFinishedSignal {};

    /// A window was shown; SkipDim asks the dimmed background to stay as it is.
    struct ShowWindowSignal {
        explicit ShowWindowSignal(bool skipDim = false) : SkipDim(skipDim) {}
        bool SkipDim;
    };

    /// A window was hidden.
    struct HideWindowSignal {};

    /// A state asks for its scene.
    struct LoadSceneSignal {
        explicit LoadSceneSignal(std::string sceneName) : SceneName(std::move(sceneName)) {}
        const std::string SceneName;
    };

    /// The first load action: build the state machine.
    struct InitAppSignal {};

    /// The last load action of either pipeline: go to the menu.
    struct EndLoadingSignal {};
};

}  // namespace CoreEngine::Scripts::Signals
