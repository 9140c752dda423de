#pragma once

namespace Platform {

/// A service bound with its interfaces whose tear-down runs when its container ends (for a
/// scene container: after the scene's objects are destroyed on unload).
class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

}  // namespace Platform
