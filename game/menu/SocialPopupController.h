#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/cloud/ISocialStorage.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class GameObject;
class Image;
class Text;
}  // namespace Platform

namespace CoreEngine::Scripts::Configs {
class DataHolder;
}
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}
namespace CoreEngine::Scripts::Modules::Vocabulary {
class Vocabulary;
}

namespace CoreEngine::Scripts::Views::MainMenu {

/// The social popup: the player's nickname and level over the leaderboard of race wins. On
/// opening it sends the nickname as the player's display name, then reads the best ten; until
/// the answer it shows a loading line, and on any failure says the list is unavailable (no
/// reconnection). Without a game state or configuration bound (a gallery before login) it
/// shows what it has.
class SocialPopupController final : public Platform::Component {
public:
    static constexpr const char* Statistic = "daily_end_race";
    static constexpr int RowCount = 10;

    /// One line of the list; set where the template is built.
    struct Row {
        Platform::Ref<Platform::GameObject> Root;
        Platform::Ref<Platform::Image> Background;
        Platform::Ref<Platform::Image> Medal;  // behind the position of the best three
        Platform::Ref<Platform::Text> Position;
        Platform::Ref<Platform::Text> Name;
        Platform::Ref<Platform::Text> Value;
    };

    // Set where the template is built.
    Platform::Ref<Platform::Text> Nickname;
    Platform::Ref<Platform::Text> Level;
    Platform::Ref<Platform::GameObject> LevelBadge;  // hidden when the level is not known
    Platform::Ref<Platform::Text> Status;            // loading, unavailable or empty list
    Platform::Ref<Platform::GameObject> Spinner;
    std::vector<Row> Rows;

    /// _vocabulary; _socialStorage, _playerGamestate and _dataHolder when bound.
    void Inject(Platform::DiContainer& container) override;
    void Start() override;

    /// What the rows show now, "position name value" each; for tests and logs.
    std::vector<std::string> ShownRows() const;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    void ShowPlayer();
    void ReadLeaderboard();
    void ShowLeaderboard(const std::vector<Modules::Cloud::LeaderboardEntry>& entries);
    void ShowStatus(const std::string& ids, bool loading);

    std::shared_ptr<Modules::Vocabulary::Vocabulary> _vocabulary;
    std::shared_ptr<Modules::Cloud::ISocialStorage> _socialStorage;
    std::shared_ptr<Modules::BasePlayerGamestate::PlayerGamestate> _playerGamestate;
    std::shared_ptr<Configs::DataHolder> _dataHolder;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
