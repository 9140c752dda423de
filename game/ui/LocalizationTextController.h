#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"

namespace CoreEngine::Scripts::Modules::Vocabulary {
class Vocabulary;
}

namespace CoreEngine::Scripts::HelperControllers {

/// On a text label: once injected, the label shows the vocabulary text of IDS.
class LocalizationTextController final : public Platform::Component {
public:
    std::string IDS;  ///< set in the scene or template

    void Inject(Platform::DiContainer& container) override;  // _vocabulary
    void Construct() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Modules::Vocabulary::Vocabulary> _vocabulary;
};

}  // namespace CoreEngine::Scripts::HelperControllers
