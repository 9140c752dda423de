/*
 * Fills a text popup's labels and hooks the caller's action to its button, keeping each
 * subscription in _listeners, so repeated calls add up.
 */
#include "game/ui/PopupOnlyTextController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Views::Popups {

void PopupOnlyTextController::Init(const std::string& title, const std::string& text,
                                   std::function<void()> onClick) {
    if (Title)
        Title->Value = title;
    if (Text)
        Text->Value = text;
    if (onClick && Ok)
        _listeners.push_back(Ok->OnClick.Add(std::move(onClick)));
}

}  // namespace CoreEngine::Scripts::Views::Popups
