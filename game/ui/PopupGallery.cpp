/*
 * Plays through the game's popups one after another, each under a caption, over a menu-like
 * backdrop. Build gives the scene a root container of its own with sample shop and social data,
 * draws the backdrop and the caption bar, and adds a GalleryDriver. The driver resolves its
 * services from that container and, at fixed frame intervals, hides the open windows and runs the
 * next entry of Steps. The container has to be set before the driver is added, and the vocabulary
 * filled before a text is looked up.
 */
#include "game/ui/PopupGallery.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"
#include "game/app/signals/CoreSignal.h"
#include "game/app/signals/PlayerSignal.h"
#include "game/cloud/ISocialStorage.h"
#include "game/menu/SampleSocialStorage.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/PurchaseList.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/Vocabulary.h"
#include "game/ui/WindowManager.h"
#include "game/ui/popups/PopupTemplates.h"
#include "game/ui/popups/PopupWidgets.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/di/DiContainer.h"
#include "platform/render/Sprite.h"
#include "platform/resources/Resources.h"
#include "platform/signals/SignalBus.h"
#include "platform/signals/SignalBusInstaller.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Views::Popups {
namespace {

using Modules::Vocabulary::Vocabulary;
using Platform::GameObject;
using Signals::CoreSignal;
using W = PopupWidgets;

// Over the windows, so every screenshot says what it shows.
constexpr int CaptionSortingOrder = PopupTemplates::WindowSortingOrder + 100;

// One entry of the gallery. Open receives the services when it is called, so the list can be built
// before anything has been injected.
struct Step {
    const char* Caption;
    // Opens the step's windows.
    std::function<void(PopupFactory&, WindowManager&, Vocabulary&)> Open;
};

// The order here is the order of display, and the list's size gives the total in the caption. A
// new popup needs just another entry.
std::vector<Step> Steps() {
    // Makes a button action that closes the top window. The lambdas below copy hideTop because
    // they outlive this function; the action itself keeps a reference, so the window manager must
    // outlive the popup.
    auto hideTop = [](WindowManager& windows) { return [&windows] { windows.HideTop(); }; };
    return {
        {"GetOnlyText: a start-up error",
         [hideTop](PopupFactory& f, WindowManager& w, Vocabulary&) {
             w.Show(f.GetOnlyText("Error", "Can't login to your account !", hideTop(w)), false);
         }},
        {"GetOnlyText: a failed purchase",
         [hideTop](PopupFactory& f, WindowManager& w, Vocabulary& v) {
             w.Show(f.GetOnlyText(v.Get("IDS_PURCHASE_FAIL_TITLE"), v.Get("IDS_PURCHASE_FAIL_TEXT"),
                                  hideTop(w)),
                    false);
         }},
        {"YesNo",
         [hideTop](PopupFactory& f, WindowManager& w, Vocabulary&) {
             w.Show(f.YesNo("Leave the race?",
                            "Your car leaves the room and you go back to the "
                            "menu.",
                            hideTop(w), hideTop(w)),
                    false);
         }},
        {"GetReconnect",
         [](PopupFactory& f, WindowManager& w, Vocabulary&) { w.Show(f.GetReconnect(), false); }},
        {"NeedMoreCoins(25)", [](PopupFactory& f, WindowManager& w,
                                 Vocabulary&) { w.Show(f.NeedMoreCoins(25), false); }},
        {"NeedMoreGold(150)", [](PopupFactory& f, WindowManager& w,
                                 Vocabulary&) { w.Show(f.NeedMoreGold(150), false); }},
        {"GetWaiting (dimmed, as in the shop)",
         [](PopupFactory& f, WindowManager& w, Vocabulary&) { w.Show(f.GetWaiting(), false); }},
        {"GetShop",
         [](PopupFactory& f, WindowManager& w, Vocabulary&) { w.Show(f.GetShop(), false); }},
        {"GetSettings",
         [](PopupFactory& f, WindowManager& w, Vocabulary&) { w.Show(f.GetSettings(), false); }},
        {"GetSocial",
         [](PopupFactory& f, WindowManager& w, Vocabulary&) { w.Show(f.GetSocial(), false); }},
        {"PurchaseSuccess", [](PopupFactory& f, WindowManager& w,
                               Vocabulary&) { w.Show(f.PurchaseSuccess(), false); }},
        {"Stacked: NeedMoreGold(8) over GetShop",
         [](PopupFactory& f, WindowManager& w, Vocabulary&) {
             // The shop goes first so that the second popup lies on top of it.
             w.Show(f.GetShop(), false);
             w.Show(f.NeedMoreGold(8), false);
         }},
    };
}

// Makes the dimmed background as start-up does, then opens the steps in turn.
class GalleryDriver final : public Platform::Component {
public:
    // Set by Build after the component is added, so Update tests it before writing.
    Platform::Ref<Platform::Text> Caption;

    void Inject(Platform::DiContainer& container) override {
        _windows = container.Resolve<WindowManager>();
        _factory = container.Resolve<PopupFactory>();
        _vocabulary = container.Resolve<Vocabulary>();
        _bus = container.Resolve<Platform::SignalBus>();
    }
    void Start() override {
        _background = _factory->GetWindowBackground();
        // Fired after the background is made; a signal sent earlier could not reach it.
        _bus->Fire(CoreSignal::HideWindowSignal{});
    }
    void Update() override {
        // The counter is tested before it grows, so the first Update, at frame 0, opens a popup at
        // once; the next opens after FramesPerPopup further frames.
        if (_frame++ % PopupGallery::FramesPerPopup != 0)
            return;
        // Wraps around: with the twelve steps, _next 0 gives index 0 and the caption "1/12", 11
        // gives "12/12", and 12 starts again at index 0.
        const std::size_t index = _next++ % _steps.size();
        // Without this the popups of earlier steps would pile up under the new one.
        _windows->HideAll();
        _steps[index].Open(*_factory, *_windows, *_vocabulary);
        if (Caption)
            Caption->Value = "Popup gallery  " + std::to_string(index + 1) + "/" +
                             std::to_string(_steps.size()) + "  " + _steps[index].Caption;
    }
    // The windows and the background outlive scenes; the gallery's go with it.
    void OnDestroy() override {
        // Null when Inject has not run. The windows are hidden before the background is destroyed.
        if (_windows)
            _windows->HideAll();
        if (_background)
            GetEngine().Destroy(*_background);
    }

private:
    std::shared_ptr<WindowManager> _windows;
    std::shared_ptr<PopupFactory> _factory;
    std::shared_ptr<Vocabulary> _vocabulary;
    std::shared_ptr<Platform::SignalBus> _bus;
    // A Ref and not a plain pointer, so OnDestroy can ask whether the background is still there.
    Platform::Ref<GameObject> _background;
    // Filled when the driver is constructed, ahead of Inject.
    std::vector<Step> _steps = Steps();
    int _frame = 0;
    std::size_t _next = 0;
};

// The shop's items as start-up would make them from the backend's seed catalogue.
std::shared_ptr<Configs::DataHolder> SampleShop() {
    // One row of the table below: what is paid, in which currency, and what is given for it.
    struct Pack {
        const char* Sku;
        const char* PaidIn;
        std::uint32_t Price;
        const char* Gives;
        std::uint32_t Amount;
    };
    const Pack packs[] = {
        {"coins_pack_0", "C1", 10, "C0", 500},    {"coins_pack_1", "C1", 50, "C0", 2750},
        {"coins_pack_2", "RM", 199, "C0", 12000}, {"gold_pack_0", "C0", 500, "C1", 10},
        {"gold_pack_1", "RM", 99, "C1", 100},     {"gold_pack_2", "RM", 499, "C1", 600},
    };
    auto list = std::make_shared<Configs::PurchaseList>();
    for (const Pack& pack : packs) {
        Modules::Shop::ShopItem item;
        item.Sku = pack.Sku;
        // The price list gets a single entry, and mainCurrency and mainPrize repeat that same
        // pair.
        item.Price = {{pack.PaidIn, pack.Price}};
        item.mainCurrency = pack.PaidIn;
        item.mainPrize = pack.Price;
        item.addCurrency = pack.Gives;
        item.valueAdd = pack.Amount;
        // Read before the item is added, so the six items get 0, 10, 20, 30, 40 and 50.
        item.bonus = 10 * static_cast<int>(list->Items.size());
        item.Comsumable = true;
        list->Items.push_back(item);
    }
    auto holder = std::make_shared<Configs::DataHolder>();
    holder->_list.push_back(list);
    return holder;
}

// Wires up a root container with no parent, so the gallery uses none of the program's own
// bindings. Signals are declared and templates registered before Build; the vocabulary is filled
// after it, once it can be resolved.
std::shared_ptr<Platform::DiContainer> MakeContainer(Platform::Engine& engine) {
    auto root = Platform::DiContainer::CreateRoot(&engine);
    Platform::SignalBus& bus = Platform::SignalBusInstaller::Install(*root);
    // OptionalSubscriber lets a signal be fired while nobody listens to it, which would otherwise
    // count as an error.
    bus.DeclareSignal<CoreSignal::ShowWindowSignal>().OptionalSubscriber();
    bus.DeclareSignal<CoreSignal::HideWindowSignal>().OptionalSubscriber();
    // A tap on a pack opens the waiting popup and asks nobody: the gallery sells nothing.
    bus.DeclareSignal<Signals::PlayerSignal::BuyShopItemSignal>().OptionalSubscriber();
    auto resources = std::make_shared<Platform::Resources>(Platform::Resources::Located());
    PopupTemplates::Register(*resources);
    root->Bind<Platform::Resources>().FromInstance(resources);
    root->Bind<Vocabulary>().AsSingle();
    // AsSingle makes the driver and the popups share one window stack; with separate instances a
    // button's HideTop would act on another stack than the driver's.
    root->Bind<WindowManager>().AsSingle();
    root->Bind<PopupFactory>().AsSingle();
    // No backend here: the social popup shows sample racers.
    root->Bind<Modules::Cloud::ISocialStorage>().To<MainMenu::SampleSocialStorage>().AsSingle();
    root->Bind<Configs::DataHolder>().FromInstance(SampleShop());
    // The settings' sliders move a silent audio manager of the gallery's own.
    Platform::AudioManagerDef audio;
    audio.Headless = true;
    root->Bind<Platform::AudioManager>().FromInstance(
        std::make_shared<Platform::AudioManager>(audio));
    root->Build();
    // A missing vocabulary is logged and the gallery carries on, so the popups can still be looked
    // at.
    if (auto text = resources->LoadText("Vocabulary"))
        root->Resolve<Vocabulary>()->Init(text.Value());
    else
        Platform::Log::Error("PopupGallery: " + text.ErrorText());
    return root;
}

// A menu-like screen for the dim to cover.
void Backdrop(Platform::Scene& scene) {
    GameObject& canvas = scene.CreateObject<Platform::RectTransform>("Canvas");
    canvas.AddComponent<Platform::Canvas>();
    W::RectOf(canvas).Place({}, {}, {}, {}, Platform::Canvas::ReferenceResolution);
    W::AddImage(W::Stretch(canvas, "Back"), {}, {0.16f, 0.3f, 0.42f, 1.f});
    GameObject& bar =
        W::Element(canvas, "TopBar", {0.5f, 1.f}, {0.5f, 1.f}, {0.f, 0.f}, {1280.f, 84.f});
    W::AddImage(bar, {}, {0.09f, 0.16f, 0.24f, 1.f});
    GameObject& title =
        W::Element(canvas, "Title", {0.5f, 1.f}, {0.5f, 1.f}, {0.f, -120.f}, {800.f, 80.f});
    W::AddText(title, 64.f, Platform::TextAnchor::MiddleCenter, Platform::Color::White()).Value =
        "BUMPER RALLY";
    const Platform::Color cars[] = {{0.9f, 0.25f, 0.25f, 1.f},
                                    {0.25f, 0.5f, 0.95f, 1.f},
                                    {0.3f, 0.8f, 0.45f, 1.f},
                                    {1.f, 0.8f, 0.2f, 1.f}};
    // The x offsets are -330, -110, 110 and 330, which centres the row; cars 90 wide leave gaps of
    // 130.
    for (int i = 0; i < 4; ++i) {
        GameObject& car = W::Element(canvas, "Car", {0.5f, 0.5f}, {0.5f, 0.5f},
                                     {-330.f + 220.f * static_cast<float>(i), 20.f}, {90.f, 180.f});
        W::AddImage(car, Platform::Sprites::Car.Name, cars[i]);
    }
    // Each id serves as both the object's name and the key of its caption. No click action is
    // attached, so these are just pictures of buttons.
    const char* buttons[] = {"IDS_PLAY", "IDS_SHOP", "IDS_SETTINGS", "IDS_SOCIAL"};
    for (int i = 0; i < 4; ++i) {
        // Offsets run -375, -125, 125 and 375, again even around the middle.
        GameObject& button =
            W::Element(canvas, buttons[i], {0.5f, 0.f}, {0.5f, 0.f},
                       {-375.f + 250.f * static_cast<float>(i), 60.f}, W::ButtonSize);
        W::AddImage(button, Platform::Sprites::RoundedRect.Name, W::AccentColour).SliceScale = 0.5f;
        W::Localized(W::AddText(W::Stretch(button, "Caption"), 26.f,
                                Platform::TextAnchor::MiddleCenter, Platform::Color::White()),
                     buttons[i])
            .Bold = true;
    }
}

// Returns the text inside the bar, which the driver rewrites at every step.
Platform::Text& CaptionBar(Platform::Scene& scene) {
    GameObject& canvas = scene.CreateObject<Platform::RectTransform>("Caption");
    // Without the higher order the popups' canvases would cover the caption.
    canvas.AddComponent<Platform::Canvas>().SortingOrder = CaptionSortingOrder;
    W::RectOf(canvas).Place({}, {}, {}, {}, Platform::Canvas::ReferenceResolution);
    GameObject& bar =
        W::Element(canvas, "Bar", {0.f, 1.f}, {0.f, 1.f}, {16.f, -14.f}, {900.f, 52.f});
    W::AddImage(bar, {}, {0.f, 0.f, 0.f, 0.75f});
    return W::AddText(W::Stretch(bar, "Text", 20.f, 20.f), 24.f, Platform::TextAnchor::MiddleLeft,
                      {1.f, 0.85f, 0.4f, 1.f});
}

}  // namespace

void PopupGallery::Register(Platform::SceneManager& scenes) {
    // Build runs on each load of the scene, so every visit starts with a fresh container and an
    // empty window stack.
    scenes.Register(SceneName, Build);
}

void PopupGallery::Build(Platform::Scene& scene) {
    // Comes first because the backdrop's localized captions and the driver's Inject depend on the
    // container. The scene shares its ownership, which also keeps PopupFactory's plain pointer to
    // it valid.
    scene.SetContainer(MakeContainer(scene.GetEngine()));
    Backdrop(scene);
    Platform::Text& caption = CaptionBar(scene);
    scene.CreateObject("PopupGallery").AddComponent<GalleryDriver>().Caption = caption;
}

}  // namespace CoreEngine::Scripts::Views::Popups
