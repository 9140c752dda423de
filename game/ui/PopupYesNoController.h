#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Button;
class Text;
}  // namespace Platform

namespace CoreEngine::Scripts::Views::Popups {

/// At the root of the yes/no popup: a title, a body and the Yes and No buttons. It never
/// closes itself.
class PopupYesNoController final : public Platform::Component {
public:
    // Set where the template is built.
    Platform::Ref<Platform::Text> Title;
    Platform::Ref<Platform::Text> Text;
    Platform::Ref<Platform::Button> Yes;
    Platform::Ref<Platform::Button> No;

    /// Shows the texts and adds each given action to its button's listeners.
    void Init(const std::string& title, const std::string& text,
              std::function<void()> onYesClick = {}, std::function<void()> onNoClick = {});

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::vector<Platform::Subscription> _listeners;
};

}  // namespace CoreEngine::Scripts::Views::Popups
