/*
 * Writes the texts and hooks each answer's action to its own button; a missing label, button or
 * action is skipped, and a second Init adds to the listeners of the first.
 */
#include "game/ui/PopupYesNoController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Views::Popups {

void PopupYesNoController::Init(const std::string& title, const std::string& text,
                                std::function<void()> onYesClick, std::function<void()> onNoClick) {
    if (Title)
        Title->Value = title;
    if (Text)
        Text->Value = text;
    if (onYesClick && Yes)
        _listeners.push_back(Yes->OnClick.Add(std::move(onYesClick)));
    if (onNoClick && No)
        _listeners.push_back(No->OnClick.Add(std::move(onNoClick)));
}

}  // namespace CoreEngine::Scripts::Views::Popups
