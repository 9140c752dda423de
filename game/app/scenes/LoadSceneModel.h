#pragma once

#include <string>

namespace CoreEngine::Scripts::Managers {

/// The target of the current (or last) scene change.
class LoadSceneModel {
public:
    std::string ActualLevel;
};

}  // namespace CoreEngine::Scripts::Managers
