#pragma once

#include <memory>

namespace Platform::Rooms {
class RoomClient;
}

namespace CoreEngine::Scripts::Utils {

/// The one room client that the static room helpers (ServerEventHelper and the custom-property
/// helpers) work on; the composition root hands it over once.
class RoomClientAccess {
public:
    /// The client every static helper uses from now on; held weakly.
    static void Set(const std::shared_ptr<Platform::Rooms::RoomClient>& client);
    /// The client, or null before Set or once it is gone.
    static std::shared_ptr<Platform::Rooms::RoomClient> Get();

    /// For a process that runs several clients (tests): the helpers use `client` while the
    /// scope lives, then the one before.
    class Scope {
    public:
        explicit Scope(const std::shared_ptr<Platform::Rooms::RoomClient>& client);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<Platform::Rooms::RoomClient> _held;
        std::weak_ptr<Platform::Rooms::RoomClient> _previous;
    };

private:
    static std::weak_ptr<Platform::Rooms::RoomClient> _client;
};

}  // namespace CoreEngine::Scripts::Utils
