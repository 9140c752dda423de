#pragma once

namespace Platform {
class Resources;
}

namespace CoreEngine::Scripts::Views::Popups {

/// The object templates of the window stack, by path, and their draw layers.
class PopupTemplates {
public:
    static constexpr const char* OnlyText = "Popups/PopupOnlyText";
    static constexpr const char* YesNo = "Popups/PopupYesNo";
    static constexpr const char* Reconnect = "Popups/Reconnect";
    static constexpr const char* NeedMoreCoins = "Popups/NeedMoreCoins";
    static constexpr const char* NeedMoreGold = "Popups/NeedMoreGold";
    static constexpr const char* Waiting = "Popups/Waiting";
    static constexpr const char* Shop = "Popups/PopupShop";
    static constexpr const char* Settings = "Popups/Settings";
    static constexpr const char* Social = "Popups/Social";
    static constexpr const char* PurchaseSuccess = "Popups/PurchaseSuccess";
    static constexpr const char* BackgroundWindow = "Popups/BackgroundWindow";

    /// Canvas order of the dimmed background: over every scene canvas (scenes keep theirs
    /// below it).
    static constexpr int BackgroundSortingOrder = 100;
    /// Canvas order of every window: over the background. Windows share it, so they draw in
    /// the order they were shown (the order they joined the objects that survive loads).
    static constexpr int WindowSortingOrder = 101;

    /// Registers every template above; once per Resources.
    static void Register(Platform::Resources& resources);
};

}  // namespace CoreEngine::Scripts::Views::Popups
