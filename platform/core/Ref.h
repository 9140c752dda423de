#pragma once

#include <memory>
#include <type_traits>

namespace Platform {

/// Base of everything a scene owns (objects and components). Its life token lets a Ref tell
/// that the thing is gone without owning it.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    /// Expires when this object is destroyed.
    std::weak_ptr<void> LifeToken() const { return _life; }

private:
    std::shared_ptr<char> _life = std::make_shared<char>(0);
};

/// A handle to an object or component that reads empty once it is destroyed. Keep one across
/// frames instead of a raw pointer.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            _target = target;
            _life = static_cast<const Object*>(target)->LifeToken();
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : _target(other.Get()), _life(other.Token()) {}

    /// The target, or nullptr once it has been destroyed (or was never set).
    T* Get() const { return _life.expired() ? nullptr : _target; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() {
        _target = nullptr;
        _life.reset();
    }
    const std::weak_ptr<void>& Token() const { return _life; }

private:
    T* _target = nullptr;
    std::weak_ptr<void> _life;
};

}  // namespace Platform
