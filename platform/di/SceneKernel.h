#pragma once

#include <memory>

#include "platform/core/Component.h"

namespace Platform {

class DiContainer;

/// Sits on the first object of a scene that has a container and starts that container (its
/// Initialize calls) when the scene's components start, before the first Update.
class SceneKernel final : public Component {
public:
    explicit SceneKernel(std::weak_ptr<DiContainer> container) : _container(std::move(container)) {}
    void Start() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::weak_ptr<DiContainer> _container;
};

}  // namespace Platform
