/*
 * Builds the connecting screen: first the canvas with its backdrop, texts, spinner and Back
 * button, then one object with the two networking components. The widgets are passive here;
 * PhotonConnectToGame receives references to the status label and the button and drives them.
 */
#include "game/rooms/ConnectToGameScene.h"

#include "game/rooms/PhotonConnectToGame.h"
#include "game/rooms/PhotonConnectToMaster.h"
#include "game/ui/popups/PopupWidgets.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteShapes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

namespace CoreEngine::Scripts::Modules::Game {

using namespace Platform::UiBuilder;

void ConnectToGameScene::Fill(Platform::Scene& scene) {
    Platform::GameObject& canvas = CreateCanvas(scene, "Canvas");
    AddImage(Stretch(canvas, "Backdrop"), Platform::Sprites::Square, BackdropColour, false);
    Label(canvas, "Searching for a race…", {0.f, -200.f}, {1280.f, 90.f}, 56.f,
          Platform::TextAnchor::MiddleCenter, TitleColour)
        .Bold = true;
    // Starts empty; PhotonConnectToGame writes the room's name into it when it starts.
    Platform::Text& status = Label(canvas, "", {0.f, -290.f}, {1280.f, 40.f}, 26.f,
                                   Platform::TextAnchor::MiddleCenter, Muted);
    status.RichText = false;  // the room's name comes from the configuration, never markup
    Views::Popups::PopupWidgets::Spinner(canvas, {0.f, -40.f}, 44.f);
    Platform::Button& back =
        MakeButton(canvas, "Back", {540.f, -560.f}, {200.f, 64.f}, {0.75f, 0.3f, 0.28f, 1.f});

    Platform::GameObject& connect = scene.CreateObject("PhotonConnect");
    connect.AddComponent<PhotonConnectToMaster>();
    auto& toGame = connect.AddComponent<PhotonConnectToGame>();
    // PhotonConnectToGame reads both references in its Start, so they must be set before that
    // runs. A null one is skipped there: without the button there would be no way to cancel.
    toGame.Status = status;
    toGame.BackButton = back;
}

}  // namespace CoreEngine::Scripts::Modules::Game
