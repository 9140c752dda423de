/*
 * Registers the popup templates by handing one Resources to four groups in turn, so a single call
 * covers the background, the text popups, the menu windows and the shop.
 */
#include "game/ui/popups/PopupTemplates.h"

#include "game/ui/popups/BackgroundWindowTemplate.h"
#include "game/ui/popups/MenuPopupTemplates.h"
#include "game/ui/popups/ShopPopupTemplates.h"
#include "game/ui/popups/TextPopupTemplates.h"

namespace CoreEngine::Scripts::Views::Popups {

void PopupTemplates::Register(Platform::Resources& resources) {
    BackgroundWindowTemplate::Register(resources);
    TextPopupTemplates::Register(resources);
    MenuPopupTemplates::Register(resources);
    ShopPopupTemplates::Register(resources);
}

}  // namespace CoreEngine::Scripts::Views::Popups
