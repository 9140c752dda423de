/*
 * Shows the player's level, experience and car in the menu's top bar. Inject gathers the game
 * state and the configurations, and Construct then fills everything once. After that only the
 * avatar follows changes, through the skin subscription; the experience is not watched.
 */
#include "game/menu/PlayerTopBarController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Log.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/LevelConfig.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/util/NumberFormat.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Views::MainMenu {

namespace {

// Cuts the fraction off instead of rounding, so 99.9 reads 99 and a threshold is not shown as
// reached too early.
std::string Whole(float value) {
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

}  // namespace

void PlayerTopBarController::Inject(Platform::DiContainer& container) {
    _playerGamestate = container.Resolve<Modules::BasePlayerGamestate::PlayerGamestate>();
    _dataHolder = container.Resolve<Configs::DataHolder>();
    _levelConfig = _dataHolder->GetConfig<Configs::LevelConfig>();
    // Optional: without it _playerConfig stays null and the avatar keeps the picture it was built
    // with.
    if (container.HasBinding<Configs::StaticDataHolder>())
        _playerConfig =
            container.Resolve<Configs::StaticDataHolder>()->GetConfig<Configs::PlayerConfig>();
}

void PlayerTopBarController::Construct() {
    UpdatePlayerInfo();
    UpdateAvatar();
    _onSkin = _playerGamestate->Skin.OnValueChange([this] { UpdateAvatar(); });
}

void PlayerTopBarController::UpdateAvatar() {
    Platform::Image* avatar = Avatar.Get();
    const int skin = _playerGamestate->Skin.Value();
    // An index outside the skin list leaves the avatar as it is.
    if (!avatar || !_playerConfig || skin < 0 ||
        skin >= static_cast<int>(_playerConfig->Skins.size()))
        return;
    const auto& chosen = _playerConfig->Skins[static_cast<std::size_t>(skin)];
    avatar->Sprite = Platform::Sprite{chosen.Image};
    avatar->Color = {chosen.Color.R, chosen.Color.G, chosen.Color.B, chosen.Color.A};
}

void PlayerTopBarController::UpdatePlayerInfo() {
    if (!_levelConfig) {
        Platform::Log::Error("PlayerTopBarController: the configuration has no LevelConfig");
        return;
    }
    const float xp = _playerGamestate->Xp.Value();
    const int index = _levelConfig->GetLevel(xp);
    const std::vector<float>& thresholds = _levelConfig->XpToLevel;
    float lower = 0.f;
    float upper = 0.f;
    float value = xp;
    std::string upperText;
    // With thresholds 100 and 250 and MaxLevel 2, 180 experience at index 1 gives a bar from 100
    // to 250 and the text 180/250. Index 0 has no threshold below it and starts at 0.
    if (index < _levelConfig->MaxLevel && index < static_cast<int>(thresholds.size())) {
        upper = thresholds[static_cast<std::size_t>(index)];
        lower = index == 0 ? 0.f : thresholds[static_cast<std::size_t>(index - 1)];
        upperText = Utils::NumberFormat::General(upper);
    } else {
        // Past the table: a full bar over a range that is never empty.
        const int last = std::min(_levelConfig->MaxLevel, static_cast<int>(thresholds.size())) - 1;
        lower = last >= 0 ? thresholds[static_cast<std::size_t>(last)] : 0.f;
        // In the same table at index 2, 300 experience gives 250 to 300 and a full bar. At exactly
        // 250 the upper end becomes 251, as the range would otherwise be empty.
        upper = std::max(xp, lower + 1.f);
        value = upper;
        upperText = Whole(upper);
    }
    if (Life) {
        // The range goes first, so that the value is applied to the new limits.
        Life->SetMinValue(lower);
        Life->SetMaxValue(upper);
        Life->SetValueWithoutNotify(value);
    }
    if (Level)
        Level->Value = std::to_string(index);
    if (XpDescription)
        XpDescription->Value = Whole(xp) + "/" + upperText;
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
