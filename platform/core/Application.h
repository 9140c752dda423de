#pragma once

#include <functional>
#include <string>

namespace Platform {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};

/// What the game knows of its application: identity, version, network, focus and pause.
class Application {
public:
    static constexpr const char* Identifier = "com.bumperrally.game";
    /// The one place the version is set; the backend's configuration key is built from it.
    static constexpr const char* Version = "1.0";

    /// The current reachability; reachable over the local network until a provider is set.
    NetworkReachability InternetReachability() const;
    void SetReachabilityProvider(std::function<NetworkReachability()> provider);

    bool RunInBackground = false;
    bool IsFocused() const { return _focused; }
    bool IsPaused() const { return _paused; }

    /// Logs the URL, and hands it to xdg-open only when a window is shown.
    void OpenURL(const std::string& url);
    /// Set by the renderer when a real window is on screen.
    void SetWindowShown(bool shown) { _windowShown = shown; }
    bool WindowShown() const { return _windowShown; }

    /// Asks the frame loop to stop after the current frame.
    void Quit(int exitCode = 0);
    bool QuitRequested() const { return _quit; }
    int ExitCode() const { return _exitCode; }

private:
    friend class Engine;
    std::function<NetworkReachability()> _reachability;
    bool _focused = true;
    bool _paused = false;
    bool _windowShown = false;
    bool _quit = false;
    int _exitCode = 0;
};

}  // namespace Platform
