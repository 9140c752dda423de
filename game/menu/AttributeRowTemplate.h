#pragma once

namespace Platform {
class GameObject;
}

namespace CoreEngine::Scripts::Views::MainMenu {

/// The object template of one upgrade row (AttributeViewController at its root), 360x84
/// canvas units, anchored at its parent's top-left.
class AttributeRowTemplate {
public:
    static constexpr float Width = 360.f;
    static constexpr float Height = 84.f;
    static constexpr int PipCount = 10;

    static void Build(Platform::GameObject& root);
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
