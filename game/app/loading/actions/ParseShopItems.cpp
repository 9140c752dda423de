/*
 * Fetches the shop items and puts them into the PurchaseList of the DataHolder, where later code
 * finds them as part of the configuration. The request's callbacks finish the action or show a
 * popup that repeats the request.
 */
#include "game/app/loading/actions/ParseShopItems.h"

#include "base/Log.h"
#include "game/cloud/ITitleCloudStorage.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/PurchaseList.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::InitApplication {

void ParseShopItems::Inject(Platform::DiContainer& container) {
    // Needs ParseConfigs to be done first; the items go into the holder resolved here, so one
    // bound later would not have them.
    _dataHolder = container.Resolve<Configs::DataHolder>();
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
    _titleCloudStorage = container.Resolve<Modules::Cloud::ITitleCloudStorage>();
}

Platform::Routine ParseShopItems::Action() {
    DownloadShopItems();
    co_await Platform::EndOfFrame{};
}

void ParseShopItems::DownloadShopItems() {
    _titleCloudStorage->GetShopItems(
        _life.Guard(
            [this](const std::vector<Modules::Shop::ShopItem>& items) { OnSuccessed(items); }),
        _life.Guard([this] { ShowErrorPopup(); }));
}

void ParseShopItems::OnSuccessed(const std::vector<Modules::Shop::ShopItem>& items) {
    auto list = _dataHolder->GetConfig<Configs::PurchaseList>();
    if (!list) {
        // A document without the record still gets its shop.
        Platform::Log::Warning("ParseShopItems: the configuration has no PurchaseList; added");
        list = std::make_shared<Configs::PurchaseList>();
        // The holder and this method share the record, so the items assigned below also show up in
        // the holder.
        _dataHolder->_list.push_back(list);
    }
    // Replaces the whole list instead of appending, so items from an earlier load do not appear
    // twice.
    list->Items = items;
    SetDone();
}

void ParseShopItems::ShowErrorPopup() {
    _windowManager->Show(_popupFactory->GetOnlyText("Error", "Can't download shop items !",
                                                    _life.Guard([this] { TryAgain(); })),
                         false);
}

void ParseShopItems::TryAgain() {
    // Removes the old popup before the request, whose failure would show another.
    _windowManager->HideTop();
    DownloadShopItems();
}

}  // namespace CoreEngine::Scripts::InitApplication
