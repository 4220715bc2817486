/*
 * Keeps each world's running tweens in one list and, once a frame, writes a blended value into
 * each target. The Tween functions add entries through the world's TweenRunner; a TweenHandle
 * holds only a world and an id and looks its entry up at each call, so a handle that outlives its
 * tween does nothing. Ending a tween only clears its live flag. advance() erases dead entries
 * after its loop, which keeps indexes steady while completions add or kill tweens.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
// Sums of frame times miss an end time by a little; routine waits allow the same.
constexpr double kTimeSlack = 1e-6;

// The kind decides which Ref in State is set and which type read() and write() cast the component
// to, so a new kind needs a case in both and a factory that passes the matching type.
enum class TweenKind : uint8_t { Move, LocalMove, Scale, FadeGroupAlpha, ImageAlpha, TextAlpha };

// Tweens that write the same value replace each other.
int channel(TweenKind k) { return k == TweenKind::LocalMove ? static_cast<int>(TweenKind::Move) : static_cast<int>(k); }

// One tween. With live false it is over and only waits for advance() to erase it.
struct State {
    uint32_t id = 0;
    bool live = true;
    TweenKind kind = TweenKind::Move;
    Ref<SceneObject> object;  // Move, LocalMove, Scale
    Ref<Component> component; // the fades
    Vec3 from, to;
    // Until this is set, `from` holds nothing useful: advance() fills it when the delay is over.
    bool started = false;
    float duration = 0, delay = 0;
    // Counts from the first advance and includes the delay, so the eased part is elapsed - delay.
    double elapsed = 0;
    uint64_t made_in_frame = 0;
    Ease ease = Ease::OutQuad;
    // When set, it is used instead of `ease`.
    std::optional<Curve> curve;
    bool unscaled = false;
    std::function<void()> done;

    bool target_alive() const { return object ? true : static_cast<bool>(component); }
    // Used only to compare identity; null once the target is gone.
    const Object* target() const {
        return object ? static_cast<const Object*>(object.get()) : static_cast<const Object*>(component.get());
    }
};

// Fades carry their alpha in x with y and z at 0, so a single Vec3 blend serves every kind. The
// target must be alive, as the Ref is dereferenced unchecked.
Vec3 read(const State& s) {
    switch (s.kind) {
        case TweenKind::Move: return s.object->transform().position();
        case TweenKind::LocalMove: return s.object->transform().local_position();
        case TweenKind::Scale: return s.object->transform().local_scale();
        case TweenKind::FadeGroupAlpha: return {static_cast<FadeGroup&>(*s.component).alpha, 0, 0};
        case TweenKind::ImageAlpha: return {static_cast<Image&>(*s.component).color.a, 0, 0};
        case TweenKind::TextAlpha: return {static_cast<Text&>(*s.component).color.a, 0, 0};
    }
    return {};
}

// The counterpart of read(), with the same need for a live target. Fades of images and text touch
// only the colour's alpha, so a change of r, g or b during the fade is kept.
void write(const State& s, Vec3 v) {
    switch (s.kind) {
        case TweenKind::Move: s.object->transform().set_position(v); break;
        case TweenKind::LocalMove: s.object->transform().set_local_position(v); break;
        case TweenKind::Scale: s.object->transform().set_local_scale(v); break;
        case TweenKind::FadeGroupAlpha: static_cast<FadeGroup&>(*s.component).alpha = v.x; break;
        case TweenKind::ImageAlpha: static_cast<Image&>(*s.component).color.a = v.x; break;
        case TweenKind::TextAlpha: static_cast<Text&>(*s.component).color.a = v.x; break;
    }
}

// Moves the function out before running it, so it runs at most once. Exceptions stop here and are
// logged; otherwise one bad completion would break off advance() and hold up the tweens after it.
void call(std::function<void()>& done) {
    if (!done) return;
    auto fn = std::move(done);
    try {
        fn();
    } catch (const std::exception& e) {
        Log::exception("a tween's completion threw: ", e.what());
    } catch (...) {
        Log::exception("a tween's completion threw");
    }
}

float non_negative(float v) { return v > 0 ? v : 0; }  // NaN too
}  // namespace

// The world's tweens, in the order they were made (ids ascend).
class TweenRunner {
public:
    explicit TweenRunner(World& world) : world_(&world) {
        // The hook captures `this`, so the destructor has to remove it, and copying is deleted
        // because a copy would remove the same hook again.
        hook_ = world.add_hook(FramePhase::Tweens, [this] { advance(); });
    }
    ~TweenRunner() { world_->remove_hook(hook_); }
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    static TweenRunner& of(World& world) { return world.extension<TweenRunner>(); }

    // Ends any live tween on the same channel and target before adding the new one. A local_move
    // on an object that is still in a move ends the move where it stands, without its completion.
    // A negative or NaN time becomes 0, which ends the tween in the first frame it advances
    // without a delay.
    TweenHandle add(TweenKind kind, SceneObject* object, Component* component, Vec3 to, float seconds) {
        State s;
        // Ids start at 1, which leaves 0 to the default handle, and they ascend because find()
        // searches by them.
        s.id = next_id_++;
        s.kind = kind;
        s.object = object;
        s.component = component;
        s.to = to;
        s.duration = non_negative(seconds);
        s.made_in_frame = world_->frame_count();
        for (State& other : states_)
            if (other.live && channel(other.kind) == channel(kind) && other.target() == s.target()) other.live = false;
        states_.push_back(std::move(s));
        return TweenHandle(world_, states_.back().id);
    }

    // A binary search, valid because entries are only appended with rising ids and erasing keeps
    // their order. Dead entries not yet erased give null too. The pointer is good only until
    // states_ grows or is erased from.
    State* find(uint32_t id) {
        auto it = std::lower_bound(states_.begin(), states_.end(), id,
                                   [](const State& s, uint32_t v) { return s.id < v; });
        return it != states_.end() && it->id == id && it->live ? &*it : nullptr;
    }

    void finish(State& s) {  // jump to the end and complete
        // Cleared before the completion runs, so the handle already reads inactive inside it and a
        // second kill there finds nothing.
        s.live = false;
        // Writes `to` itself, not a blend, so no rounding or curve end value shows in the final
        // state.
        if (s.target_alive()) write(s, s.to);
        auto done = std::move(s.done);
        // Nothing may touch `s` after this: the completion can add tweens and so reallocate
        // states_.
        call(done);
    }

    void kill_all(const SceneObject& object) {
        for (State& s : states_) {
            if (!s.live) continue;
            // A fade belongs to the object that owns its component. A tween whose target is gone
            // gives null and is left to advance().
            const SceneObject* o = s.object ? s.object.get() : (s.component ? &s.component->object() : nullptr);
            if (o == &object) s.live = false;
        }
    }

    size_t active_count() const {
        return static_cast<size_t>(
            std::count_if(states_.begin(), states_.end(), [](const State& s) { return s.live; }));
    }

private:
    // Moves every live tween on by one frame. With delay 0.5, duration 1 and elapsed 0.75, run is
    // 0.25; quadratic ease-out gives 1 - 0.75 * 0.75 = 0.4375, so a tween from 0 to 8 writes 3.5.
    void advance() {
        const uint64_t frame = world_->frame_count();
        // Index loop, no references kept across completions: they may add tweens.
        for (size_t i = 0; i < states_.size(); ++i) {
            // A tween added by a completion lands at the end of this same loop; the frame check
            // holds it back until the next frame.
            if (!states_[i].live || states_[i].made_in_frame == frame) continue;
            if (!states_[i].target_alive()) {
                states_[i].live = false;
                continue;
            }
            State& s = states_[i];
            s.elapsed += s.unscaled ? world_->unscaled_delta_time() : world_->delta_time();
            const double run = s.elapsed - s.delay;
            if (run + kTimeSlack < 0) continue;
            if (!s.started) {
                // Read here and not in add(), so a delayed tween starts from wherever its target
                // has got to by then.
                s.from = read(s);
                s.started = true;
            }
            // The slack ends a one-second tween at 0.9999995 instead of a frame later. This test
            // also catches a duration of 0 before the division below.
            if (run + kTimeSlack >= s.duration) {
                finish(s);
                continue;
            }
            const float t = static_cast<float>(run / s.duration);
            const float k = s.curve ? s.curve->evaluate(t) : eased(s.ease, t);
            // Unclamped, so the Back eases can pass the target: k 1.1 from 0 to 10 writes 11.
            write(s, lerp_unclamped(s.from, s.to, k));
        }
        std::erase_if(states_, [](const State& s) { return !s.live; });
    }

    World* world_;
    World::HookId hook_ = 0;
    // Sorted by id. It may hold dead entries between frames, so readers must check `live`.
    std::vector<State> states_;
    uint32_t next_id_ = 1;
};

namespace {
// Runs f on the tween if it is still live, and does nothing for a default handle or an ended
// tween. The setters below rely on this for their silent no-op.
template <class F>
void with(World* world, uint32_t id, F&& f) {
    if (world)
        if (State* s = TweenRunner::of(*world).find(id)) f(*s);
}
}  // namespace

TweenHandle TweenHandle::on_complete(std::function<void()> done) const {
    // A tween holds one completion; setting another replaces it.
    with(world_, id_, [&](State& s) { s.done = std::move(done); });
    return *this;
}
TweenHandle TweenHandle::ease(Ease e) const {
    // The curve must go, since advance() prefers it over the named ease.
    with(world_, id_, [&](State& s) { s.ease = e, s.curve.reset(); });
    return *this;
}
TweenHandle TweenHandle::ease(const Curve& curve) const {
    with(world_, id_, [&](State& s) { s.curve = curve; });
    return *this;
}
TweenHandle TweenHandle::unscaled(bool yes) const {
    with(world_, id_, [&](State& s) { s.unscaled = yes; });
    return *this;
}
TweenHandle TweenHandle::delay(float seconds) const {
    with(world_, id_, [&](State& s) {
        // Time already waited counts: with 0.2 elapsed, delay(0.5) leaves 0.3 to go.
        if (!s.started) s.delay = non_negative(seconds);
    });
    return *this;
}
// With `complete`, the completion runs inside this call, not in the next tween phase.
void TweenHandle::kill(bool complete) const {
    with(world_, id_, [&](State& s) {
        if (complete)
            TweenRunner::of(*world_).finish(s);
        else
            s.live = false;
    });
}
bool TweenHandle::active() const { return world_ && TweenRunner::of(*world_).find(id_) != nullptr; }

namespace Tween {
TweenHandle move(SceneObject& o, Vec3 to, float seconds) {
    return TweenRunner::of(o.world()).add(TweenKind::Move, &o, nullptr, to, seconds);
}
TweenHandle local_move(SceneObject& o, Vec3 to, float seconds) {
    return TweenRunner::of(o.world()).add(TweenKind::LocalMove, &o, nullptr, to, seconds);
}
TweenHandle scale(SceneObject& o, Vec3 to, float seconds) {
    return TweenRunner::of(o.world()).add(TweenKind::Scale, &o, nullptr, to, seconds);
}
TweenHandle scale(SceneObject& o, float to, float seconds) { return scale(o, Vec3{to, to, to}, seconds); }
TweenHandle fade(FadeGroup& g, float to, float seconds) {
    return TweenRunner::of(g.world()).add(TweenKind::FadeGroupAlpha, nullptr, &g, {to, 0, 0}, seconds);
}
TweenHandle fade(Image& image, float to, float seconds) {
    return TweenRunner::of(image.world()).add(TweenKind::ImageAlpha, nullptr, &image, {to, 0, 0}, seconds);
}
TweenHandle fade(Text& text, float to, float seconds) {
    return TweenRunner::of(text.world()).add(TweenKind::TextAlpha, nullptr, &text, {to, 0, 0}, seconds);
}
void kill_all(SceneObject& o) {
    // Looks for an existing runner only; without one there is nothing to kill.
    if (auto* runner = o.world().find_extension<TweenRunner>()) runner->kill_all(o);
}
size_t active_count(World& world) {
    auto* runner = world.find_extension<TweenRunner>();
    return runner ? runner->active_count() : 0;
}
}  // namespace Tween

}  // namespace engine
