#include "engine/core/Routine.h"

#include <deque>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"

namespace engine {

using detail::WaitKind;

namespace {

// Waits shorter than this past their due time count as due (sums of frame times are inexact).
constexpr double kTimeSlack = 1e-6;

struct State {
    Routine::Handle h;
    World* world = nullptr;
    uint32_t generation = 1;
    bool used = false;
    bool running = false;
    bool stopped = false;
    Ref<Behaviour> owner;
    uint32_t owner_slot = 0;  // position in the owner's list
    uint32_t self_index = 0, self_generation = 0;
    WaitKind kind = WaitKind::None;
    uint64_t wait_frame = 0;  // frame in which the current wait began
    double until = 0;
    detail::Predicate test = nullptr;
    void* test_context = nullptr;
    bool negate = false;
    RoutineHandle nested;                // the inner routine this one started and waits for
    std::vector<RoutineHandle> waiters;  // routines waiting for this one to end
};

}  // namespace

// Stable addresses: states are never moved while a routine runs.
struct RoutineTable {
    std::deque<State> states{State{}};  // slot 0 is never used
    std::vector<uint32_t> free;

    State* get(uint32_t index, uint32_t generation) {
        if (index == 0 || index >= states.size()) return nullptr;
        State& s = states[index];
        return (s.used && s.generation == generation) ? &s : nullptr;
    }
    State& at(uint32_t index) { return states[index]; }

    uint32_t allocate() {
        uint32_t i;
        if (!free.empty()) {
            i = free.back();
            free.pop_back();
        } else {
            i = static_cast<uint32_t>(states.size());
            states.emplace_back();
        }
        State& s = states[i];
        s.used = true;
        return i;
    }

    // Drops the slot: frees the coroutine frame and detaches it from its owner.
    void release(uint32_t i) {
        State& s = states[i];
        Routine::Handle h = s.h;
        if (Behaviour* owner = s.owner.get()) detach_from_owner(*owner, s);
        uint32_t gen = s.generation + 1;
        if (gen == 0) gen = 1;
        s = State{};
        s.generation = gen;
        free.push_back(i);
        if (h) h.destroy();  // last: local destructors may start or stop routines
    }

    void detach_from_owner(Behaviour& owner, State& s) {
        auto& list = owner.routines_;
        uint32_t slot = s.owner_slot;
        if (slot < list.size()) {
            uint32_t moved = list.back();
            list[slot] = moved;
            states[moved].owner_slot = slot;
            list.pop_back();
        }
    }
    void attach_to_owner(Behaviour& owner, uint32_t i) {
        states[i].owner_slot = static_cast<uint32_t>(owner.routines_.size());
        owner.routines_.push_back(i);
    }
};

namespace {

RoutineTable& table() {
    static RoutineTable t;
    return t;
}

RoutineHandle handle_of(uint32_t i) { return RoutineHandle{i, table().at(i).generation}; }

bool can_resume(const State& s) {
    if (s.stopped) return false;
    Behaviour* owner = s.owner.get();
    if (!owner || !owner->object().active_in_hierarchy()) return false;
    if (s.self_generation != 0 && !detail::lookup_handle(s.self_index, s.self_generation)) return false;
    return true;
}

void resume(uint32_t i);
void stop(uint32_t i);
void stop_checked(RoutineHandle h);

void wake_waiters(std::vector<RoutineHandle> waiters, bool ended_naturally) {
    for (RoutineHandle w : waiters) {
        State* ws = table().get(w.index, w.generation);
        if (!ws || ws->kind != WaitKind::Routine) continue;
        ws->nested = {};
        if (ws->running) {
            ws->kind = WaitKind::None;  // the waiter is inside its own await: it just carries on
        } else if (ended_naturally && can_resume(*ws)) {
            ws->kind = WaitKind::None;
            resume(w.index);
        } else {
            ws->kind = WaitKind::Ready;
            ws->world->routines().waiting.push_back({w.index, w.generation});
        }
    }
}

// Ends a routine that is not running: releases it and lets its waiters go on.
void finish(uint32_t i, bool ended_naturally) {
    State& s = table().at(i);
    std::vector<RoutineHandle> waiters = std::move(s.waiters);
    RoutineHandle nested = s.nested;
    table().release(i);
    stop_checked(nested);  // an inner routine dies with the routine that waits for it
    wake_waiters(std::move(waiters), ended_naturally);
}

void resume(uint32_t i) {
    State* s = &table().at(i);
    s->running = true;
    s->h.resume();
    s = &table().at(i);  // deque: still the same element
    s->running = false;
    if (s->stopped)
        finish(i, false);
    else if (s->h.done())
        finish(i, true);
}

void stop(uint32_t i) {
    State& s = table().at(i);
    if (!s.used || s.stopped) return;
    s.stopped = true;
    if (s.running) return;  // cleaned up when it next suspends
    finish(i, false);
}

void stop_checked(RoutineHandle h) {
    if (table().get(h.index, h.generation)) stop(h.index);
}

State& running_state(uint32_t id) { return table().at(id); }

}  // namespace

// -- Routine ------------------------------------------------------------------------------------

void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::exception("routine ended by an exception: ", e.what());
    } catch (...) {
        Log::exception("routine ended by an unknown exception");
    }
}

bool RoutineHandle::running() const { return table().get(index, generation) != nullptr; }

bool Routine::await_suspend(Handle outer) {
    uint32_t oid = outer.promise().id;
    State& os = running_state(oid);
    Behaviour* owner = os.owner.get();
    if (!owner) {
        release();  // never happens while the outer routine is allowed to run
        return false;
    }
    RoutineHandle inner = os.world->routines().start(*owner, release());
    State* o = &running_state(oid);
    if (o->stopped) return true;
    if (!inner.running()) return false;  // ended at once
    State* is = table().get(inner.index, inner.generation);
    o->kind = WaitKind::Routine;
    o->nested = inner;
    is->waiters.push_back(handle_of(oid));
    return true;
}

// -- Waits --------------------------------------------------------------------------------------

void detail::wait_simple(uint32_t id, WaitKind kind, double seconds) {
    State& s = running_state(id);
    s.kind = kind;
    s.wait_frame = s.world->frame_count();
    if (kind == WaitKind::Scaled) s.until = s.world->time() + seconds;
    if (kind == WaitKind::Real) s.until = s.world->real_time() + seconds;
    auto& list = kind == WaitKind::EndOfFrame ? s.world->routines().end_of_frame : s.world->routines().waiting;
    list.push_back({id, s.generation});
}

void detail::wait_condition(uint32_t id, Predicate test, void* context, bool negate) {
    State& s = running_state(id);
    s.kind = WaitKind::Condition;
    s.wait_frame = s.world->frame_count();
    s.test = test;
    s.test_context = context;
    s.negate = negate;
    s.world->routines().waiting.push_back({id, s.generation});
}

bool detail::wait_routine(uint32_t id, RoutineHandle target) {
    if (target.index == id) {
        Log::error("a routine cannot wait for itself");
        return false;
    }
    State* t = table().get(target.index, target.generation);
    if (!t) return false;
    State& s = running_state(id);
    s.kind = WaitKind::Routine;
    t->waiters.push_back(handle_of(id));
    return true;
}

void detail::stop_routine(RoutineHandle h) { stop_checked(h); }

void detail::stop_routines_of(Behaviour& owner) {
    // Copy: stopping edits the owner's list.
    std::vector<RoutineHandle> owned;
    owned.reserve(owner.routine_count());
    for (uint32_t i : owner.routines_) owned.push_back(handle_of(i));
    for (RoutineHandle h : owned) stop_checked(h);
}

// -- Scheduler ----------------------------------------------------------------------------------

RoutineHandle RoutineScheduler::start(Behaviour& owner, Routine::Handle h) {
    if (!h) return {};
    if (!owner.object().active_in_hierarchy()) {
        Log::warning("routine not started: ", owner.to_string(), " is not active");
        h.destroy();
        return {};
    }
    RoutineTable& t = table();
    uint32_t i = t.allocate();
    State& s = t.at(i);
    s.h = h;
    s.world = world;
    s.owner = Ref<Behaviour>(owner);
    s.self_index = h.promise().self_index;
    s.self_generation = h.promise().self_generation;
    h.promise().id = i;
    t.attach_to_owner(owner, i);
    RoutineHandle handle = handle_of(i);
    resume(i);
    return handle;
}

namespace {
bool due(const State& s, const World& w) {
    switch (s.kind) {
        case WaitKind::Ready: return true;
        case WaitKind::Frame: return true;
        case WaitKind::Scaled: return w.time() + kTimeSlack >= s.until;
        case WaitKind::Real: return w.real_time() + kTimeSlack >= s.until;
        case WaitKind::Condition: return s.test(s.test_context) != s.negate;
        default: return false;
    }
}

void run_list(std::vector<RoutineScheduler::Entry>& list, const World& w, bool end_of_frame) {
    const size_t n = list.size();
    const uint64_t frame = w.frame_count();
    size_t kept = 0;
    for (size_t k = 0; k < n; ++k) {
        RoutineScheduler::Entry e = list[k];
        State* s = table().get(e.index, e.generation);
        if (!s || s->stopped) continue;
        if (!can_resume(*s)) {
            stop(e.index);
            continue;
        }
        // A wait never ends in the routine phase of the frame it began in (except Ready).
        bool fresh = !end_of_frame && s->wait_frame == frame && s->kind != WaitKind::Ready;
        if (fresh || !(end_of_frame || due(*s, w))) {
            list[kept++] = e;
            continue;
        }
        s->kind = WaitKind::None;
        resume(e.index);
    }
    // Entries added while resuming belong to later phases; keep them after the survivors.
    for (size_t k = n; k < list.size(); ++k) list[kept++] = list[k];
    list.resize(kept);
}
}  // namespace

void RoutineScheduler::run_waits() { run_list(waiting, *world, false); }
void RoutineScheduler::run_end_of_frame() { run_list(end_of_frame, *world, true); }

RoutineScheduler::~RoutineScheduler() {
    // The world's objects are gone by now, so their routines were stopped; drop any strays.
    for (auto* list : {&waiting, &end_of_frame})
        for (Entry e : *list)
            if (table().get(e.index, e.generation)) stop(e.index);
}

}  // namespace engine
