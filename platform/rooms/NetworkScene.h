#pragma once

#include "base/Subscription.h"
#include "platform/core/Component.h"

namespace Platform::Rooms {

/// Put one in a scene that holds network objects (in a scene with its own container): while it
/// lives, network objects are created in that scene and injected by its container. Create it
/// right after SceneContext::Install, so that it is injected before the scene's other
/// components, which may create network objects as they are made.
class NetworkScene final : public Component {
public:
    void Inject(DiContainer& container) override;  // the hook, on NetworkObjects
    void OnDestroy() override { _hook.Reset(); }

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Subscription _hook;
};

}  // namespace Platform::Rooms
