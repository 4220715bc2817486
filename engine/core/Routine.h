#pragma once
// Timed routines: C++20 coroutines that a behaviour starts and the frame loop resumes.
//
//   Routine Door::Motion() {
//       while (Opening()) { ...; co_await NextFrame(); }
//   }
//   start_routine(Motion());
//
// A routine belongs to the behaviour that started it (its owner) and, when it is a member function
// of a component, also remembers that component (the object whose code it runs). It never resumes
// once either is destroyed, once its owner's object is inactive, or once it has been stopped.
// Awaitables must be awaited directly (`co_await WaitSeconds(1)`); coroutine lambdas must not
// capture anything, since the closure may be gone before the routine resumes.
#include "engine/core/Coroutine.h"
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"

namespace engine {

class Behaviour;

// Names a started routine. Reads as not running once it has ended or been stopped.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;

    bool running() const;
    explicit operator bool() const { return running(); }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

    // co_await handle: resumes in the frame the routine ends (or the next routine phase if stopped).
    bool await_ready() const { return !running(); }
    template <class P>
    bool await_suspend(co::coroutine_handle<P> h);
    void await_resume() const noexcept {}
};

class Routine {
public:
    struct promise_type {
        promise_type() = default;
        // The first parameter of a member coroutine is the object itself: remember it when it is
        // part of the scene, so the routine dies with it.
        template <class Self, class... Args>
        explicit promise_type(Self& self, Args&...) {
            if constexpr (std::is_base_of_v<Object, std::remove_cvref_t<Self>>) {
                self_index = self.handle_index();
                self_generation = self.handle_generation();
            }
        }
        Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        uint32_t self_index = 0;
        uint32_t self_generation = 0;
        uint32_t id = 0;  // slot in the routine table once started
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle release() { return std::exchange(h_, {}); }

    // co_await Inner(): runs the inner routine under the same owner and resumes when it ends.
    bool await_ready() const noexcept { return !h_; }
    bool await_suspend(Handle outer);
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

namespace detail {
enum class WaitKind : uint8_t { None, Frame, Scaled, Real, Condition, EndOfFrame, Routine, Ready };
using Predicate = bool (*)(void*);
void wait_simple(uint32_t routine, WaitKind kind, double seconds);
void wait_condition(uint32_t routine, Predicate test, void* context, bool negate);
bool wait_routine(uint32_t routine, RoutineHandle target);
}  // namespace detail

template <class P>
bool RoutineHandle::await_suspend(co::coroutine_handle<P> h) {
    return detail::wait_routine(h.promise().id, *this);
}

// Resumes in the next frame's routine phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::wait_simple(h.promise().id, detail::WaitKind::Frame, 0); }
    void await_resume() const noexcept {}
};

// Scaled game time; never resumes while the time scale is 0.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::wait_simple(h.promise().id, detail::WaitKind::Scaled, seconds); }
    void await_resume() const noexcept {}
};

// Real time, unaffected by the time scale.
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::wait_simple(h.promise().id, detail::WaitKind::Real, seconds); }
    void await_resume() const noexcept {}
};

// After drawing, at the very end of the frame.
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::wait_simple(h.promise().id, detail::WaitKind::EndOfFrame, 0); }
    void await_resume() const noexcept {}
};

// Tested at once, then once per frame in the routine phase.
template <class F>
struct WaitUntil {
    F test;
    bool await_ready() { return static_cast<bool>(test()); }
    void await_suspend(Routine::Handle h) { detail::wait_condition(h.promise().id, &call, this, false); }
    void await_resume() const noexcept {}
    static bool call(void* self) { return static_cast<bool>(static_cast<WaitUntil*>(self)->test()); }
};
template <class F>
WaitUntil(F) -> WaitUntil<F>;

template <class F>
struct WaitWhile {
    F test;
    bool await_ready() { return !static_cast<bool>(test()); }
    void await_suspend(Routine::Handle h) { detail::wait_condition(h.promise().id, &call, this, true); }
    void await_resume() const noexcept {}
    static bool call(void* self) { return static_cast<bool>(static_cast<WaitWhile*>(self)->test()); }
};
template <class F>
WaitWhile(F) -> WaitWhile<F>;

}  // namespace engine
