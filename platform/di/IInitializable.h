#pragma once

namespace Platform {

/// A service bound with its interfaces whose set-up runs when its container starts (for a
/// scene container: when the scene starts).
class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual void Initialize() = 0;
};

}  // namespace Platform
