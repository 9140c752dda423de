#pragma once

namespace Platform {
class Scene;
class SceneManager;
}  // namespace Platform

namespace CoreEngine::Scripts::Views::Popups {

/// A scene that opens every popup in turn over the dimmed background, each for
/// FramesPerPopup frames, with a caption naming it: `--scene PopupGallery --frames N
/// --screenshot F` shows popup k (from 0) for N = FramesPerPopup * k + 100. It brings its own
/// window stack, factory, vocabulary and templates, so it runs without the loading scene.
class PopupGallery {
public:
    static constexpr const char* SceneName = "PopupGallery";
    static constexpr int FramesPerPopup = 120;

    /// Registers the scene under SceneName.
    static void Register(Platform::SceneManager& scenes);
    /// Fills a scene with the gallery.
    static void Build(Platform::Scene& scene);
};

}  // namespace CoreEngine::Scripts::Views::Popups
