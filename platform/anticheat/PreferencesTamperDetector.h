#pragma once

#include <array>
#include <functional>
#include <string>

#include "base/Subscription.h"

namespace Platform {
class Preferences;
}

namespace Platform::AntiCheat {

/// Notices tampering with the protected preferences while the game runs: values changed in
/// memory without going through the store (a memory editor), and a store file replaced by bytes
/// that were not sealed under the installation's key (an editor at work on the file). The store
/// replaces its file atomically, so neither can come from a crash; another process of the same
/// profile seals what it writes and is not taken for tampering. A file already damaged when the
/// store opened it is the store's to repair, not reported here: it may be an old disk fault.
/// Main thread only; the store must outlive the detector.
class PreferencesTamperDetector {
public:
    /// `onDetected` gets a few words saying what was found.
    PreferencesTamperDetector(Preferences& preferences,
                              std::function<void(const std::string& what)> onDetected);

    /// Compares the values with their digest from the store's last change, and the file with
    /// what the store last read or wrote. Each finding is reported once.
    void Check();

private:
    using Digest = std::array<unsigned char, 32>;
    Digest Compute() const;

    Preferences& _preferences;
    std::function<void(const std::string&)> _onDetected;
    Subscription _onChange;
    std::array<unsigned char, 32> _key{};
    Digest _digest{};
};

}  // namespace Platform::AntiCheat
