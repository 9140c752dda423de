#pragma once

namespace Platform {
class Resources;
}

namespace CoreEngine::Scripts::Views::Popups {

/// "Popups/BackgroundWindow": a full-screen dark veil over the scenes and under the windows,
/// hidden until a window asks for it.
class BackgroundWindowTemplate {
public:
    static constexpr float DimOpacity = 0.7f;

    static void Register(Platform::Resources& resources);
};

}  // namespace CoreEngine::Scripts::Views::Popups
