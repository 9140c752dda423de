#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class Text;
}

namespace CoreEngine::Scripts::GameplayChat {

/// One message of the match's feed: a title and a text in colours of their own, in one
/// rich-text label (the first Text on its object or under it).
class GameplayChatMessageController final : public Platform::Component {
public:
    /// "RRGGBBAA", two upper-case hexadecimal digits a channel.
    static std::string ColourCode(Platform::Color colour);

    void Construct() override;
    /// The label becomes <color=#title colour>title</color><color=#text colour>text</color>;
    /// the title and text are escaped, so that whatever they hold shows as written.
    void SetText(const std::string& title, const std::string& text, Platform::Color titleColor,
                 Platform::Color textColor);

    const Platform::Text* Label() const { return _text.Get(); }

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::Ref<Platform::Text> _text;
};

}  // namespace CoreEngine::Scripts::GameplayChat
