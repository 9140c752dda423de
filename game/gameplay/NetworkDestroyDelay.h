#pragma once

#include <memory>

#include "platform/core/Component.h"

namespace Platform::Rooms {
class NetworkObjects;
}

namespace Game::Scripts {

/// A short-lived network object: 1.5 s after it starts its owner removes it on every client.
class NetworkDestroyDelay final : public Platform::Component {
public:
    /// Seconds of scaled time.
    float Delay = 1.5f;

    void Inject(Platform::DiContainer& container) override;  // _networkObjects
    void Start() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Platform::Rooms::NetworkObjects> _networkObjects;
};

}  // namespace Game::Scripts
