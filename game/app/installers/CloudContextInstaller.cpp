/*
 * Connects the game to its backend: storage interfaces are bound to their PlayFab implementations,
 * and the cloud signals are declared and tied to commands. Code elsewhere can then fire a signal
 * or resolve an interface without knowing the class that does the work. The signal bus must be in
 * the container before this installer runs.
 */
#include "game/app/installers/CloudContextInstaller.h"

#include "game/app/reconnect/CloudReconnectCommand.h"
#include "game/app/signals/CloudSignal.h"
#include "game/cloud/ISocialStorage.h"
#include "game/cloud/ITitleCloudStorage.h"
#include "game/cloud/ITitleStatisticsStorage.h"
#include "game/cloud/IUserCloudStorage.h"
#include "game/cloud/PlayFabPlayerTitleCloudStorage.h"
#include "game/cloud/PlayFabPlayerUserCloudStorage.h"
#include "game/cloud/PlayfabSocialStorage.h"
#include "game/cloud/PlayfabTitleStatisticsStorage.h"
#include "game/player/commands/GetPlayerInventoryCommand.h"
#include "game/player/commands/MakeCoinsPaymentsCommand.h"
#include "game/player/commands/MakeGoldPaymentsCommand.h"
#include "game/player/commands/NeedMoreCoinsCommand.h"
#include "game/player/commands/NeedMoreGoldCommand.h"
#include "game/player/commands/PlayerMarkAsHackerCommand.h"
#include "game/player/commands/SendPlayerGamestateCommand.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Context::Bindings {

using namespace CoreEngine::Scripts::Signals;

void CloudContextInstaller::InstallBindings(Platform::DiContainer& container) {
    using namespace Modules::Cloud;
    // Users resolve the interface, so another backend can be put in by changing these bindings
    // alone. AsSingle makes the users of an interface share one storage object.
    container.Bind<IUserCloudStorage>().To<PlayFabPlayerUserCloudStorage>().AsSingle();
    container.Bind<ITitleCloudStorage>().To<PlayFabPlayerTitleCloudStorage>().AsSingle();
    container.Bind<ITitleStatisticsStorage>().To<PlayfabTitleStatisticsStorage>().AsSingle();
    container.Bind<ISocialStorage>().To<PlayfabSocialStorage>().AsSingle();

    // CoreContextInstaller installs the bus in the root container, so it has to run before this
    // installer.
    Platform::SignalBus& bus = *container.Resolve<Platform::SignalBus>();
    bus.DeclareSignal<CloudSignal::MakeCoinsPaymentsSignal>();
    bus.DeclareSignal<CloudSignal::MakeGoldPaymentsSignal>();
    bus.DeclareSignal<CloudSignal::NeedMoreCoinsSignal>();
    bus.DeclareSignal<CloudSignal::NeedMoreGoldSignal>();
    bus.DeclareSignal<CloudSignal::SendPlayerGamestateSignal>();
    bus.DeclareSignal<CloudSignal::CloudCommunicationErrorSignal>();
    bus.DeclareSignal<CloudSignal::MarkAsHackerSignal>();
    bus.DeclareSignal<CloudSignal::GetPlayerInventorySignal>();

    bus.BindCommand<CloudSignal::SendPlayerGamestateSignal, Commands::SendPlayerGamestateCommand>();
    // Whoever meets a communication error only fires the signal; the choice of how to reconnect
    // stays in this one command.
    bus.BindCommand<CloudSignal::CloudCommunicationErrorSignal,
                    Reconnecting::CloudReconnectCommand>();
    bus.BindCommand<CloudSignal::MarkAsHackerSignal, Commands::Cloud::PlayerMarkAsHackerCommand>();
    bus.BindCommand<CloudSignal::GetPlayerInventorySignal, Commands::GetPlayerInventoryCommand>();
    bus.BindCommand<CloudSignal::MakeCoinsPaymentsSignal,
                    Commands::InGamePayments::MakeCoinsPaymentsCommand>();
    bus.BindCommand<CloudSignal::MakeGoldPaymentsSignal,
                    Commands::InGamePayments::MakeGoldPaymentsCommand>();
    // The member pointer picks the field that the command is given: a signal with an Amount of 50
    // hands it 50. The gold binding below works the same way, while the other commands here are
    // bound without a chosen field.
    bus.BindCommand<CloudSignal::NeedMoreCoinsSignal,
                    Commands::InGamePayments::NeedMoreCoinsCommand>(
        &CloudSignal::NeedMoreCoinsSignal::Amount);
    bus.BindCommand<CloudSignal::NeedMoreGoldSignal, Commands::InGamePayments::NeedMoreGoldCommand>(
        &CloudSignal::NeedMoreGoldSignal::Amount);
}

}  // namespace CoreEngine::Scripts::Context::Bindings
