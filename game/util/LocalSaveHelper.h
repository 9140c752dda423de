#pragma once

#include <memory>
#include <string>

namespace Platform {
class Preferences;
}

namespace CoreEngine::Scripts::Utils {

/// The device's copy of the game state and its pending-upload flag, in the protected
/// preferences that the composition root hands over once.
class LocalSaveHelper {
public:
    static inline const std::string LocalKey = "local_data";
    static inline const std::string ShouldLocalKey = "should_local_data";

    /// The preferences every call uses; set once at start-up.
    static void SetStore(std::shared_ptr<Platform::Preferences> preferences);

    static void SaveLocal(const std::string& value);
    /// The last saved document; empty when nothing was saved.
    static std::string LoadLocal();
    static void SetShouldLoadLocal(bool value);
    /// Whether the local copy is newer than the backend's; false when never written.
    static bool GetShouldLoadLocal();

private:
    static Platform::Preferences& Store();
    static std::shared_ptr<Platform::Preferences> _store;
};

}  // namespace CoreEngine::Scripts::Utils
