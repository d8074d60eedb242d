// Weak handles to scene objects and components: a Ref reads as absent once its target is destroyed.
#pragma once

#include <memory>
#include <type_traits>

namespace platform {

// Shared between a scene object (or component) and every Ref to it. The engine clears `alive` at the
// moment the target's destruction takes effect, before the memory goes away.
struct LifeToken {
    bool alive = true;
};

// A weak handle. Compare and test it like a pointer; it never keeps its target alive.
// Main thread only, like the scene itself.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // From a live target (or nullptr). T must expose `const std::shared_ptr<LifeToken>& Life() const`.
    Ref(T* target) : m_Target(target), m_Life(target ? target->Life() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_Target(other.GetUnchecked()), m_Life(other.LifeOf()) {}

    // The target, or nullptr once it has been destroyed (or was never set).
    T* Get() const { return (m_Life && m_Life->alive) ? m_Target : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() {
        m_Target = nullptr;
        m_Life.reset();
    }

    // For conversions between Ref types only.
    T* GetUnchecked() const { return m_Target; }
    const std::shared_ptr<LifeToken>& LifeOf() const { return m_Life; }

private:
    T* m_Target = nullptr;
    std::shared_ptr<LifeToken> m_Life;
};

// A dynamic cast through a Ref: absent when the target is absent or of another kind.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& from) {
    return Ref<To>(dynamic_cast<To*>(from.Get()));
}

}  // namespace platform
