#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Slider;
class Text;
}  // namespace Platform
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}
namespace CoreEngine::Scripts::Configs {
class DataHolder;
class LevelConfig;
class PlayerConfig;
class StaticDataHolder;
}  // namespace CoreEngine::Scripts::Configs

namespace CoreEngine::Scripts::Modules::Player {

/// The match's player bar: the local car's life out of its full life, and the experience within
/// the current level, redrawn in the same frame as either value changes.
class GamePlayerTopBarController final : public Platform::Component {
public:
    /// Where the experience slider stands: its bounds and value.
    struct XpRange {
        float Min = 0.f;
        float Max = 0.f;
        float Value = 0.f;
        bool operator==(const XpRange&) const = default;
    };

    Platform::Ref<Platform::Slider> Life;
    Platform::Ref<Platform::Slider> Xp;
    /// Optional labels: the level number and the life as "95/100".
    Platform::Ref<Platform::Text> Level;
    Platform::Ref<Platform::Text> LifeText;

    /// Between the current level's thresholds; past the table (or with none), a full bar over
    /// a range that is never empty.
    static XpRange RangeOf(const Configs::LevelConfig& levels, float xp);

    /// _playerGamestate, _staticDataHolder, _dataHolder
    void Inject(Platform::DiContainer& container) override;
    void Construct() override;
    void UpdatePlayerInfo();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<BasePlayerGamestate::PlayerGamestate> _playerGamestate;
    std::shared_ptr<Configs::StaticDataHolder> _staticDataHolder;
    std::shared_ptr<Configs::DataHolder> _dataHolder;
    std::shared_ptr<Configs::LevelConfig> _levelConfig;
    std::shared_ptr<Configs::PlayerConfig> _playerConfig;
    float _fullLife = 1.f;
    Platform::Subscription _onXp;
    Platform::Subscription _onLife;
};

}  // namespace CoreEngine::Scripts::Modules::Player
