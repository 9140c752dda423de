#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Platform::AntiCheat {

/// Notices values changed in memory behind the program's back (a memory editor): it keeps an
/// obscured copy of each guarded value that only the program's own changes update, and compares
/// the value with it on each Check. The program must call Accept after every change it makes
/// itself, before the next Check. Main thread only.
class MemoryTamperDetector {
public:
    /// Reads the guarded value now.
    using Reader = std::function<double()>;

    /// `onDetected` gets the name of a value that changed behind the program's back.
    explicit MemoryTamperDetector(std::function<void(const std::string& name)> onDetected);

    /// Guards the value read by `read` under a name; its reading now is the accepted one.
    /// Replaces a guard of the same name.
    void Guard(const std::string& name, Reader read);
    /// Stops guarding the value; nothing when it is not guarded.
    void Release(const std::string& name);
    bool IsGuarded(const std::string& name) const { return _guards.count(name) != 0; }
    /// The program changed the value itself: its reading now becomes the accepted one.
    void Accept(const std::string& name);
    /// Compares each guarded value with its accepted reading, bit for bit. Each one that differs
    /// is reported once: its new reading is accepted then.
    void Check();

private:
    struct Guarded {
        Reader Read;
        std::uint64_t Masked = 0;  // the accepted reading's bits under the mask
        std::uint64_t Tag = 0;     // keyed hash of the accepted bits
    };

    void Store(Guarded& guarded, std::uint64_t bits) const;
    bool Holds(const Guarded& guarded, std::uint64_t bits) const;
    std::uint64_t TagOf(std::uint64_t bits) const;
    static std::uint64_t BitsOf(double value);

    std::function<void(const std::string&)> _onDetected;
    std::map<std::string, Guarded> _guards;
    std::uint64_t _mask = 0;
    unsigned char _key[16] = {};
};

}  // namespace Platform::AntiCheat
