/*
 * Builds the settings and social windows in code and registers both builders as templates. Each
 * starts with MenuWindow, which prepares the root and returns the titled frame, then places its
 * widgets in that frame by fixed offsets. The builders make the layout and pass references to the
 * controllers they add, which supply the live values. Offsets are measured from the anchor, the
 * first pair given to Element, to the pivot, the second; y grows upwards, so rows below a top
 * anchor have negative y.
 */
#include "game/ui/popups/MenuPopupTemplates.h"

#include "game/menu/ChangeMusicVolume.h"
#include "game/menu/ChangeSFXVolume.h"
#include "game/menu/SocialPopupController.h"
#include "game/menu/TouchControlsSetting.h"
#include "game/ui/WindowAnimationController.h"
#include "game/ui/popups/PopupTemplates.h"
#include "game/ui/popups/PopupWidgets.h"
#include "platform/core/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace CoreEngine::Scripts::Views::Popups {
namespace {

using Platform::GameObject;
using W = PopupWidgets;

// Five per cent white: a faint panel tint shared by the social header and the rows of the list.
constexpr Platform::Color AreaColour{1.f, 1.f, 1.f, 0.05f};

// A titled frame with its close cross.
GameObject& MenuWindow(GameObject& root, Platform::Vec2 size, const char* titleIds) {
    // Everything common to the menu windows is set up here, so a change to the root, the fade-in,
    // the title or the cross reaches both of them.
    W::Root(root, PopupTemplates::WindowSortingOrder);
    root.AddComponent<WindowAnimationController>();
    GameObject& frame = W::Frame(root, size);
    W::Localized(W::Title(frame, 96.f), titleIds);
    W::CloseCross(frame);
    return frame;
}

// One choice of a group: a round box that shows a dot while chosen, and its caption.
Platform::Toggle& Choice(GameObject& parent, const char* name, const char* captionIds, float x,
                         float width, Platform::ToggleGroup& group) {
    // The pivot is the left middle, so `x` is the left edge of the choice within its parent.
    GameObject& object =
        W::Element(parent, name, {0.f, 0.5f}, {0.f, 0.5f}, {x, 0.f}, {width, 40.f});
    W::AddImage(object, {}, Platform::Color::Clear(), true);  // the caption takes the press too
    GameObject& box = W::Element(object, "Box", {0.f, 0.5f}, {0.f, 0.5f}, {}, {34.f, 34.f});
    Platform::Image& boxImage = W::AddImage(box, Platform::Sprites::Circle.Name, W::BodyColour);
    GameObject& mark = W::Element(box, "Checkmark", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {18.f, 18.f});
    W::AddImage(mark, Platform::Sprites::Circle.Name, W::AccentColour);
    // The caption starts at 46, which is the 34 wide box plus a gap of 12, and takes the rest: 104
    // of a width of 150.
    GameObject& caption =
        W::Element(object, "Caption", {0.f, 0.5f}, {0.f, 0.5f}, {46.f, 0.f}, {width - 46.f, 40.f});
    W::Localized(W::AddText(caption, 24.f, Platform::TextAnchor::MiddleLeft, W::BodyColour),
                 captionIds);
    auto& toggle = object.AddComponent<Platform::Toggle>();
    toggle.TargetGraphic = &boxImage;
    toggle.Checkmark = mark;
    // Switched off before it joins the group and without notifying, so building the popup does not
    // look like a choice made by the player.
    toggle.SetIsOnWithoutNotify(false);
    toggle.SetGroup(&group);
    return toggle;
}

// The volume rows share one loop; the touch controls follow as a pair of exclusive choices.
void Settings(GameObject& root) {
    GameObject& frame = MenuWindow(root, {680.f, 400.f}, "IDS_SETTINGS_TITLE");
    struct Row {
        const char* Name;
        const char* LabelIds;
        float Y;
        bool Music;
    };
    // Y is the centre line of a row below the frame's top edge; the two rows are 90 apart.
    const Row rows[] = {{"MusicVolume", "IDS_SETTINGS_MUSIC", -135.f, true},
                        {"SfxVolume", "IDS_SETTINGS_SFX", -225.f, false}};
    for (const Row& row : rows) {
        GameObject& label = W::Element(frame, std::string(row.Name) + "Label", {0.f, 1.f},
                                       {0.f, 0.5f}, {48.f, row.Y}, {230.f, 44.f});
        W::Localized(W::AddText(label, 26.f, Platform::TextAnchor::MiddleLeft, W::BodyColour),
                     row.LabelIds);
        // The columns run from 48 to 278 for the label, 290 to 540 for the slider and 560 to 640
        // for the percentage, inside a frame 680 wide.
        Platform::Slider& slider = W::VolumeSlider(frame, row.Name, {290.f, row.Y}, 250.f, 1.f);
        GameObject& percent = W::Element(frame, std::string(row.Name) + "Percent", {0.f, 1.f},
                                         {0.f, 0.5f}, {560.f, row.Y}, {80.f, 44.f});
        Platform::Text& value =
            W::AddText(percent, 26.f, Platform::TextAnchor::MiddleRight, W::TitleColour);
        value.Bold = true;
        // The base pointer lets both kinds of controller receive their label in one place below.
        // It is set on either branch before it is used.
        Modules::MainMenu::CategoryVolumeController* volume = nullptr;
        if (row.Music)
            volume = &slider.GetGameObject().AddComponent<Modules::MainMenu::ChangeMusicVolume>();
        else
            volume = &slider.GetGameObject().AddComponent<Modules::MainMenu::ChangeSFXVolume>();
        // The controller sits on the slider's object, so the label in its separate column has to
        // be handed to it.
        volume->ValueLabel = value;
    }
    // Far enough below the sliders that right from "Buttons" is "Joysticks", not a slider.
    constexpr float TouchY = -335.f;
    GameObject& touchLabel = W::Element(frame, "TouchControlsLabel", {0.f, 1.f}, {0.f, 0.5f},
                                        {48.f, TouchY}, {230.f, 44.f});
    W::Localized(W::AddText(touchLabel, 26.f, Platform::TextAnchor::MiddleLeft, W::BodyColour),
                 "IDS_SETTINGS_TOUCH");
    // The holder's 330 width is filled by the choices: 0 to 150, a gap of 10, then 160 to 330.
    // Widening one means moving the other.
    GameObject& touch =
        W::Element(frame, "TouchControls", {0.f, 1.f}, {0.f, 0.5f}, {290.f, TouchY}, {330.f, 40.f});
    // The group has to exist before the choices, because Choice puts each toggle into it.
    auto& group = touch.AddComponent<Platform::ToggleGroup>();
    auto& setting = touch.AddComponent<Modules::MainMenu::TouchControlsSetting>();
    // Both toggles start off; the setting component gets references to them here.
    setting.Buttons = Choice(touch, "Buttons", "IDS_SETTINGS_TOUCH_BUTTONS", 0.f, 150.f, group);
    setting.Joysticks =
        Choice(touch, "Joysticks", "IDS_SETTINGS_TOUCH_JOYSTICKS", 160.f, 170.f, group);
}

// Nickname and level over the ten best racers; SocialPopupController fills them.
void Social(GameObject& root) {
    using Platform::TextAnchor;
    using Controller = MainMenu::SocialPopupController;
    // The frame's height follows from these: with ten rows it is 200 + 10 * 36 + 28 = 588, so a
    // change to RowCount resizes the window by itself.
    constexpr float Width = 760.f, Side = 32.f, RowHeight = 36.f;
    constexpr float ListTop = 200.f, ListBottom = 28.f;
    GameObject& frame = MenuWindow(
        root, {Width, ListTop + Controller::RowCount * RowHeight + ListBottom}, "IDS_SOCIAL_TITLE");
    // Added before the widgets so that each can be stored in its field as soon as it is made.
    auto& popup = root.AddComponent<Controller>();

    GameObject& header = W::Element(frame, "Header", {0.5f, 1.f}, {0.5f, 1.f}, {0.f, -92.f},
                                    {Width - 2.f * Side, 68.f});
    W::AddImage(header, Platform::Sprites::RoundedRect.Name, AreaColour).SliceScale = 0.5f;
    GameObject& avatar =
        W::Element(header, "Avatar", {0.f, 0.5f}, {0.f, 0.5f}, {14.f, 0.f}, {44.f, 44.f});
    W::AddImage(avatar, Platform::Sprites::Circle.Name, W::AccentColour);
    GameObject& car = W::Element(avatar, "Car", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {17.f, 32.f});
    W::AddImage(car, Platform::Sprites::Car.Name, W::TitleColour);
    GameObject& nick =
        W::Element(header, "Nickname", {0.f, 0.5f}, {0.f, 0.5f}, {72.f, 0.f}, {420.f, 44.f});
    popup.Nickname = &W::AddText(nick, 28.f, TextAnchor::MiddleLeft, W::TitleColour);
    popup.Nickname->Bold = true;
    // Shown literally and on one line, so markup typed into a nickname does not format the header
    // and a long one does not spill into a second line.
    popup.Nickname->RichText = false;
    popup.Nickname->Wrap = false;
    GameObject& badge =
        W::Element(header, "LevelBadge", {1.f, 0.5f}, {1.f, 0.5f}, {-14.f, 0.f}, {150.f, 42.f});
    W::AddImage(badge, Platform::Sprites::RoundedRect.Name, W::CoinColour).SliceScale = 0.5f;
    popup.LevelBadge = &badge;
    popup.Level =
        &W::AddText(W::Stretch(badge, "Level"), 24.f, TextAnchor::MiddleCenter, W::FrameColour);
    popup.Level->Bold = true;

    // Column captions over the list.
    const float captionsY = -(ListTop - 30.f);
    struct Caption {
        const char* Name;
        const char* Ids;
        float X;
        float Width;
        TextAnchor Alignment;
    };
    // These positions repeat those of the row cells, shifted by Side. Rank spans 32 to 88, centred
    // at 60 like the medal at 32 + 28; Driver starts at 104, as names do at 32 + 72; Wins ends at
    // 548 + 164 = 712, as values do at 760 - 32 - 16. Move a cell and its caption together.
    const Caption captions[] = {
        {"RankCaption", "IDS_SOCIAL_RANK", Side, 56.f, TextAnchor::MiddleCenter},
        {"DriverCaption", "IDS_SOCIAL_DRIVER_COLUMN", Side + 72.f, 400.f, TextAnchor::MiddleLeft},
        {"WinsCaption", "IDS_SOCIAL_WINS", Width - Side - 180.f, 164.f, TextAnchor::MiddleRight},
    };
    for (const Caption& c : captions) {
        GameObject& caption =
            W::Element(frame, c.Name, {0.f, 1.f}, {0.f, 0.5f}, {c.X, captionsY}, {c.Width, 26.f});
        W::Localized(W::AddText(caption, 18.f, c.Alignment, W::BodyColour.WithAlpha(0.7f)), c.Ids);
    }

    // The insets are left, right, top and bottom, so the list's inner width is 760 - 2 * 32 = 696,
    // the same as the width given to each row.
    GameObject& list = W::Stretch(frame, "Content", Side, Side, ListTop, ListBottom);
    for (int i = 0; i < Controller::RowCount; ++i) {
        Controller::Row row;
        // Rows are 36 apart but 33 high, which leaves a gap of 3. For i = 2 this makes "Row3" at
        // -72.
        GameObject& line = W::Element(list, "Row" + std::to_string(i + 1), {0.f, 1.f}, {0.f, 1.f},
                                      {0.f, -RowHeight * static_cast<float>(i)},
                                      {Width - 2.f * Side, RowHeight - 3.f});
        row.Root = &line;
        row.Background = &W::AddImage(line, Platform::Sprites::RoundedRect.Name, AreaColour);
        row.Background->SliceScale = 0.35f;
        GameObject& medal =
            W::Element(line, "Medal", {0.f, 0.5f}, {0.5f, 0.5f}, {28.f, 0.f}, {28.f, 28.f});
        row.Medal = &W::AddImage(medal, Platform::Sprites::Circle.Name, W::CoinColour);
        // Centred on the same point as the medal, so the number stands on the disc.
        GameObject& position =
            W::Element(line, "Position", {0.f, 0.5f}, {0.5f, 0.5f}, {28.f, 0.f}, {56.f, 30.f});
        row.Position = &W::AddText(position, 19.f, TextAnchor::MiddleCenter, W::BodyColour);
        row.Position->Bold = true;
        GameObject& name =
            W::Element(line, "Name", {0.f, 0.5f}, {0.f, 0.5f}, {72.f, 0.f}, {430.f, 30.f});
        row.Name = &W::AddText(name, 22.f, TextAnchor::MiddleLeft, W::TitleColour);
        row.Name->RichText = false;  // names come from other players
        row.Name->Wrap = false;
        GameObject& value =
            W::Element(line, "Value", {1.f, 0.5f}, {1.f, 0.5f}, {-16.f, 0.f}, {164.f, 30.f});
        row.Value = &W::AddText(value, 22.f, TextAnchor::MiddleRight, W::CoinColour);
        row.Value->Bold = true;
        // Hidden until there is an entry to show, so the popup does not open with blank rows.
        line.SetActive(false);
        // This has to stay after the assignments: the list takes a copy of `row`, and fields set
        // later would not reach it.
        popup.Rows.push_back(row);
    }
    // Laid over the same area as the rows, so a message appears in the middle of the list.
    GameObject& status = W::Stretch(list, "Status", 24.f, 24.f, 60.f, 60.f);
    popup.Status = &W::AddText(status, 24.f, TextAnchor::MiddleCenter, W::BodyColour);
    // Placed 70 above the status text's centre so that the two do not overlap, and inactive at
    // first like the rows.
    popup.Spinner = &W::Spinner(list, {0.f, 70.f}, 26.f);
    popup.Spinner->SetActive(false);
}

}  // namespace

// Hands over the builder functions, not finished windows; each fills the root object it is passed.
void MenuPopupTemplates::Register(Platform::Resources& resources) {
    resources.RegisterTemplate(PopupTemplates::Settings, Settings);
    resources.RegisterTemplate(PopupTemplates::Social, Social);
}

}  // namespace CoreEngine::Scripts::Views::Popups
