/*
 * Derives an effect's size and opacity from its age each frame, then ends it.
 */
#include "game/gameplay/EffectFade.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace Game::Scripts {

void EffectFade::Update() {
    _age += GetEngine().GetTime().DeltaTime;
    // A Duration of zero or less finishes on the first update.
    const float t = Duration > 0.f ? std::min(1.f, _age / Duration) : 1.f;
    // Growth slows towards the end: with the defaults, t = 0.5 gives scale 0.4 + 1 × 0.75 = 1.15
    // and opacity 0.75.
    const float scale = StartScale + (EndScale - StartScale) * (1.f - (1.f - t) * (1.f - t));
    GetTransform().SetLocalScale({scale, scale, 1.f});
    for (Platform::SpriteRenderer* sprite :
         GetGameObject().GetComponentsInChildren<Platform::SpriteRenderer>())
        sprite->Opacity = 1.f - t * t;
    if (t >= 1.f) {
        if (DestroyAtEnd)
            GetEngine().Destroy(GetGameObject());
        else
            SetEnabled(false);
    }
}

}  // namespace Game::Scripts
