#pragma once

namespace Game::Scripts::Bots {

/// Bound in the root container of a bot started by another client (`--bots`): the bot looks for
/// its race in the starter's level bucket, not its own, so that it meets the one who started it.
struct StarterRoom {
    int Bucket = 0;
};

}  // namespace Game::Scripts::Bots
