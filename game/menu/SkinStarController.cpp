#include "game/menu/SkinStarController.h"

namespace CoreEngine::Scripts::Views::MainMenu {

void SkinStarController::SetLine(const std::vector<Platform::Ref<Platform::GameObject>>& line,
                                 int value) {
    for (const auto& star : line)
        if (star)
            star->SetActive(false);
    // A value past the line lights it all rather than reading past it.
    for (int i = 0; i < value && i < static_cast<int>(line.size()); ++i)
        if (line[static_cast<std::size_t>(i)])
            line[static_cast<std::size_t>(i)]->SetActive(true);
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
