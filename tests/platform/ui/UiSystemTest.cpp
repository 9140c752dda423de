#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioManager.h"

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "support/UiTest.h"

using namespace Platform;

namespace {

class PointerEvents : public TestSupport::UiTest {};

// Writes the pointer calls it receives.
class Receiver final : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    Receiver(std::vector<std::string>& journal, std::string name)
        : _journal(journal), _name(std::move(name)) {}
    void OnPointerDown(const PointerEventData&) override { _journal.push_back(_name + ".Down"); }
    void OnPointerUp(const PointerEventData&) override { _journal.push_back(_name + ".Up"); }

private:
    std::vector<std::string>& _journal;
    std::string _name;
};

}  // namespace

TEST_F(PointerEvents, RaycastHitsTopMostReceivingElementAndSkipsBlockedGroups) {
    GameObject& back = Box("Back", {200.f, 200.f}, {200.f, 200.f});
    WithImage(back);
    GameObject& front = Box("Front", {250.f, 200.f}, {200.f, 200.f});
    WithImage(front);
    GameObject& ghost = Box("Ghost", {200.f, 200.f}, {50.f, 50.f});
    WithImage(ghost).RaycastTarget = false;
    // A later canvas with a lower sorting order lies below the first.
    GameObject& lowCanvas = ActiveScene().CreateObject<RectTransform>("LowCanvas");
    lowCanvas.AddComponent<Canvas>().SortingOrder = -1;
    WithImage(Box(lowCanvas, "Low", {600.f, 200.f}, {500.f, 100.f}));

    EXPECT_EQ(Ui->Raycast(Engine, {120.f, 200.f}), &back);   // only the back covers it
    EXPECT_EQ(Ui->Raycast(Engine, {200.f, 200.f}), &front);  // later sibling wins; ghost skipped
    EXPECT_EQ(Ui->Raycast(Engine, {330.f, 200.f}), &front);
    EXPECT_EQ(Ui->Raycast(Engine, {700.f, 200.f}), lowCanvas.Children()[0].get());
    EXPECT_EQ(Ui->Raycast(Engine, {1000.f, 600.f}), nullptr);

    // Front under a group that lets hits through: the back takes them again.
    auto& group = front.AddComponent<CanvasGroup>();
    group.BlocksRaycasts = false;
    EXPECT_EQ(Ui->Raycast(Engine, {200.f, 200.f}), &back);
    // A child group cannot take back what its parent group gave away...
    GameObject& child = Box(front, "Child", {100.f, 100.f}, {40.f, 40.f});
    WithImage(child);
    child.AddComponent<CanvasGroup>().BlocksRaycasts = true;
    EXPECT_EQ(Ui->Raycast(Engine, {250.f, 200.f}), &back);
    // ...unless it ignores the groups above it.
    child.GetComponent<CanvasGroup>()->IgnoreParentGroups = true;
    EXPECT_EQ(Ui->Raycast(Engine, {250.f, 200.f}), &child);
    // Inactive elements are not hit.
    child.SetActive(false);
    front.GetComponent<CanvasGroup>()->BlocksRaycasts = true;
    front.SetActive(false);
    EXPECT_EQ(Ui->Raycast(Engine, {250.f, 200.f}), &back);
    // Sibling order and canvases made or switched later count at once.
    front.SetActive(true);
    EXPECT_EQ(Ui->Raycast(Engine, {250.f, 200.f}), &front);
    front.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(Ui->Raycast(Engine, {250.f, 200.f}), &back);
    GameObject& topCanvas = ActiveScene().CreateObject<RectTransform>("TopCanvas");
    auto& top = topCanvas.AddComponent<Canvas>();
    top.SortingOrder = 5;
    GameObject& cover =
        WithImage(Box(topCanvas, "Cover", {250.f, 200.f}, {20.f, 20.f})).GetGameObject();
    EXPECT_EQ(Ui->Raycast(Engine, {250.f, 200.f}), &cover);
    top.SetEnabled(false);
    EXPECT_EQ(Ui->Raycast(Engine, {250.f, 200.f}), &back);
}

TEST_F(PointerEvents, ClickOnlyWhenDownAndUpLandOnTheSameInteractableButton) {
    GameObject& object = Box("Button", {200.f, 200.f}, {100.f, 50.f});
    WithImage(object);
    auto& button = object.AddComponent<Button>();
    WithImage(Box("Other", {500.f, 200.f}, {100.f, 50.f}));
    // The caption is a child that receives hits: the press still belongs to the button.
    WithImage(Box(object, "Caption", {50.f, 25.f}, {60.f, 20.f}));
    int clicks = 0;
    Subscription sub = button.OnClick.Add([&] { ++clicks; });

    struct Case {
        const char* Name;
        Vec2 Down, Up;
        bool Interactable;
        int Clicks;
    };
    const Case cases[] = {
        {"down and up on the button", {200, 200}, {220, 210}, true, 1},
        {"down and up on its caption", {200, 200}, {200, 200}, true, 1},
        {"down on the button, up elsewhere", {200, 200}, {500, 200}, true, 0},
        {"down elsewhere, up on the button", {500, 200}, {200, 200}, true, 0},
        {"down and up off every element", {900, 600}, {200, 200}, true, 0},
        {"not interactable", {200, 200}, {200, 200}, false, 0},
    };
    for (const Case& c : cases) {
        clicks = 0;
        button.Interactable = c.Interactable;
        Tap(c.Down, c.Up);
        EXPECT_EQ(clicks, c.Clicks) << c.Name;
    }

    // Disabled between down and up: no click; a group that turns interaction off counts too.
    button.Interactable = true;
    clicks = 0;
    Input->PointerDown(0, {200.f, 200.f});
    Engine.Step(0.01f);
    button.Interactable = false;
    Input->PointerUp(0, {200.f, 200.f});
    Engine.Step(0.01f);
    // Enabled between down and up: the press began on a disabled button, so no click either.
    Input->PointerDown(0, {200.f, 200.f});
    Engine.Step(0.01f);
    button.Interactable = true;
    Input->PointerUp(0, {200.f, 200.f});
    Engine.Step(0.01f);
    CanvasObject->AddComponent<CanvasGroup>().Interactable = false;
    Tap({200.f, 200.f});
    EXPECT_EQ(clicks, 0);
    // A removed listener is not called.
    CanvasObject->GetComponent<CanvasGroup>()->Interactable = true;
    sub.Reset();
    Tap({200.f, 200.f});
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerEvents, UpGoesToTheDownReceiverWhereverThePointerEnds) {
    std::vector<std::string> log;
    GameObject& pad = Box("Pad", {200.f, 200.f}, {100.f, 100.f});
    WithImage(pad);
    pad.AddComponent<Receiver>(log, "pad");
    GameObject& other = Box("Other", {500.f, 200.f}, {100.f, 100.f});
    WithImage(other);
    other.AddComponent<Receiver>(log, "other");

    Tap({200.f, 200.f}, {500.f, 200.f});
    EXPECT_EQ(log, (std::vector<std::string>{"pad.Down", "pad.Up"}));

    // Two fingers at once, each its own press.
    log.clear();
    Input->PointerDown(1, {200.f, 200.f});
    Input->PointerDown(2, {500.f, 200.f});
    Engine.Step(0.01f);
    Input->PointerUp(2, {500.f, 200.f});
    Input->PointerUp(1, {200.f, 200.f});
    Engine.Step(0.01f);
    EXPECT_EQ(log, (std::vector<std::string>{"pad.Down", "other.Down", "other.Up", "pad.Up"}));
}

TEST_F(PointerEvents, DimmingLayerSwallowsTouchesOnlyWhileItReceivesHits) {
    GameObject& object = Box("Button", {200.f, 200.f}, {100.f, 50.f});
    WithImage(object);
    auto& button = object.AddComponent<Button>();
    int clicks = 0;
    Subscription sub = button.OnClick.Add([&] { ++clicks; });
    // A window's canvas over the scene's, with a full-screen dim.
    GameObject& window = ActiveScene().CreateObject<RectTransform>("Window");
    window.AddComponent<Canvas>().SortingOrder = 5;
    GameObject& dim = window.CreateChild<RectTransform>("Dim");
    RectOf(dim).Place({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    Image& dimImage = WithImage(dim);

    Tap({200.f, 200.f});
    EXPECT_EQ(clicks, 0);
    dimImage.RaycastTarget = false;
    Tap({200.f, 200.f});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEvents, ClickSoundsInTheEffectsCategoryOnlyWhenTheButtonReacts) {
    auto audio = std::make_shared<AudioManager>(AudioManagerDef{.Headless = true});
    Engine.AddSystem(audio);
    // A clip long enough to be still playing when the test looks.
    audio->AddClip(
        std::make_shared<AudioClip>("Tick", audio->Mixer().SampleRate(),
                                    std::vector<float>(audio->Mixer().SampleRate(), 0.5f)));
    GameObject& object = Box("Button", {200.f, 200.f}, {100.f, 50.f});
    WithImage(object);
    auto& button = object.AddComponent<Button>();
    button.ClickSound = "Tick";

    Tap({200.f, 200.f});
    EXPECT_EQ(audio->Mixer().PlayingCount(), 1);
    float frame[AudioMixer::Channels * 16];
    audio->SetVolume("SFX", 0.f);
    audio->Mixer().Mix(frame, 16);
    EXPECT_EQ(std::fabs(frame[0]), 0.f);  // the click is an effect

    button.Interactable = false;
    Tap({200.f, 200.f});
    Tap({500.f, 500.f}, {200.f, 200.f});
    button.Interactable = true;
    button.ClickSound.clear();
    Tap({200.f, 200.f});
    EXPECT_EQ(audio->Mixer().PlayingCount(), 1);
}
