/*
 * Keeps the player bar's sliders and labels in step with the local player's life and experience.
 * Construct relies on the services Inject resolved: it reads the configurations and the full life
 * once, draws the bar, then subscribes to both values. A change of either runs UpdatePlayerInfo,
 * which rewrites the whole bar, so no per-frame update is needed.
 */
#include "game/gameplay/hud/GamePlayerTopBarController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Log.h"
#include "game/gameplay/CarFigures.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/LevelConfig.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/StaticDataHolder.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Modules::Player {

namespace {

// Rounds up and cuts negatives to 0: a car with 0.2 life left reads "1", not "0", while it still
// lives.
std::string Whole(float value) {
    return std::to_string(static_cast<long long>(std::ceil(std::max(value, 0.f))));
}

}  // namespace

GamePlayerTopBarController::XpRange GamePlayerTopBarController::RangeOf(
    const Configs::LevelConfig& levels, float xp) {
    const int level = levels.GetLevel(xp);
    const std::vector<float>& thresholds = levels.XpToLevel;
    const int count = static_cast<int>(thresholds.size());
    // Testing the level against the table's size as well as MaxLevel keeps the index in range.
    // With thresholds 100, 250, 500 and level 1, an experience of 150 gives the bounds 100 and
    // 250; level 0 starts from 0.
    if (level < levels.MaxLevel && level < count) {
        const float lower = level <= 0 ? 0.f : thresholds[static_cast<std::size_t>(level - 1)];
        return {lower, thresholds[static_cast<std::size_t>(level)], xp};
    }
    // The last threshold in use: index 2 for MaxLevel 3 and three thresholds. An empty table gives
    // -1, and the lower bound falls back to 0.
    const int last = std::min(levels.MaxLevel, count) - 1;
    const float lower = last >= 0 ? thresholds[static_cast<std::size_t>(last)] : 0.f;
    // The one-unit floor keeps the bounds apart: with lower and xp both 500, the range is 500 to
    // 501 and the value 501.
    const float upper = std::max(xp, lower + 1.f);
    return {lower, upper, upper};
}

void GamePlayerTopBarController::Inject(Platform::DiContainer& container) {
    _playerGamestate = container.Resolve<BasePlayerGamestate::PlayerGamestate>();
    _staticDataHolder = container.Resolve<Configs::StaticDataHolder>();
    _dataHolder = container.Resolve<Configs::DataHolder>();
}

void GamePlayerTopBarController::Construct() {
    _levelConfig = _dataHolder->GetConfig<Configs::LevelConfig>();
    _playerConfig = _staticDataHolder->GetConfig<Configs::PlayerConfig>();
    if (!_levelConfig)
        Platform::Log::Error("GamePlayerTopBarController: the configuration has no LevelConfig");
    // Attribute levels do not change during a match; read once, a bad table logs once.
    if (_playerConfig)
        _fullLife = Game::Scripts::CarFigures::At(_playerConfig->Health, _playerGamestate.get(),
                                                  Game::Scripts::CarFigures::Health, 1.f, "Health");
    // Draws the current values now, without waiting for a first change.
    UpdatePlayerInfo();
    _onXp = _playerGamestate->Xp.OnValueChange([this] { UpdatePlayerInfo(); });
    _onLife = _playerGamestate->Life.OnValueChange([this] { UpdatePlayerInfo(); });
}

void GamePlayerTopBarController::UpdatePlayerInfo() {
    const float xp = _playerGamestate->Xp.Value();
    // Without a level table the experience slider and the level label keep what they had; the life
    // below is still drawn.
    if (_levelConfig) {
        const XpRange range = RangeOf(*_levelConfig, xp);
        if (Xp) {
            // Both bounds go in before the value, for the reason given at the life slider below.
            Xp->SetMinValue(range.Min);
            Xp->SetMaxValue(range.Max);
            Xp->SetValue(range.Value);
        }
        if (Level)
            Level->Value = std::to_string(_levelConfig->GetLevel(xp));
    }
    const float life = _playerGamestate->Life.Value();
    const float full = _fullLife;
    if (Life) {
        // The bound before the value: the slider clamps, so a value above the old bound would
        // be cut to it.
        Life->SetMaxValue(full);
        Life->SetValue(life);
    }
    if (LifeText)
        LifeText->Value = Whole(life) + "/" + Whole(full);
}

}  // namespace CoreEngine::Scripts::Modules::Player
