/*
 * Assembles the node that SkillNodeController later fills in. BuildNode makes the parts under the
 * given root, stores references to them in the controller, and leaves the texts empty and the link
 * and icon hidden until Show is called. Node returns this builder directly, while Register files
 * the same function under the SkillNode path, so both ways produce the same node.
 */
#include "game/menu/SkillTreeTemplates.h"

#include "game/menu/SkillNodeController.h"
#include "platform/core/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

namespace CoreEngine::Scripts::Views::MainMenu {
namespace {

namespace Ui = Platform::UiBuilder;
using Platform::GameObject;
using Platform::Vec2;

constexpr Platform::Color LinkColour{0.42f, 0.5f, 0.68f, 1.f};
constexpr Platform::Color DiscColour{0.16f, 0.19f, 0.28f, 1.f};
constexpr Platform::Color IconColour{0.93f, 0.95f, 1.f, 1.f};
constexpr Platform::Color TitleColour{0.88f, 0.91f, 0.97f, 1.f};

constexpr Vec2 Centre{0.5f, 0.5f};

GameObject& Centred(GameObject& parent, const char* name, Vec2 position, Vec2 size,
                    Vec2 pivot = Centre) {
    return Ui::Element(parent, name, position, size, Centre, pivot);
}

void BuildNode(GameObject& root) {
    constexpr float R = SkillNodeController::Radius;
    auto& rect = root.ReplaceTransform<Platform::RectTransform>();
    rect.Place(Centre, Centre, Centre, {}, {2.f * R, 2.f * R});
    auto& node = root.AddComponent<SkillNodeController>();

    // Has no length yet, as Show works it out from the parent's position. The pivot at the left
    // end keeps that end in place while Show lengthens and turns the bar.
    GameObject& link = Centred(root, "Link", {}, {0.f, 8.f}, {0.f, 0.5f});
    Ui::AddImage(link, Platform::Sprites::Square, LinkColour, false);
    link.SetActive(false);
    node.Link = link;

    Platform::Image& ring =
        Ui::AddImage(root, Platform::Sprites::Circle, SkillNodeController::RingColour, true);
    node.Ring = &ring;
    auto& press = root.AddComponent<Platform::Button>();
    press.TargetGraphic = &ring;
    node.Press = &press;
    // 68 - 8 = 60 across on a root of 68, so a rim 4 wide of the ring's circle stays visible
    // around it.
    GameObject& disc = Centred(root, "Disc", {}, {2.f * R - 8.f, 2.f * R - 8.f});
    Ui::AddImage(disc, Platform::Sprites::Circle, DiscColour, false);

    GameObject& icon = Centred(root, "Icon", {}, {R * 1.45f, R * 1.45f});
    // Made without a sprite: Show sets one and then decides whether the icon or the initial is
    // active.
    node.Icon = &Ui::AddImage(icon, {}, IconColour, false);
    icon.SetActive(false);

    GameObject& initial = Centred(root, "Initial", {0.f, 2.f}, {2.f * R, 2.f * R});
    Platform::Text& letter =
        Ui::AddText(initial, "", 36.f, Platform::TextAnchor::MiddleCenter, IconColour);
    letter.Bold = true;
    node.Initial = &letter;

    // Narrower than a column so neighbours' titles keep apart; a long title takes two lines.
    GameObject& title = Centred(root, "Title", {0.f, -R - 3.f}, {176.f, 70.f}, {0.5f, 1.f});
    // The title's pivot is at its top centre, 34 + 3 = 37 below the node's centre, so it hangs
    // just under the disc. Aligning to the top keeps a one-line title there instead of in the
    // middle of the 70 high box.
    Platform::Text& text =
        Ui::AddText(title, "", 26.f, Platform::TextAnchor::UpperCenter, TitleColour);
    text.Bold = true;
    node.Title = &text;
}

}  // namespace

Platform::TemplateBuilder SkillTreeTemplates::Node() {
    return BuildNode;
}

void SkillTreeTemplates::Register(Platform::Resources& resources) {
    resources.RegisterTemplate(SkillNode, BuildNode);
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
