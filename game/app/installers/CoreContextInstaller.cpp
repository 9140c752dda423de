/*
 * Builds the base that the root container's other installers and the scenes rely on. The signal
 * bus is installed first, then signals are declared and tied to commands, and last the shared
 * services are bound. Resources must be bound beforehand, because one configuration asset is read
 * during installation. Some services are made on demand, others along with the container.
 */
#include "game/app/installers/CoreContextInstaller.h"

#include "game/app/ads/AdsService.h"
#include "game/app/analytics/AnalyticsService.h"
#include "game/app/machine/MachineState.h"
#include "game/app/scenes/LoadSceneCommand.h"
#include "game/app/scenes/LoadSceneModel.h"
#include "game/app/signals/CoreSignal.h"
#include "game/app/signals/GameSignal.h"
#include "game/app/signals/PhotonSignal.h"
#include "game/app/signals/PlayerSignal.h"
#include "game/cloud/GuestAccountManager.h"
#include "game/player/ApplicationFocusController.h"
#include "game/player/CurrencyModel.h"
#include "game/player/SendPlayerGamestateModel.h"
#include "game/player/commands/AddXpCommand.h"
#include "game/player/commands/BuyShopItemCommand.h"
#include "game/player/commands/CreatePlayerCommand.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/player/hacker/HackerDetectionManager.h"
#include "game/player/hacker/HackerService.h"
#include "game/player/purchase/IPurchaseValidate.h"
#include "game/player/purchase/PurchaseService.h"
#include "game/player/purchase/ValidateGooglePlayPurchase.h"
#include "game/rooms/OnFocusLostLeftRoom.h"
#include "game/rooms/PhotonCallback.h"
#include "game/rooms/StrayRoomGuard.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/Vocabulary.h"
#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"
#include "platform/resources/Resources.h"
#include "platform/signals/SignalBus.h"
#include "platform/signals/SignalBusInstaller.h"

namespace CoreEngine::Scripts::Context::Bindings {

using namespace CoreEngine::Scripts::Signals;

void CoreContextInstaller::InstallBindings(Platform::DiContainer& container) {
    // Must stay first: Commands resolves the bus straight away, and so do installers that run
    // later on this container.
    Platform::SignalBusInstaller::Install(container);
    Commands(container);
    Singletons(container);
}

// Four of the twelve signals declared here get a command in this method; the rest are left to
// whoever subscribes to them.
void CoreContextInstaller::Commands(Platform::DiContainer& container) {
    Platform::SignalBus& bus = *container.Resolve<Platform::SignalBus>();
    bus.DeclareSignal<CoreSignal::AdsFinishedSignal>();
    // OptionalSubscriber allows this signal and the next to be fired while nothing listens, so a
    // window request needs no receiver.
    bus.DeclareSignal<CoreSignal::ShowWindowSignal>().OptionalSubscriber();
    bus.DeclareSignal<CoreSignal::HideWindowSignal>().OptionalSubscriber();
    bus.DeclareSignal<CoreSignal::LoadSceneSignal>();
    bus.DeclareSignal<PlayerSignal::CreatePlayerSignal>();
    bus.DeclareSignal<PlayerSignal::BuyShopItemSignal>();
    bus.DeclareSignal<GameSignal::Disconnect>();
    bus.DeclareSignal<GameSignal::AddXp>();
    bus.DeclareSignal<GameSignal::LevelUp>();
    bus.DeclareSignal<GameSignal::EndGame>();
    bus.DeclareSignal<PhotonSignal::OnPhotonPlayerConnected>();
    bus.DeclareSignal<PhotonSignal::OnPhotonPlayerDisconnected>();

    // The sender of a scene change needs only the bus; the loading itself stays behind the
    // command.
    bus.BindCommand<CoreSignal::LoadSceneSignal, Managers::LoadSceneCommand>();
    bus.BindCommand<PlayerSignal::CreatePlayerSignal, Commands::CreatePlayerCommand>();
    bus.BindCommand<PlayerSignal::BuyShopItemSignal, Commands::BuyShopItemCommand>();
    bus.BindCommand<GameSignal::AddXp, Commands::Game::AddXpCommand>();
}

void CoreContextInstaller::Singletons(Platform::DiContainer& container) {
    // The AsSingle bindings without NonLazy create their object when it is first asked for, so
    // their order in this method does not set the order of creation.
    container.Bind<Views::Popups::WindowManager>().AsSingle();
    container.Bind<Views::Popups::PopupFactory>().AsSingle();
    container.Bind<Modules::MachineState::MachineState>().AsSingle();
    // The asset is read here and now, as the argument is evaluated during installation; a broken
    // one therefore shows at start-up and not at the first use.
    container.Bind<Configs::StaticDataHolder>().FromInstance(LoadStaticDataHolder(container));
    container.Bind<Modules::Vocabulary::Vocabulary>().AsSingle();
    container.Bind<Modules::Hacker::HackerService>().AsSingle();
    // AdsService and other users ask for the interface, so the implementation can be replaced here
    // without touching them.
    container.Bind<Modules::Analytics::IAnalytics>()
        .To<Modules::Analytics::AnalyticsService>()
        .AsSingle();
    // AdsService gives its ad callback only a weak pointer to itself. Held by the root container,
    // it is not tied to the life of the scene whose controller asked for the ad.
    container.Bind<Modules::Ads::AdsService>().AsSingle();
    container.Bind<Managers::LoadSceneModel>().AsSingle();
    container.Bind<Models::SendPlayerGamestateModel>().AsSingle();
    container.Bind<Models::CurrencyModel>().AsSingle();
    container.Bind<Modules::GuestAccount::GuestAccountManager>().AsSingle();
    container.Bind<HackerDetection::HackerDetectionManager>().AsSingle();
    // The one receiver of the room client's notifications, there before any scene starts.
    container.Bind<Modules::Game::PhotonCallback>().FromNewComponentOnNewGameObject().NonLazy();
    // Present in every scene: its object survives scene loads.
    container.Bind<HelperControllers::ApplicationFocusController>()
        .FromNewComponentOnNewGameObject()
        .NonLazy();
    // A component needs a game object to live on, so one is made for it. NonLazy creates it with
    // the container, without waiting for someone to resolve it.
    container.Bind<Modules::Game::OnFocusLostLeftRoom>()
        .FromNewComponentOnNewGameObject()
        .NonLazy();
    container.Bind<Modules::Game::StrayRoomGuard>().FromNewComponentOnNewGameObject().NonLazy();
    // Purchase code sees only the interface; this binding is where Google Play is chosen as the
    // validator.
    container.Bind<Modules::Purchase::IPurchaseValidate>()
        .To<Modules::Purchase::ValidateGooglePlayPurchase>()
        .AsSingle();
    // Injected by the InitializationShop load action, once the configuration is bound.
    container.Bind<Modules::Purchase::PurchaseService>()
        .FromInstance(std::make_shared<Modules::Purchase::PurchaseService>())
        .WithoutInjection();
}

std::shared_ptr<Configs::StaticDataHolder> CoreContextInstaller::LoadStaticDataHolder(
    Platform::DiContainer& container) {
    // The built-in asset ships with the game: a broken one is a broken build, not bad input.
    auto text = container.Resolve<Platform::Resources>()->LoadJsonText("Configs/StaticDataHolder");
    // Guards the read, while the second assertion guards the parse, so the message tells which of
    // the two went wrong. Value is taken only after its own check.
    BUMPER_ASSERT(text.Ok(), text.ErrorText().c_str());
    auto holder = Configs::StaticDataHolder::FromJson(text.Value());
    BUMPER_ASSERT(holder.Ok(), holder.ErrorText().c_str());
    return holder.Value();
}

}  // namespace CoreEngine::Scripts::Context::Bindings
