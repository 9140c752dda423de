#pragma once

namespace Platform {
class Scene;
}

namespace CoreEngine::Scripts::Views::MainMenu {

/// The content of the scene "MainScene", laid out for the 1280x720 canvas: the player bar and
/// the balances along the top, the upgrade rows on the left, the skin carousel in the centre,
/// the panel "SkillTrees" reserved on the right (380x450, its top-left at (880, -110) from the
/// canvas's top-left, left empty here), and Shop, Friends, Play and Settings along the bottom.
/// Without a player (the scene opened directly, before any login) the parts that show the
/// player's data give way to a note.
class MainMenuScene {
public:
    static constexpr float SkillTreesX = 880.f;
    static constexpr float SkillTreesY = -110.f;
    static constexpr float SkillTreesWidth = 380.f;
    static constexpr float SkillTreesHeight = 450.f;

    /// Fills the scene; its container must exist.
    static void Fill(Platform::Scene& scene);
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
