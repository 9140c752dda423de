/*
 * Writes a title and a text into one label as two coloured rich-text runs: Construct finds the
 * label, and SetText, which does nothing without one, wraps both strings in tags coloured by
 * ColourCode.
 */
#include "game/gameplay/hud/GameplayChatMessageController.h"

#include <cmath>
#include <cstdio>

#include "platform/core/GameObject.h"
#include "platform/render/TextMarkup.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::GameplayChat {

std::string GameplayChatMessageController::ColourCode(Platform::Color colour) {
    auto byte = [](float channel) {
        // The clamp keeps a channel within 0 to 255 and so within two digits: 0.5 gives 127.5,
        // which rounds to 128 and is written 80.
        return static_cast<unsigned>(std::lround(Platform::Clamp01(channel) * 255.f));
    };
    // Eight digits and the terminating zero.
    char code[9];
    std::snprintf(code, sizeof code, "%02X%02X%02X%02X", byte(colour.r), byte(colour.g),
                  byte(colour.b), byte(colour.a));
    return code;
}

void GameplayChatMessageController::Construct() {
    _text = GetGameObject().GetComponentInChildren<Platform::Text>(true);
}

void GameplayChatMessageController::SetText(const std::string& title, const std::string& text,
                                            Platform::Color titleColor, Platform::Color textColor) {
    Platform::Text* label = _text.Get();
    if (!label)
        return;
    // A nickname is another player's text: it must not open or close tags of its own.
    label->Value = "<color=#" + ColourCode(titleColor) + ">" + Platform::TextMarkup::Escape(title) +
                   "</color><color=#" + ColourCode(textColor) + ">" +
                   Platform::TextMarkup::Escape(text) + "</color>";
}

}  // namespace CoreEngine::Scripts::GameplayChat
