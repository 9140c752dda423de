#pragma once

namespace CoreEngine::Scripts::Commands::Cloud {

/// Bound to CloudSignal::MarkAsHackerSignal; the mark itself is set and saved by
/// HackerService, so there is nothing left to do here.
class PlayerMarkAsHackerCommand {
public:
    void Execute() {}
};

}  // namespace CoreEngine::Scripts::Commands::Cloud
