#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Button;
}
namespace CoreEngine::Scripts::Configs {
class DataHolder;
}

namespace CoreEngine::Scripts::AdminPanel {

class AdminUploadConfig;

/// The admin button: hands the configuration document in use, as the clients read it, to the
/// uploader under this version's title-data key.
class AdminDataHolder final : public Platform::Component {
public:
    Platform::Ref<AdminPanel::AdminUploadConfig> AdminUploadConfig;
    /// Injected when the configuration has been downloaded; a click without it does nothing.
    std::shared_ptr<Configs::DataHolder> DataHolder;

    void Inject(Platform::DiContainer& container) override;
    void Construct() override;
    void OnDestroy() override;

    void OnClick();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::Ref<Platform::Button> _view;
    Platform::Subscription _onClick;
};

}  // namespace CoreEngine::Scripts::AdminPanel
