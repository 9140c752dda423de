#pragma once

#include <memory>
#include <utility>

namespace CoreEngine::Scripts::InitApplication {

/// The life of a load action, for the callbacks it hands out: a backend answer or a popup
/// button may come after the pipeline that owned the action has gone with its scene, and then
/// does nothing.
class ActionLife {
public:
    /// Wraps `call` so that it runs only while this life lasts.
    template <typename F>
    auto Guard(F call) const {
        return [life = std::weak_ptr<const int>(_token), call = std::move(call)](auto&&... args) {
            if (!life.expired())
                call(std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<const int> _token = std::make_shared<const int>(0);
};

}  // namespace CoreEngine::Scripts::InitApplication
