#include "platform/anticheat/MemoryTamperDetector.h"

#include <sodium.h>

#include "base/Assert.h"

#include <cstring>
#include <vector>

namespace Platform::AntiCheat {

MemoryTamperDetector::MemoryTamperDetector(std::function<void(const std::string&)> onDetected)
    : _onDetected(std::move(onDetected)) {
    static const bool ready = sodium_init() >= 0;
    BUMPER_ASSERT(ready, "libsodium failed to initialise");
    // The copy is masked so that a scan of memory for the value does not find it as well.
    randombytes_buf(&_mask, sizeof _mask);
    randombytes_buf(_key, sizeof _key);
}

std::uint64_t MemoryTamperDetector::BitsOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::uint64_t MemoryTamperDetector::TagOf(std::uint64_t bits) const {
    unsigned char hash[crypto_shorthash_BYTES];
    crypto_shorthash(hash, reinterpret_cast<const unsigned char*>(&bits), sizeof bits, _key);
    std::uint64_t tag = 0;
    std::memcpy(&tag, hash, sizeof tag);
    return tag;
}

void MemoryTamperDetector::Store(Guarded& guarded, std::uint64_t bits) const {
    guarded.Masked = bits ^ _mask;
    guarded.Tag = TagOf(bits);
}

bool MemoryTamperDetector::Holds(const Guarded& guarded, std::uint64_t bits) const {
    // Both the masked copy and its tag must agree, so editing either copy is noticed too.
    return (guarded.Masked ^ _mask) == bits && guarded.Tag == TagOf(bits);
}

void MemoryTamperDetector::Guard(const std::string& name, Reader read) {
    Guarded& guarded = _guards[name];
    guarded.Read = std::move(read);
    Store(guarded, BitsOf(guarded.Read()));
}

void MemoryTamperDetector::Release(const std::string& name) {
    _guards.erase(name);
}

void MemoryTamperDetector::Accept(const std::string& name) {
    const auto found = _guards.find(name);
    if (found != _guards.end())
        Store(found->second, BitsOf(found->second.Read()));
}

void MemoryTamperDetector::Check() {
    std::vector<std::string> altered;
    for (auto& [name, guarded] : _guards) {
        const std::uint64_t bits = BitsOf(guarded.Read());
        if (Holds(guarded, bits))
            continue;
        Store(guarded, bits);
        altered.push_back(name);
    }
    // Reported after the walk: a handler may guard or release values.
    for (const std::string& name : altered)
        if (_onDetected)
            _onDetected(name);
}

}  // namespace Platform::AntiCheat
