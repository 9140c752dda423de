/*
 * Fills one node of the skill tree. Show puts in the icon or, when it cannot be drawn, the title's
 * first letter, and stretches the link bar to the parent's disc. SetLocked changes only colours
 * and alpha, which Show leaves alone, so the two can be called in either order. Parts are checked
 * before use, so a node may lack some.
 */
#include "game/menu/SkillNodeController.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Views::MainMenu {

namespace {

// The first UTF-8 character, whole.
std::string FirstLetter(const std::string& text) {
    std::size_t end = text.empty() ? 0 : 1;
    // Continuation bytes in UTF-8 have the form 10xxxxxx and are stepped over: for the bytes C3 89
    // 61, end goes from 1 to 2 and the two-byte letter stays whole.
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return text.substr(0, end);
}

}  // namespace

void SkillNodeController::Show(const std::string& icon, const std::string& title,
                               std::optional<Platform::Vec2> towardsParent) {
    const bool drawn = CanDraw(icon);
    if (Platform::Image* image = Icon.Get()) {
        image->Sprite = Platform::Sprite{icon};
        image->GetGameObject().SetActive(drawn);
    }
    if (Platform::Text* initial = Initial.Get()) {
        initial->Value = FirstLetter(title);
        initial->GetGameObject().SetActive(!drawn);
    }
    if (Platform::Text* text = Title.Get())
        text->Value = title;

    Platform::GameObject* link = Link.Get();
    if (!link)
        return;
    const float length = towardsParent ? towardsParent->Length() : 0.f;
    // A root has length 0 and leaves here too, which keeps the division below away from zero. With
    // Radius 34, centres 68 or less apart leave no gap to bridge.
    if (length <= 2.f * Radius) {
        link->SetActive(false);
        return;
    }
    // From this disc's edge to the parent's, so neither disc is drawn over.
    const Platform::Vec2 direction = *towardsParent * (1.f / length);
    auto& rect = static_cast<Platform::RectTransform&>(link->GetTransform());
    rect.SetAnchoredPosition(direction * Radius);
    // A parent 100 to the right gives a bar 100 - 68 = 32 long that starts 34 from the centre; the
    // thickness stays as the template set it.
    rect.SetSize({length - 2.f * Radius, rect.Size().y});
    rect.SetLocalRotation(std::atan2(direction.y, direction.x) * 180.f / 3.14159265f);
    link->SetActive(true);
}

void SkillNodeController::SetLocked(bool locked) {
    _locked = locked;
    if (Platform::Image* ring = Ring.Get())
        ring->Color = locked ? LockedRingColour : RingColour;
    // The disc's contents and the title fade; the ring alone stays readable as a shape.
    const float alpha = locked ? 0.45f : 1.f;
    for (Platform::Text* text : {Title.Get(), Initial.Get()})
        if (text)
            text->Color.a = alpha;
    if (Platform::Image* icon = Icon.Get())
        icon->Color.a = alpha;
}

void SkillNodeController::SetOnPress(std::function<void()> action) {
    // Dropped before the button is looked up, so the earlier action goes even if there is no
    // button.
    _onPress.Reset();
    if (Platform::Button* button = Press.Get())
        _onPress = button->OnClick.Add(std::move(action));
}

bool SkillNodeController::CanDraw(const std::string& icon) const {
    if (icon.empty())
        return false;
    // Without a renderer (a test) nothing is drawn; the sprite is still set for whoever looks.
    Platform::RenderSystem* render = Platform::RenderSystem::Of(GetEngine());
    return render && render->Renderer().Describe(Platform::Sprite{icon}).Found;
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
