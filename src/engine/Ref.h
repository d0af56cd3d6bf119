// Safe references: an identity and a generation that read as empty once their target is gone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Base of everything a safe reference can point at (scene objects, components, tweens).
// Registers itself on construction and unregisters on destruction; never copied.
class Tracked {
public:
    Tracked();
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked();

    uint32_t Slot() const { return _slot; }
    uint32_t Generation() const { return _generation; }

private:
    uint32_t _slot;
    uint32_t _generation;
};

namespace registry {
// The live object in `slot` if it still has `generation`, else null.
Tracked* Lookup(uint32_t slot, uint32_t generation);
// Number of tracked objects alive right now (for tests and leak checks).
int LiveCount();
}  // namespace registry

// A reference that may outlive its target; Get() is null after the target is destroyed.
// Raw pointers obtained from Get() are valid only within the current call.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) {
        if (target) {
            _slot = target->Slot();
            _generation = target->Generation();
        }
    }
    template <class U>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const {
        if (_slot == k_None) return nullptr;
        return static_cast<T*>(registry::Lookup(_slot, _generation));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return _slot == o._slot && _generation == o._generation; }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        _slot = k_None;
        _generation = 0;
    }
    // True when this reference was never set (as opposed to set and then destroyed).
    bool IsUnset() const { return _slot == k_None; }

private:
    static constexpr uint32_t k_None = 0xffffffffu;
    uint32_t _slot = k_None;
    uint32_t _generation = 0;
};

}  // namespace engine
