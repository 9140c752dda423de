/*
 * Keeps a keyed digest of all preference values and renews it whenever the store reports a change,
 * so a Check that computes a different one has found values altered some other way. Check then
 * asks the store about its file as well. The key is random for each detector, so digests mean
 * something only within one instance.
 */
#include "platform/anticheat/PreferencesTamperDetector.h"

#include <sodium.h>

#include "base/Assert.h"

#include <cstdint>
#include <variant>

#include "platform/prefs/Preferences.h"

namespace Platform::AntiCheat {

PreferencesTamperDetector::PreferencesTamperDetector(
    Preferences& preferences, std::function<void(const std::string&)> onDetected)
    : _preferences(preferences), _onDetected(std::move(onDetected)) {
    static const bool ready = sodium_init() >= 0;
    BUMPER_ASSERT(ready, "libsodium failed to initialise");
    randombytes_buf(_key.data(), _key.size());
    _digest = Compute();
    // The callback captures this, so the detector must stay at its address while subscribed.
    _onChange = _preferences.OnChange([this] { _digest = Compute(); });
    (void)_preferences.CheckFile();  // whatever is there now is the starting point
}

PreferencesTamperDetector::Digest PreferencesTamperDetector::Compute() const {
    crypto_generichash_state state;
    crypto_generichash_init(&state, _key.data(), _key.size(), sizeof(Digest));
    const auto feed = [&state](const void* data, std::uint64_t size) {
        // Each piece is preceded by its length, so that no two maps hash alike by shifting bytes.
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&size),
                                  sizeof size);
        crypto_generichash_update(&state, static_cast<const unsigned char*>(data), size);
    };
    for (const auto& [key, value] : _preferences.Values()) {
        feed(key.data(), key.size());
        // The type is hashed too: without it, the flag true and a text of the single byte 1 would
        // feed the same bytes.
        const std::uint64_t kind = value.index();
        feed(&kind, sizeof kind);
        if (const auto* text = std::get_if<std::string>(&value)) {
            feed(text->data(), text->size());
        } else if (const auto* flag = std::get_if<bool>(&value)) {
            const unsigned char byte = *flag ? 1 : 0;
            feed(&byte, 1);
        } else if (const auto* number = std::get_if<std::int32_t>(&value)) {
            feed(number, sizeof *number);
        }
    }
    Digest digest{};
    crypto_generichash_final(&state, digest.data(), digest.size());
    return digest;
}

void PreferencesTamperDetector::Check() {
    const Digest now = Compute();
    if (now != _digest) {
        // Stored before the handler runs: if the handler changes a preference, the digest renewed
        // by that change must not be overwritten with this older one.
        _digest = now;
        if (_onDetected)
            _onDetected("the preferences were changed in memory behind the store");
    }
    // CheckFile stands first in the condition, so it runs even when there is no handler.
    if (_preferences.CheckFile() == Preferences::FileState::Unsealed && _onDetected)
        _onDetected("the preferences file was replaced by bytes not sealed under its key");
}

}  // namespace Platform::AntiCheat
