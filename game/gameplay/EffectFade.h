#pragma once

#include "platform/core/Component.h"

namespace Game::Scripts {

/// A one-shot effect: its sprites grow from StartScale to EndScale and fade out over Duration
/// seconds; then, with DestroyAtEnd, the object goes (network effects are removed by their
/// owner instead).
class EffectFade final : public Platform::Component {
public:
    float Duration = 0.8f;
    float StartScale = 0.4f;
    float EndScale = 1.4f;
    bool DestroyAtEnd = true;

    void Update() override;

private:
    float _age = 0.f;
};

}  // namespace Game::Scripts
