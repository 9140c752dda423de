#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "platform/backend/BackendClient.h"
#include "platform/core/MainThreadQueue.h"

namespace TestSupport {

/// The game-state document a backend holds for a guest, read by logging in with its id as
/// another client would; empty when it has none or no answer came within `seconds`.
inline std::string StoredGamestate(const std::string& url, const std::string& guestId,
                                   double seconds) {
    Platform::MainThreadQueue queue;
    Platform::Backend::BackendClientOptions options;
    options.BaseUrl = url;
    Platform::Backend::BackendClient reader(options, queue);
    reader.SetTitleId("bumper-rally");
    bool done = false;
    std::string document;
    reader.LoginWithCustomId(
        guestId, false,
        [&](const auto&) {
            reader.GetUserData(
                {"base_player_gamestate"},
                [&](const Protocol::Backend::KeyValueResponse& r) {
                    if (r.Data.count("base_player_gamestate"))
                        document = r.Data.at("base_player_gamestate");
                    done = true;
                },
                [&](const auto&) { done = true; });
        },
        [&](const auto&) { done = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        queue.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return document;
}

}  // namespace TestSupport
