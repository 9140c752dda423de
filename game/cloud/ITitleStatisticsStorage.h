#pragma once

#include <string>

namespace CoreEngine::Scripts::Modules::Cloud {

/// The player's statistics on the backend; reports are fire-and-forget.
class ITitleStatisticsStorage {
public:
    virtual ~ITitleStatisticsStorage() = default;
    virtual void UpdateStatistics(const std::string& name, int value) = 0;
};

}  // namespace CoreEngine::Scripts::Modules::Cloud
