#pragma once

#include <memory>

namespace Platform {

/// Makes or holds the one object behind a binding. Several contracts (a class and its
/// interfaces) may share one provider, and so one object.
class Provider {
public:
    virtual ~Provider() = default;
    /// The object as its concrete class (type-erased), made on first need; never null.
    virtual std::shared_ptr<void> Get() = 0;
    /// The object when it exists (made or given), without making or injecting it; else null.
    virtual std::shared_ptr<void> Peek() const = 0;
    /// Instance providers only: hand the instance out without injecting it. False elsewhere.
    virtual bool SkipInjection() { return false; }
};

}  // namespace Platform
