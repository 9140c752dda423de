#include "game/ui/popups/MenuPopupTemplates.h"

#include "game/menu/ChangeMusicVolume.h"
#include "game/menu/ChangeSFXVolume.h"
#include "game/ui/WindowAnimationController.h"
#include "game/ui/popups/PopupTemplates.h"
#include "game/ui/popups/PopupWidgets.h"
#include "platform/core/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Views::Popups {
namespace {

using Platform::GameObject;
using W = PopupWidgets;

constexpr Platform::Color AreaColour{1.f, 1.f, 1.f, 0.05f};

// A titled frame with its close cross.
GameObject& MenuWindow(GameObject& root, Platform::Vec2 size, const char* titleIds) {
    W::Root(root, PopupTemplates::WindowSortingOrder);
    root.AddComponent<WindowAnimationController>();
    GameObject& frame = W::Frame(root, size);
    W::Localized(W::Title(frame, 96.f), titleIds);
    W::CloseCross(frame);
    return frame;
}

void Shop(GameObject& root) {
    GameObject& frame = MenuWindow(root, {1040.f, 560.f}, "IDS_SHOP_TITLE");
    GameObject& items = W::Stretch(frame, "Items", 32.f, 32.f, 100.f, 32.f);
    W::AddImage(items, Platform::Sprites::RoundedRect.Name, AreaColour).SliceScale = 0.5f;
}

void Settings(GameObject& root) {
    GameObject& frame = MenuWindow(root, {680.f, 310.f}, "IDS_SETTINGS_TITLE");
    struct Row {
        const char* Name;
        const char* LabelIds;
        float Y;
        bool Music;
    };
    const Row rows[] = {{"MusicVolume", "IDS_SETTINGS_MUSIC", -135.f, true},
                        {"SfxVolume", "IDS_SETTINGS_SFX", -225.f, false}};
    for (const Row& row : rows) {
        GameObject& label = W::Element(frame, std::string(row.Name) + "Label", {0.f, 1.f},
                                       {0.f, 0.5f}, {48.f, row.Y}, {230.f, 44.f});
        W::Localized(W::AddText(label, 26.f, Platform::TextAnchor::MiddleLeft, W::BodyColour),
                     row.LabelIds);
        Platform::Slider& slider = W::VolumeSlider(frame, row.Name, {290.f, row.Y}, 340.f, 1.f);
        if (row.Music)
            slider.GetGameObject().AddComponent<Modules::MainMenu::ChangeMusicVolume>();
        else
            slider.GetGameObject().AddComponent<Modules::MainMenu::ChangeSFXVolume>();
    }
}

void Social(GameObject& root) {
    GameObject& frame = MenuWindow(root, {760.f, 460.f}, "IDS_SOCIAL_TITLE");
    GameObject& content = W::Stretch(frame, "Content", 32.f, 32.f, 100.f, 32.f);
    W::AddImage(content, Platform::Sprites::RoundedRect.Name, AreaColour).SliceScale = 0.5f;
    GameObject& text = W::Stretch(content, "Text", 32.f, 32.f, 24.f, 24.f);
    W::Localized(W::AddText(text, 26.f, Platform::TextAnchor::MiddleCenter, W::BodyColour),
                 "IDS_SOCIAL_TEXT");
}

}  // namespace

void MenuPopupTemplates::Register(Platform::Resources& resources) {
    resources.RegisterTemplate(PopupTemplates::Shop, Shop);
    resources.RegisterTemplate(PopupTemplates::Settings, Settings);
    resources.RegisterTemplate(PopupTemplates::Social, Social);
}

}  // namespace CoreEngine::Scripts::Views::Popups
