/*
 * Builds one upgrade row per configured attribute and carries a click through payment, level-up
 * and save. A row's index ties three sequences together: the configuration's attributes, the saved
 * levels and the rows made here, so they have to keep the same order. A click shows the waiting
 * popup and fires a payment signal carrying a completion callback. That callback raises the level,
 * redraws the row through the same method that first drew it, and asks for a save.
 */
#include "game/menu/SpawnAttributesList.h"

#include <string>

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/menu/AttributeViewController.h"
#include "game/player/CurrencyModel.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/AttributesList.h"
#include "game/player/configs/DataHolder.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Views::MainMenu {

void SpawnAttributesList::Inject(Platform::DiContainer& container) {
    _dataHolder = container.Resolve<Configs::DataHolder>();
    _playerGamestate = container.Resolve<Modules::BasePlayerGamestate::PlayerGamestate>();
    _currencyModel = container.Resolve<Models::CurrencyModel>();
    _signalBus = container.Resolve<Platform::SignalBus>();
    // Kept as a plain pointer, so this component does not own the container, which has to be alive
    // when SpawnList instantiates rows through it.
    _container = &container;
    _popupFactory = container.Resolve<Popups::PopupFactory>();
    _windowManager = container.Resolve<Popups::WindowManager>();
}

void SpawnAttributesList::Construct() {
    if (auto attributes = _dataHolder->GetConfig<Configs::AttributesList>())
        SpawnList(*attributes);
    else
        Platform::Log::Error("SpawnAttributesList: the configuration has no AttributesList");
    // Subscribed after the rows are built, since each row has already compared its price with the
    // balance while being drawn.
    _onCoins = _currencyModel->Coins.OnValueChange([this] { CheckMoneyCondition(); });
    _onGold = _currencyModel->Gold.OnValueChange([this] { CheckMoneyCondition(); });
}

void SpawnAttributesList::SpawnList(const Configs::AttributesList& config) {
    // Without a template or a parent no rows are made; the later balance checks then loop over an
    // empty list.
    if (!Template || !Parent)
        return;
    for (std::size_t i = 0; i < config.Attributes.size(); ++i) {
        const Configs::Data::AttributeData& attribute = config.Attributes[i];
        Platform::GameObject& row = _container->Instantiate(Template, "Attribute" + attribute.Type,
                                                            &Parent->GetTransform());
        auto* view = row.GetComponent<AttributeViewController>();
        BUMPER_ASSERT(view, "the attribute row's template has no AttributeViewController");
        view->Init(attribute);
        _attributes.emplace_back(view);
        UpdateAttributeView(static_cast<int>(i), *view, attribute);
    }
}

void SpawnAttributesList::UpdateAttributeView(int index, AttributeViewController& view,
                                              const Configs::Data::AttributeData& attribute) {
    const std::vector<int>& levels = _playerGamestate->AttributesLevel;
    // A save from before this attribute existed starts it at level 0.
    const int level =
        index < static_cast<int>(levels.size()) ? levels[static_cast<std::size_t>(index)] : 0;
    view.SetLevel(level, attribute.MaxLevel);
    // Tested before the price lookup because the top level has no next price: with MaxLevel 3 and
    // three costs, level 3 would index past the end of Cost.
    if (level >= attribute.MaxLevel) {
        view.SetInteractable(false);
        return;
    }
    // Covers a negative saved level and a price list shorter than MaxLevel: with MaxLevel 5 and
    // three costs, level 3 logs the error and the row cannot be bought.
    if (level < 0 || level >= static_cast<int>(attribute.Cost.size())) {
        Platform::Log::Error("SpawnAttributesList: attribute '" + attribute.Type +
                             "' has no price for level " + std::to_string(level));
        view.SetInteractable(false);
        return;
    }
    // Cost is indexed by the current level, so with costs 100, 200, 300 a player at level 1 pays
    // 200 to reach level 2.
    const int cost = attribute.Cost[static_cast<std::size_t>(level)];
    view.SetCost(cost);
    // A balance equal to the price is enough. The click action below is set either way, because
    // coins may arrive later without this method running again.
    if (_currencyModel->Coins.Value() < cost)
        view.SetNeedMoreMoney();
    Platform::Ref<SpawnAttributesList> self = *this;
    // The action holds its own copy of the attribute and the price just shown; after an upgrade
    // UpdateAttributeView runs again and sets an action with the next price.
    view.SetOnClick([self, index, cost, attribute] {
        if (self)
            self->Upgrade(index, cost, attribute);
    });
}

void SpawnAttributesList::Upgrade(int index, int cost,
                                  const Configs::Data::AttributeData& attribute) {
    Platform::Log::Info("SpawnAttributesList: upgrading " + attribute.Type + " for " +
                        std::to_string(cost) + " coins");
    // Shown before the payment signal is fired, so that the callback finds the popup in place
    // however soon it runs.
    Platform::GameObject& waiting = _popupFactory->GetWaiting();
    _windowManager->Show(waiting, true);
    // The coins are gone once this runs, so the level is raised and saved even when the menu
    // has closed meanwhile; only the row's update needs the menu.
    Platform::Ref<SpawnAttributesList> self = *this;
    Platform::Ref<AttributeViewController> row = index < static_cast<int>(_attributes.size())
                                                     ? _attributes[static_cast<std::size_t>(index)]
                                                     : Platform::Ref<AttributeViewController>();
    Platform::Ref<Platform::GameObject> waitingRef = waiting;
    // The state, bus and window manager are captured as shared pointers, so the callback can
    // finish its work after this component is gone; the component, row and popup are references
    // tested before use.
    auto onComplete = [state = _playerGamestate, bus = _signalBus, windows = _windowManager, self,
                       row, waitingRef, index, attribute] {
        std::vector<int>& levels = state->AttributesLevel;
        // A short list is filled with zeros up to this attribute: with two saved levels and index
        // 3 it grows to four entries, and the last one then becomes 1.
        if (static_cast<int>(levels.size()) <= index)
            levels.resize(static_cast<std::size_t>(index) + 1, 0);
        levels[static_cast<std::size_t>(index)] += 1;
        // Has to follow the increment, because the redraw reads the level back from the game
        // state.
        if (self && row)
            self->UpdateAttributeView(index, *row, attribute);
        bus->Fire(Signals::CloudSignal::SendPlayerGamestateSignal(false));
        // HideTop takes no window, so it is skipped when the waiting popup no longer exists.
        if (waitingRef)
            windows->HideTop();
    };
    _signalBus->Fire(Signals::CloudSignal::MakeCoinsPaymentsSignal(cost, std::move(onComplete)));
}

void SpawnAttributesList::CheckMoneyCondition() {
    const std::int64_t coins = _currencyModel->Coins.Value();
    for (const auto& row : _attributes)
        if (row)
            row->CheckMoneyCondition(coins);
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
