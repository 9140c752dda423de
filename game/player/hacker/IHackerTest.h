#pragma once

namespace Platform {
class DiContainer;
}

namespace CoreEngine::Scripts::HackerDetection {

/// A validity test of the game state, run by HackerDetectionManager::Check.
class IHackerTest {
public:
    virtual ~IHackerTest() = default;
    /// Fills the test's dependencies; run before every IsHacker.
    virtual void Inject(Platform::DiContainer&) {}
    /// True when the test finds the game state implausible.
    virtual bool IsHacker() = 0;
};

}  // namespace CoreEngine::Scripts::HackerDetection
