/*
 * Answers the social calls from a fixed list of ten racers, without a backend. Results go through
 * the engine's queue when there is one, otherwise straight to the callback; the failure callbacks
 * are never used.
 */
#include "game/menu/SampleSocialStorage.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Views::MainMenu {

using Modules::Cloud::LeaderboardEntry;

void SampleSocialStorage::Inject(Platform::DiContainer& container) {
    if (Platform::Engine* engine = container.GetEngine())
        _queue = &engine->Queue();
}

std::vector<LeaderboardEntry> SampleSocialStorage::Sample() {
    const struct {
        const char* Name;
        std::int64_t Value;
    } racers[] = {{"TurboTina", 1284}, {"Crashmaster", 1107}, {"", 986},     {"Player48213", 731},
                  {"Drift King", 730}, {"Bumper Bob", 512},   {"Lena", 377}, {"", 240},
                  {"Nitro_9", 96},     {"Slowpoke", 3}};
    std::vector<LeaderboardEntry> entries;
    for (const auto& racer : racers) {
        // Positions follow the array's order, so it must stay sorted by value. The fourth racer
        // gets position 4, the id 104 and, alone, a true last field.
        const int position = static_cast<int>(entries.size()) + 1;
        entries.push_back(
            {position, std::to_string(100 + position), racer.Name, racer.Value, position == 4});
    }
    return entries;
}

void SampleSocialStorage::SetDisplayName(const std::string&, Callback onSuccess, Callback) {
    if (!onSuccess)
        return;
    // Without a queue the callback runs before this call returns.
    if (_queue)
        _queue->Post(std::move(onSuccess));
    else
        onSuccess();
}

void SampleSocialStorage::GetLeaderboard(const std::string&, int count, OnLeaderboard onResult,
                                         Callback) {
    if (!onResult)
        return;
    auto entries = Sample();
    // A negative count becomes 0 before the unsigned cast, which would otherwise make it huge. So
    // -1 gives none, 3 the first three and 50 all ten.
    entries.resize(std::min(entries.size(), static_cast<std::size_t>(std::max(count, 0))));
    auto answer = [onResult = std::move(onResult), entries = std::move(entries)] {
        onResult(entries);
    };
    if (_queue)
        _queue->Post(std::move(answer));
    else
        answer();
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
