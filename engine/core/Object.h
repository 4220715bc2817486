#pragma once
// Base of everything with a lifetime in the scene (objects and components), and the checked weak
// reference that game code keeps instead of a pointer.
#include <cstdint>
#include <type_traits>

namespace engine {

class Object;

namespace detail {
// Slot table: a reference is (index, generation); a slot's generation moves on when its object is
// freed, so stale references read as absent instead of dangling.
struct HandleSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
Object* lookup_handle(uint32_t index, uint32_t generation);
}  // namespace detail

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint32_t handle_index() const { return index_; }
    uint32_t handle_generation() const { return generation_; }

protected:
    Object();

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// A weak, checked reference. Reads as absent (false, get() == nullptr) once its target has been
// destroyed, which happens at the end of the frame in which destruction was asked.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit on purpose, so `Ref<T> r = &component;` reads naturally
        if (target) {
            index_ = target->handle_index();
            generation_ = target->handle_generation();
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(detail::lookup_handle(index_, generation_));
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }

    // Same target (two absent references are equal only if both were null or pointed at one target).
    friend bool operator==(const Ref& a, const Ref& b) { return a.index_ == b.index_ && a.generation_ == b.generation_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

    void reset() { index_ = 0, generation_ = 0; }

private:
    T* checked() const;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

namespace detail {
[[noreturn]] void absent_reference_used();
}

template <class T>
T* Ref<T>::checked() const {
    T* p = get();
    if (!p) detail::absent_reference_used();
    return p;
}

// Checked downcast of a reference; absent when the target is not a U.
template <class U, class T>
Ref<U> ref_cast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace engine
