#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/Result.h"

namespace Platform {

/// One stored preference: a text, a bool or an int.
using PreferenceValue = std::variant<std::string, bool, std::int32_t>;
/// Every preference of a store, by key.
using PreferenceMap = std::map<std::string, PreferenceValue, std::less<>>;

/// The on-disk form of the preferences: the values, sealed with libsodium's secretbox under the
/// installation's key. This keeps values out of reach of a text editor and makes any edit fail
/// authentication; it is not secrecy from the local user, who can read the key file.
class PreferencesCodec {
public:
    static constexpr std::size_t KeySize = 32;
    using Key = std::array<unsigned char, KeySize>;

    /// Largest sealed store read or written, in bytes; a bigger file is treated as damaged.
    static constexpr std::size_t MaxSealedSize = 16 * 1024 * 1024;

    /// A fresh random key.
    static Key NewKey();

    /// The size in bytes that Seal gives for the values.
    static std::size_t SealedSize(const PreferenceMap& values);

    /// The sealed bytes of the values, with a fresh random nonce.
    static std::vector<unsigned char> Seal(const PreferenceMap& values, const Key& key);

    /// The values of sealed bytes; an error naming the fault for anything this code did not write
    /// under this key.
    static Result<PreferenceMap> Open(std::span<const unsigned char> sealed, const Key& key);
};

}  // namespace Platform
