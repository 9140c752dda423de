#pragma once

namespace Platform {

class DiContainer;
class SignalBus;

/// Puts a signal bus into a container: the root container's installer does this once, and
/// every container later created below it (each scene's) gets a bus of its own over its
/// parent's, so that signals declared there go with it.
class SignalBusInstaller {
public:
    /// Binds the container's SignalBus (over the parent container's bus, when there is one)
    /// and arranges child buses for its children. A second call returns the same bus.
    static SignalBus& Install(DiContainer& container);
};

}  // namespace Platform
