#pragma once

#include <memory>
#include <string>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class AudioManager;
class Preferences;
class Slider;
}  // namespace Platform

namespace Platform {
class Text;
}

namespace CoreEngine::Scripts::Modules::MainMenu {

/// On a volume slider: the slider starts at its audio category's volume and passes every new
/// value on unchanged as the category's volume. The value is kept in the preferences when the
/// slider goes (its popup closes) or the application loses focus, not on every step of a drag.
class CategoryVolumeController : public Platform::Component {
public:
    /// Shows the value in percent; set where the template is built, may be left empty.
    Platform::Ref<Platform::Text> ValueLabel;

    /// The audio manager; the preferences when the profile has them.
    void Inject(Platform::DiContainer& container) override;
    void Construct() override;
    void OnDestroy() override { Keep(); }
    void OnApplicationFocus(bool hasFocus) override {
        if (!hasFocus)
            Keep();
    }
    void OnApplicationPause(bool paused) override {
        if (paused)
            Keep();
    }

    void OnValueChanged(float value);

protected:
    CategoryVolumeController(std::string category, std::string key)
        : _category(std::move(category)), _key(std::move(key)) {}
    bool RunsPerFrame() const override { return false; }

private:
    void Keep();
    void ShowValue(float value);

    std::string _category;
    std::string _key;
    std::shared_ptr<Platform::AudioManager> _audioManager;
    std::shared_ptr<Platform::Preferences> _preferences;
    Platform::Subscription _onValueChanged;
    bool _changed = false;
};

}  // namespace CoreEngine::Scripts::Modules::MainMenu
