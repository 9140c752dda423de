#pragma once

namespace Platform {

class SceneManager;
class Scene;

/// A scene that shows the engine's pieces at work: every widget kind, the procedural sprites
/// through the main camera, coloured and aligned text, a vertical list, a canvas group, the
/// on-screen joystick and a popup over a dimming layer. Interactive in a window.
class WidgetGallery {
public:
    static constexpr const char* SceneName = "WidgetGallery";
    /// Registers the scene under SceneName.
    static void Register(SceneManager& scenes);
    /// Fills a scene with the gallery.
    static void Build(Scene& scene);
};

}  // namespace Platform
