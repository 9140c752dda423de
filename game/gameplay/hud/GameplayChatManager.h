#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace CoreEngine::Scripts::GameplayChat {

/// The match's message feed: each message is a child of this panel, newest first, and goes
/// 5 seconds (real time) after it came. The panel keeps no list: its messages are its children.
class GameplayChatManager final : public Platform::Component {
public:
    /// Seconds of real time a message stays.
    static constexpr float MessageLifetime = 5.f;
    /// The title's colour (FF0000FF) and the text's (00FF00FF).
    static constexpr Platform::Color TitleColour{1.f, 0.f, 0.f, 1.f};
    static constexpr Platform::Color TextColour{0.f, 1.f, 0.f, 1.f};

    /// The message template: a UI element carrying GameplayChatMessageController.
    Platform::TemplateBuilder Message = &DefaultMessage;

    /// A 34-unit strip on a dark ground with the label centred in 22-unit bold text.
    static void DefaultMessage(Platform::GameObject& root);

    void Inject(Platform::DiContainer& container) override;  // the container, for messages
    /// Shows one message: title in TitleColour, then text in TextColour, in one label.
    void ShowMessage(const std::string& title, const std::string& text);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    // The container that made this panel; it outlives the panel's scene objects.
    Platform::DiContainer* _container = nullptr;
};

}  // namespace CoreEngine::Scripts::GameplayChat
