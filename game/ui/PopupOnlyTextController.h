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

/// At the root of a text popup: a title, a body and an optional OK button. The popup never
/// closes itself; a caller that wants OK to close it passes WindowManager::HideTop.
class PopupOnlyTextController final : public Platform::Component {
public:
    // Set where the template is built.
    Platform::Ref<Platform::Text> Title;
    Platform::Ref<Platform::Text> Text;
    Platform::Ref<Platform::Button> Ok;  ///< empty in a template without one

    /// Shows the texts and adds `onClick` (when given) to Ok's listeners, after the template's
    /// own; with no Ok it adds nothing.
    void Init(const std::string& title, const std::string& text,
              std::function<void()> onClick = {});

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::vector<Platform::Subscription> _listeners;
};

}  // namespace CoreEngine::Scripts::Views::Popups
