#include "game/app/GameApplication.h"

#include "game/app/installers/BindGameInstaller.h"
#include "game/app/installers/CloudContextInstaller.h"
#include "game/app/installers/CoreContextInstaller.h"
#include "game/ui/popups/PopupTemplates.h"
#include "game/util/LocalSaveHelper.h"
#include "platform/ads/AdService.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/audio/AudioManager.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/Engine.h"
#include "platform/di/DiContainer.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"

namespace CoreEngine::Scripts::Context::Bindings {

std::shared_ptr<Platform::DiContainer> GameApplication::CreateRoot(const GameServices& services) {
    BUMPER_ASSERT(services.Engine, "GameApplication needs an engine");
    auto root = Platform::DiContainer::CreateRoot(services.Engine);
    // The program owns the engine; the container only points at it.
    root->Bind<Platform::Engine>().FromInstance(
        std::shared_ptr<Platform::Engine>(services.Engine, [](Platform::Engine*) {}));
    root->Bind<Platform::Resources>().FromInstance(services.Resources);
    root->Bind<Platform::Preferences>().FromInstance(services.Preferences);
    root->Bind<Platform::Backend::BackendClient>().FromInstance(services.Backend);
    if (services.BindRooms)
        services.BindRooms(*root);
    if (services.Ads)
        root->Bind<Platform::Ads::AdService>().FromInstance(services.Ads);
    if (services.Analytics)
        root->Bind<Platform::Analytics::AnalyticsClient>().FromInstance(services.Analytics);
    Utils::LocalSaveHelper::SetStore(services.Preferences);
    Views::Popups::PopupTemplates::Register(*services.Resources);

    CoreContextInstaller().InstallBindings(*root);
    CloudContextInstaller().InstallBindings(*root);
    BindGameInstaller().InstallBindings(*root);
    root->Build();
    return root;
}

void GameApplication::RegisterScenes(Platform::Engine& engine,
                                     const std::shared_ptr<Platform::DiContainer>& root,
                                     Managers::ApplicationScenes::Def def) {
    Managers::ApplicationScenes::Register(engine, root, std::move(def));
}

}  // namespace CoreEngine::Scripts::Context::Bindings
