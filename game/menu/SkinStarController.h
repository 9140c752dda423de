#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace CoreEngine::Scripts::Views::MainMenu {

/// The three star lines of the skin on show: each line lights its first stars.
class SkinStarController final : public Platform::Component {
public:
    /// Three lit-star objects per line, first to last.
    std::vector<Platform::Ref<Platform::GameObject>> Line0, Line1, Line2;

    /// Hides every star of the line, then shows the first `value` (0 to 3).
    void SetLine0(int value) { SetLine(Line0, value); }
    void SetLine1(int value) { SetLine(Line1, value); }
    void SetLine2(int value) { SetLine(Line2, value); }

protected:
    bool RunsPerFrame() const override { return false; }

private:
    static void SetLine(const std::vector<Platform::Ref<Platform::GameObject>>& line, int value);
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
