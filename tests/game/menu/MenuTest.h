/*
 * Sets up everything a menu test needs on top of PlayerTest: the constructor puts test configs
 * into Root, registers the scene and records analytics and save requests in one journal. Nothing
 * of the menu exists until OpenMenu loads the scene, so tests change State, Currency or the
 * configs first and then open it. Payments wait in Storage until PaySucceeds answers them, which
 * lets a test look at the time in between.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/app/ads/AdsTest.h"
#include "game/app/analytics/IAnalytics.h"
#include "game/app/signals/CloudSignal.h"
#include "game/menu/MainMenuScene.h"
#include "game/player/CurrencyModel.h"
#include "game/player/configs/AttributesList.h"
#include "game/player/configs/LevelConfig.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/support/PlayerTest.h"
#include "game/ui/Vocabulary.h"
#include "game/ui/WindowManager.h"
#include "game/ui/popups/PopupTemplates.h"
#include "platform/di/SceneContext.h"
#include "platform/resources/Resources.h"
#include "platform/signals/SignalBus.h"

namespace TestSupport {

/// The player fixture with the popup templates and the shipped vocabulary, four skins (0 and 2
/// free, 1 and 3 for gold), the level table 100/300/600, four attributes of up to 5 levels
/// priced 100..1600 coins, and the scene "Menu" filled as the client fills "MainScene".
class MenuTest : public PlayerTest {
public:
    using CloudSignal = CoreEngine::Scripts::Signals::CloudSignal;

    MenuTest() {
        using namespace CoreEngine::Scripts;
        auto assets = Root->Resolve<Platform::Resources>();
        // The templates and the vocabulary have to be in place before a test opens a window.
        Views::Popups::PopupTemplates::Register(*assets);
        Root->Resolve<Modules::Vocabulary::Vocabulary>()->Init(
            assets->LoadText("Vocabulary").Value());
        Windows = Root->Resolve<Views::Popups::WindowManager>();
        Currency = Root->Resolve<Models::CurrencyModel>();
        // The old binding is removed first, so that the journal's analytics take its place.
        Root->Unbind<Modules::Analytics::IAnalytics>();
        Root->Bind<Modules::Analytics::IAnalytics>().FromInstance(
            std::make_shared<AdsTestSupport::JournalAnalytics>(Journal));

        auto statics = std::make_shared<Configs::StaticDataHolder>();
        Player = std::make_shared<Configs::PlayerConfig>();
        // A price of 0 is a free skin. The non-zero entries, 1 and 3, match the locked ones in
        // SkinBlock below; change both together.
        const int prices[] = {0, 150, 0, 600};
        for (int i = 0; i < 4; ++i) {
            Configs::PlayerSkin skin;
            skin.Image = "car_" + std::to_string(i);
            skin.Title = "Skin " + std::to_string(i);
            // The tag is there on purpose: the carousel has to show it as a line break.
            skin.Description = "Fast<br>Light";
            skin.Price = prices[i];
            // Gives skin i exactly i lit stars, so the first line tells the skins apart; the other
            // two lines are the same for all.
            skin.StarLine0 = i % 4;
            skin.StarLine1 = 2;
            skin.StarLine2 = 3;
            skin.Color = {0.5f, 0.25f, 1.f, 1.f};
            Player->Skins.push_back(skin);
        }
        // The holder shares this object with the Player member, so a test can still change the
        // skins before it opens the menu.
        statics->_list.push_back(Player);
        Root->Unbind<Configs::StaticDataHolder>();
        Root->Bind<Configs::StaticDataHolder>().FromInstance(statics);

        auto holder = MakeDataHolder(5.f);
        // Attributes and Levels refer to the configs inside the holder, so writing through them,
        // here or in a test, changes what the menu reads.
        Attributes = holder->GetConfig<Configs::AttributesList>();
        const char* types[] = {"Health", "Defence", "Attack", "Speed"};
        for (int i = 0; i < 4; ++i) {
            // Writes to existing entries, so the holder has to come with at least four attributes.
            Attributes->Attributes[static_cast<std::size_t>(i)].Type = types[i];
            Attributes->Attributes[static_cast<std::size_t>(i)].MaxLevel = 5;
            // One price for each level up to MaxLevel; keep the two in step.
            Attributes->Attributes[static_cast<std::size_t>(i)].Cost = {100, 200, 400, 800, 1600};
        }
        Levels = holder->GetConfig<Configs::LevelConfig>();
        BindDataHolder(holder);

        // Both lists go by index: SkinBlock by skin, AttributesLevel by attribute, so Health
        // starts at level 2 and the others at 0.
        State->SkinBlock = {false, true, false, true};
        State->AttributesLevel = {2, 0, 0, 0};

        // Runs on every load of the scene. The context is installed before the scene is filled, so
        // that the menu's objects can get their dependencies from Root.
        Engine.Scenes().Register("Menu", [this](Platform::Scene& scene) {
            Platform::SceneContext::Install(scene, *Root);
            Views::MainMenu::MainMenuScene::Fill(scene);
        });
        _onSend = Bus->Subscribe<CloudSignal::SendPlayerGamestateSignal>(
            [this](const CloudSignal::SendPlayerGamestateSignal& s) {
                Journal.push_back(s.Force ? "Send(force)" : "Send");
            });
    }

    /// Loads the menu and runs its first frames.
    void OpenMenu() {
        // The load is only requested here; the steps carry it out. Calling OpenMenu again builds a
        // new menu from the current state, and references into the old one are no longer valid.
        Engine.Scenes().LoadSceneAsync("Menu");
        Engine.Step(0.02f);
        Engine.Step(0.02f);
    }
    template <typename T>
    T& Find() {
        T* found = Engine.FindObjectOfType<T>();
        EXPECT_NE(found, nullptr);
        return *found;
    }
    /// Answers the open payment at `index` as the backend would, with the new balance.
    void PaySucceeds(std::size_t index, int balance) {
        // Takes the callback out before running it, so a payment is answered once and the callback
        // is not left inside Payments while it runs. An index out of range throws. `balance` is
        // the new total, not the amount paid.
        auto onSuccess = std::exchange(Storage->Payments.at(index).OnSuccess, {});
        onSuccess(balance);
    }

    std::shared_ptr<CoreEngine::Scripts::Views::Popups::WindowManager> Windows;
    std::shared_ptr<CoreEngine::Scripts::Models::CurrencyModel> Currency;
    std::shared_ptr<CoreEngine::Scripts::Configs::PlayerConfig> Player;
    std::shared_ptr<CoreEngine::Scripts::Configs::AttributesList> Attributes;
    std::shared_ptr<CoreEngine::Scripts::Configs::LevelConfig> Levels;
    /// Analytics events and game state sends, in order.
    std::vector<std::string> Journal;

private:
    // Keeps the subscription alive. Declared last, it is destroyed first, so no signal can write
    // to a Journal that is already gone.
    Platform::Subscription _onSend;
};

}  // namespace TestSupport
