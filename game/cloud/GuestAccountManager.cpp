#include "game/cloud/GuestAccountManager.h"

#include <array>
#include <cstdio>
#include <random>

namespace CoreEngine::Scripts::Modules::GuestAccount {

std::string GuestAccountManager::GuestAccountId() const {
    if (!_preferences->HasKey(KEY))
        _preferences->SetString(KEY, NewGuid());
    return _preferences->GetString(KEY);
}

std::string GuestAccountManager::NewGuid() {
    // An identity must not repeat across installations, so it comes from the system's
    // entropy, never from the game's seeded generator.
    std::random_device entropy;
    std::array<unsigned char, 16> bytes{};
    for (auto& b : bytes)
        b = static_cast<unsigned char>(entropy() & 0xff);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

}  // namespace CoreEngine::Scripts::Modules::GuestAccount
