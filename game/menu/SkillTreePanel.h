#pragma once

namespace Platform {
class GameObject;
}

namespace CoreEngine::Scripts::Views::MainMenu {

/// The skill-tree panel of the main menu: a title, one tab per kind (A on at start) and the
/// tree view of the kind chosen, scaled to fit.
class SkillTreePanel {
public:
    /// Fills an empty panel object (a RectTransform, about 380x450 canvas units, its
    /// background already on it). Call it while the panel's scene or template is being built,
    /// so the panel's components are injected from the scene's container before they run.
    static void Build(Platform::GameObject& panel);
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
