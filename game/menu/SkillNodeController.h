#pragma once

#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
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

    /// Shows the icon sprite (empty: none) and the title; `towardsParent` is the parent's
    /// position less this node's, none for the root.
    void Show(const std::string& icon, const std::string& title,
              std::optional<Platform::Vec2> towardsParent);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    bool CanDraw(const std::string& icon) const;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
