/*
 * Fills the social popup in stages. Start shows the player's own name and level with a loading
 * text, then sends the nick to the social storage and reads the leaderboard once that has
 * succeeded; without a nick it reads the leaderboard at once. An answer ends either in
 * ShowLeaderboard or in a status text. A status with an id hides the rows, so a message and old
 * rows are not shown together.
 */
#include "game/menu/SocialPopupController.h"

#include "base/Log.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/LevelConfig.h"
#include "game/ui/Vocabulary.h"
#include "game/util/NumberFormat.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Views::MainMenu {

using Modules::Cloud::LeaderboardEntry;
using Platform::Color;

namespace {

constexpr Color GoldMedal{1.f, 0.8f, 0.22f, 1.f};
constexpr Color SilverMedal{0.78f, 0.81f, 0.87f, 1.f};
constexpr Color BronzeMedal{0.85f, 0.53f, 0.3f, 1.f};
constexpr Color RowColour{1.f, 1.f, 1.f, 0.05f};
constexpr Color OddRowColour{1.f, 1.f, 1.f, 0.09f};
constexpr Color OwnRowColour{0.25f, 0.55f, 0.95f, 0.55f};
constexpr Color PositionColour{0.84f, 0.87f, 0.94f, 1.f};
constexpr Color OnMedalColour{0.13f, 0.15f, 0.22f, 1.f};

}  // namespace

// Only the vocabulary is used without a null check. Without a storage the popup reports itself
// unavailable, without a gamestate it shows the default name, and without either the gamestate or
// the data holder it shows no level.
void SocialPopupController::Inject(Platform::DiContainer& container) {
    _vocabulary = container.Resolve<Modules::Vocabulary::Vocabulary>();
    _socialStorage = container.TryResolve<Modules::Cloud::ISocialStorage>();
    _playerGamestate = container.TryResolve<Modules::BasePlayerGamestate::PlayerGamestate>();
    _dataHolder = container.TryResolve<Configs::DataHolder>();
}

void SocialPopupController::Start() {
    ShowPlayer();
    // Set before any request, so an answer that comes within the call itself is not overwritten by
    // the loading text.
    ShowStatus("IDS_SOCIAL_LOADING", true);
    if (!_socialStorage) {
        Platform::Log::Error("SocialPopupController: no social storage bound");
        ShowStatus("IDS_SOCIAL_UNAVAILABLE", false);
        return;
    }
    const auto nick = _playerGamestate ? _playerGamestate->Nick.Value() : std::nullopt;
    if (!nick || nick->empty()) {
        ReadLeaderboard();
        return;
    }
    // The popup may be closed before an answer comes; the answer then finds nobody.
    Platform::Ref<SocialPopupController> self(this);
    // The leaderboard waits for the name to be accepted; if that fails, it is not read at all.
    _socialStorage->SetDisplayName(
        *nick,
        [self] {
            if (self)
                self->ReadLeaderboard();
        },
        [self] {
            if (self)
                self->ShowStatus("IDS_SOCIAL_UNAVAILABLE", false);
        });
}

void SocialPopupController::ShowPlayer() {
    const auto nick = _playerGamestate ? _playerGamestate->Nick.Value() : std::nullopt;
    if (Nickname)
        Nickname->Value = nick && !nick->empty() ? *nick : _vocabulary->Get("IDS_SOCIAL_DRIVER");
    const auto levels = _dataHolder ? _dataHolder->GetConfig<Configs::LevelConfig>() : nullptr;
    // Experience becomes a level only through LevelConfig, so both sources are needed; otherwise
    // the text is emptied and the badge hidden.
    const bool known = levels && _playerGamestate;
    if (Level) {
        Level->Value = known ? _vocabulary->Get("IDS_LEVEL") + " " +
                                   std::to_string(levels->GetLevel(_playerGamestate->Xp.Value()))
                             : std::string();
    }
    if (LevelBadge)
        LevelBadge->SetActive(known);
}

// Needs _socialStorage, which Start has checked before either of its paths leads here.
void SocialPopupController::ReadLeaderboard() {
    Platform::Ref<SocialPopupController> self(this);
    _socialStorage->GetLeaderboard(
        Statistic, RowCount,
        [self](const std::vector<LeaderboardEntry>& entries) {
            if (self)
                self->ShowLeaderboard(entries);
        },
        [self] {
            if (self)
                self->ShowStatus("IDS_SOCIAL_UNAVAILABLE", false);
        });
}

void SocialPopupController::ShowLeaderboard(const std::vector<LeaderboardEntry>& entries) {
    if (entries.empty()) {
        ShowStatus("IDS_SOCIAL_EMPTY", false);
        return;
    }
    // An empty id clears the text and stops the spinner but leaves the rows alone, as the loop
    // below sets each of them.
    ShowStatus({}, false);
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        Row& row = Rows[i];
        // Entries beyond the last row are dropped, and rows beyond the last entry are hidden: 3
        // entries in 5 rows hide the rows at index 3 and 4.
        const bool shown = i < entries.size();
        if (row.Root)
            row.Root->SetActive(shown);
        if (!shown)
            continue;
        const LeaderboardEntry& entry = entries[i];
        // Positions count from 1. This range also keeps the colour index below within 0 to 2:
        // position 2 takes colours[1], the silver one.
        const bool medal = entry.Position >= 1 && entry.Position <= 3;
        // The local player's colour wins over the striping, which otherwise goes by the row's
        // index and not by the entry's position.
        if (row.Background)
            row.Background->Color =
                entry.IsLocalPlayer ? OwnRowColour : (i % 2 ? OddRowColour : RowColour);
        if (row.Medal) {
            row.Medal->GetGameObject().SetActive(medal);
            if (medal) {
                const Color colours[] = {GoldMedal, SilverMedal, BronzeMedal};
                row.Medal->Color = colours[entry.Position - 1];
            }
        }
        if (row.Position) {
            row.Position->Value = std::to_string(entry.Position);
            row.Position->Color = medal ? OnMedalColour : PositionColour;
        }
        if (row.Name) {
            row.Name->Value = entry.DisplayName.empty() ? _vocabulary->Get("IDS_SOCIAL_DRIVER")
                                                        : entry.DisplayName;
            row.Name->Bold = entry.IsLocalPlayer;
        }
        if (row.Value)
            row.Value->Value = Utils::NumberFormat::Grouped(entry.Value);
    }
}

void SocialPopupController::ShowStatus(const std::string& ids, bool loading) {
    if (Status)
        Status->Value = ids.empty() ? std::string() : _vocabulary->Get(ids);
    if (Spinner)
        Spinner->SetActive(loading);
    if (ids.empty())
        return;
    for (Row& row : Rows)
        if (row.Root)
            row.Root->SetActive(false);
}

// Reads the texts back from the widgets, one string per active row: position, name and value with
// spaces between. A missing widget leaves its part empty, but the spaces stay.
std::vector<std::string> SocialPopupController::ShownRows() const {
    std::vector<std::string> shown;
    for (const Row& row : Rows) {
        if (!row.Root || !row.Root->ActiveSelf())
            continue;
        shown.push_back((row.Position ? row.Position->Value : "") + " " +
                        (row.Name ? row.Name->Value : "") + " " +
                        (row.Value ? row.Value->Value : ""));
    }
    return shown;
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
