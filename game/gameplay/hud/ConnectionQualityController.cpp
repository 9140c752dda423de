/*
 * Shows the room connection's round trip and loss as one coloured line at the top right. Start
 * makes the canvas and the label and fills it at once; Update then adds up unscaled frame time and
 * calls Refresh each time RefreshSeconds have passed, so the line stays current while game time is
 * slowed or stopped. Refresh asks the client for its quality and lets Describe turn it into words
 * and a colour.
 */
#include "game/gameplay/hud/ConnectionQualityController.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/RoomClient.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

namespace Game::Scripts {
namespace {

// A round trip and a loss a player hardly notices, and ones past which copies lag or stutter.
constexpr double GoodRoundTripMs = 120;
constexpr double PoorRoundTripMs = 250;
constexpr double GoodLoss = 0.02;
constexpr double PoorLoss = 0.08;

constexpr Platform::Color Green{0.45f, 0.9f, 0.45f, 1.f};
constexpr Platform::Color Yellow{1.f, 0.82f, 0.3f, 1.f};
constexpr Platform::Color Red{1.f, 0.4f, 0.35f, 1.f};
constexpr Platform::Color Grey{0.65f, 0.65f, 0.65f, 1.f};

}  // namespace

ConnectionQualityController::Reading ConnectionQualityController::Describe(
    const std::optional<Platform::Rooms::ConnectionPump::LinkQuality>& quality) {
    if (!quality)
        return {"offline", Grey};
    const long ms = std::lround(quality->RoundTripMs);
    const long loss = std::lround(quality->Loss * 100);
    Platform::Color colour = Green;
    // One bad figure is enough, and red is tested first. The limits are strict and compare
    // unrounded values: 120 ms is still green, while 120.4 ms reads "120 ms" in yellow.
    if (quality->RoundTripMs > PoorRoundTripMs || quality->Loss > PoorLoss) {
        colour = Red;
    } else if (quality->RoundTripMs > GoodRoundTripMs || quality->Loss > GoodLoss) {
        colour = Yellow;
    }
    return {std::to_string(ms) + " ms  " + std::to_string(loss) + "% loss", colour};
}

void ConnectionQualityController::Inject(Platform::DiContainer& container) {
    // With no client bound the pointer stays null, which Refresh treats as no connection.
    if (container.HasBinding<Platform::Rooms::RoomClient>())
        _client = container.Resolve<Platform::Rooms::RoomClient>();
}

void ConnectionQualityController::Start() {
    Platform::GameObject& canvas =
        Platform::UiBuilder::CreateCanvas(GetGameObject().GetScene(), "ConnectionQuality", 20);
    Platform::GameObject& line = Platform::UiBuilder::Element(
        canvas, "Line", {-16.f, -12.f}, {260.f, 28.f}, {1.f, 1.f}, {1.f, 1.f});
    _label = Platform::UiBuilder::AddText(line, "", 18.f, Platform::TextAnchor::MiddleRight);
    _label->RichText = false;
    _label->RaycastTarget = false;
    Refresh();
}

void ConnectionQualityController::Update() {
    _sinceRefresh += GetEngine().GetTime().UnscaledDeltaTime;
    if (_sinceRefresh >= RefreshSeconds)
        Refresh();
}

void ConnectionQualityController::Refresh() {
    // Set to zero, not reduced by the interval, so one long frame brings one refresh and not a run
    // of them.
    _sinceRefresh = 0.f;
    Platform::Text* text = _label.Get();
    if (!text)
        return;
    const Reading reading = Describe(_client ? _client->Quality() : std::nullopt);
    text->Value = reading.Text;
    text->Color = reading.Colour;
}

}  // namespace Game::Scripts
