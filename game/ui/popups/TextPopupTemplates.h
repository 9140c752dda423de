#pragma once

namespace Platform {
class Resources;
}

namespace CoreEngine::Scripts::Views::Popups {

/// The small message windows: "Popups/PopupOnlyText", "Popups/PopupYesNo", "Popups/Reconnect",
/// "Popups/NeedMoreCoins", "Popups/NeedMoreGold", "Popups/Waiting" and
/// "Popups/PurchaseSuccess".
///
/// Only the need-more and purchase-success popups close themselves (their OK closes the top
/// window): the plain text and yes/no popups do what their caller gives their buttons, the
/// reconnect and waiting popups are closed by code.
class TextPopupTemplates {
public:
    static void Register(Platform::Resources& resources);
};

}  // namespace CoreEngine::Scripts::Views::Popups
