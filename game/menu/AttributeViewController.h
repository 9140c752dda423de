#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class Button;
class Image;
class Text;
}  // namespace Platform
namespace CoreEngine::Scripts::Configs {
class GameAttributesConfig;
namespace Data {
class AttributeData;
}
}  // namespace CoreEngine::Scripts::Configs
namespace CoreEngine::Scripts::Modules::Vocabulary {
class Vocabulary;
}

namespace CoreEngine::Scripts::Views::MainMenu {

/// One attribute's row of the upgrade list: icon, name, level, the price of the next level,
/// and the row's button that buys it.
class AttributeViewController final : public Platform::Component {
public:
    static constexpr Platform::Color NeedMoreMoneyColor{1.f, 0.f, 0.f, 1.f};

    // Set in the row's template.
    Platform::Ref<Platform::Image> Icon;
    Platform::Ref<Platform::Image> Currency;  // left as the template sets it
    Platform::Ref<Platform::Text> Name;
    Platform::Ref<Platform::Text> NumberOf;
    Platform::Ref<Platform::Text> Cost;
    Platform::Ref<Platform::Button> View;
    Platform::Ref<Platform::GameObject> CostView;
    /// One lit pip per level reached, out of the highest level's; optional.
    std::vector<Platform::Ref<Platform::Image>> Pips;
    Platform::Color PipOn{1.f, 1.f, 1.f, 1.f};
    Platform::Color PipOff{1.f, 1.f, 1.f, 0.2f};
    /// Shown instead of the price at the highest level; optional.
    Platform::Ref<Platform::GameObject> MaxView;

    void Inject(Platform::DiContainer& container) override;  // _gameAttributesConfig, Vocabulary
    /// Records the price's colour.
    void Construct() override;

    /// Icon and localized name of the attribute.
    void Init(const Configs::Data::AttributeData& data);
    void SetLevel(int level, int maxLevel);
    void SetCost(int cost);
    /// The row tappable and its price shown, or neither.
    void SetInteractable(bool value);
    /// Not tappable, its price in red.
    void SetNeedMoreMoney();
    /// Enables the row when `money` pays for its price, else SetNeedMoreMoney; nothing at the
    /// highest level.
    void CheckMoneyCondition(std::int64_t money);
    /// The row's one click action, replacing the one set before.
    void SetOnClick(std::function<void()> action);

    int ShownCost() const { return _cost; }
    int ShownLevel() const { return _level; }

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Configs::GameAttributesConfig> _gameAttributesConfig;
    std::shared_ptr<Modules::Vocabulary::Vocabulary> _vocabulary;
    Platform::Color _costStartColor = Platform::Color::White();
    int _cost = 0;
    int _level = 0;
    int _maxLevel = 0;
    Platform::Subscription _oldAction;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
