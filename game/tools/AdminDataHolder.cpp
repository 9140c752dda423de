/*
 * Sends the loaded configuration, turned into text, to the uploader when the button on the same
 * object is clicked. Construct looks the button up and subscribes. The configuration and the
 * uploader are checked only at the click, so either may be set after construction.
 */
#include "game/tools/AdminDataHolder.h"

#include "base/Log.h"
#include "game/cloud/CloudKeys.h"
#include "game/player/configs/DataHolder.h"
#include "game/tools/AdminUploadConfig.h"
#include "game/util/SerializeHelper.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Button.h"

namespace CoreEngine::Scripts::AdminPanel {

void AdminDataHolder::Inject(Platform::DiContainer& container) {
    // A holder assigned beforehand is kept; otherwise the container is asked, and the field stays
    // empty if it has none.
    if (!DataHolder)
        DataHolder = container.TryResolve<Configs::DataHolder>();
}

void AdminDataHolder::Construct() {
    _view = GetComponent<Platform::Button>();
    if (_view)
        _onClick = _view->OnClick.Add([this] { OnClick(); });
}

void AdminDataHolder::OnDestroy() {
    _onClick.Reset();
}

void AdminDataHolder::OnClick() {
    if (!DataHolder) {
        Platform::Log::Error("AdminDataHolder: no configuration has been downloaded to publish");
        return;
    }
    if (!AdminUploadConfig) {
        Platform::Log::Error("AdminDataHolder: no uploader is set");
        return;
    }
    AdminUploadConfig->SendConfig(Modules::Cloud::CloudKeys::DataholderKey(),
                                  Utils::SerializeHelper::ToString(*DataHolder), {}, {});
}

}  // namespace CoreEngine::Scripts::AdminPanel
