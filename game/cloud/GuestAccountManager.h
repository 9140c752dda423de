#pragma once

#include <memory>
#include <string>

#include "platform/di/DiContainer.h"
#include "platform/prefs/Preferences.h"

namespace CoreEngine::Scripts::Modules::GuestAccount {

/// The device's guest identity: made once, at the first read, and kept in the preferences.
class GuestAccountManager {
public:
    void Inject(Platform::DiContainer& container) {
        _preferences = container.Resolve<Platform::Preferences>();
    }

    /// The identity (36 characters: lowercase hex in groups of 8-4-4-4-12); made on first use.
    std::string GuestAccountId() const;

private:
    static constexpr const char* KEY = "guest_account_id";
    static std::string NewGuid();

    std::shared_ptr<Platform::Preferences> _preferences;
};

}  // namespace CoreEngine::Scripts::Modules::GuestAccount
