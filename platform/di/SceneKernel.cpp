/*
 * Forwards the component's Start to the container unless that is gone.
 */
#include "platform/di/SceneKernel.h"

#include "platform/di/DiContainer.h"

namespace Platform {

void SceneKernel::Start() {
    if (auto container = _container.lock())
        container->Initialize();
}

}  // namespace Platform
