/*
 * Downloads one title data entry, parses it into a DataHolder and binds that in the root
 * container. An answer without the entry, a parse error and a failed request all end in the same
 * popup, whose button repeats the download. The action is done only after the binding is in place.
 */
#include "game/app/loading/actions/ParseConfigs.h"

#include "base/Log.h"
#include "game/cloud/CloudKeys.h"
#include "game/cloud/ITitleCloudStorage.h"
#include "game/player/configs/DataHolder.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "game/util/SerializeHelper.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::InitApplication {

void ParseConfigs::Inject(Platform::DiContainer& container) {
    // The root is kept because the DataHolder is bound there, not in the container that injects
    // this action.
    _root = &container.Root();
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
    _titleCloudStorage = container.Resolve<Modules::Cloud::ITitleCloudStorage>();
}

Platform::Routine ParseConfigs::Action() {
    DownloadConfigs();
    // The routine may end before the answer arrives; the queue goes on only when OnSuccessed calls
    // SetDone.
    co_await Platform::EndOfFrame{};
}

void ParseConfigs::DownloadConfigs() {
    _titleCloudStorage->GetTitleData(
        {Modules::Cloud::CloudKeys::DataholderKey()},
        _life.Guard(
            [this](const std::map<std::string, std::string>& configs) { OnSuccessed(configs); }),
        _life.Guard([this] { ShowErrorPopup(); }));
}

void ParseConfigs::OnSuccessed(const std::map<std::string, std::string>& configs) {
    auto entry = configs.find(Modules::Cloud::CloudKeys::DataholderKey());
    // A request can succeed and still lack the key, which is handled as a failure.
    if (entry == configs.end()) {
        Platform::Log::Error("ParseConfigs: ContainsKey(dataholder)");
        ShowErrorPopup();
        return;
    }
    auto parsed = Utils::SerializeHelper::Parse<Configs::DataHolder>(entry->second);
    if (!parsed) {
        Platform::Log::Error("ParseConfigs: parse error: " + parsed.ErrorText());
        ShowErrorPopup();
        return;
    }
    // Unbinding waits until the parse has succeeded, so a bad document leaves the earlier binding
    // untouched. Objects that already hold the earlier DataHolder keep it until they resolve
    // again.
    _root->Unbind<Configs::DataHolder>();
    _root->Bind<Configs::DataHolder>().FromInstance(parsed.Value());
    SetDone();
}

void ParseConfigs::ShowErrorPopup() {
    _windowManager->Show(_popupFactory->GetOnlyText("Error", "Can't parse configs !",
                                                    _life.Guard([this] { TryAgain(); })),
                         false);
}

void ParseConfigs::TryAgain() {
    _windowManager->HideTop();
    DownloadConfigs();
}

}  // namespace CoreEngine::Scripts::InitApplication
