#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace Platform

namespace CoreEngine::Scripts::Views::MainMenu {

/// On a skill node: shows the skill it stands for once the tree view has placed it. It needs
/// nothing injected, so the node can be made from its template as it is.
class SkillNodeController final : public Platform::Component {
public:
    /// Radius of the node's disc, in the tree view's units; links stop at its edge.
    static constexpr float Radius = 34.f;

    // Set where the template is built.
    Platform::Ref<Platform::Image> Icon;
    /// The title's first letter, shown in the disc when the icon cannot be drawn.
    Platform::Ref<Platform::Text> Initial;
    Platform::Ref<Platform::Text> Title;
    /// A bar from the disc's edge towards the parent's; hidden on the root.
    Platform::Ref<Platform::GameObject> Link;
    /// The ring round the disc, greyed while the skill is locked.
    Platform::Ref<Platform::Image> Ring;
    /// Pressed to read about the skill.
    Platform::Ref<Platform::Button> Press;

    /// Colours of the ring, unlocked and locked.
    static constexpr Platform::Color RingColour{0.3f, 0.6f, 1.f, 1.f};
    static constexpr Platform::Color LockedRingColour{0.4f, 0.42f, 0.48f, 1.f};

    /// Shows the icon sprite (empty: none) and the title; `towardsParent` is the parent's
    /// position less this node's, none for the root.
    void Show(const std::string& icon, const std::string& title,
              std::optional<Platform::Vec2> towardsParent);
    /// A locked skill (the player is below its unlock level) shows a grey ring and dim parts.
    void SetLocked(bool locked);
    bool IsLocked() const { return _locked; }
    /// What a press of the node does (replaces the one before).
    void SetOnPress(std::function<void()> action);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    bool CanDraw(const std::string& icon) const;

    bool _locked = false;
    Platform::Subscription _onPress;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
