#pragma once
// Tweens: a value of a scene object or widget eased to a target over a time.
//
//   Tween::move(door, open_position, 0.5f).ease(Ease::InOutSine).on_complete([this] { opened = true; });
//   Tween::fade(menu_group, 0, 0.25f).unscaled();
//
// Tweens advance in the tween phase (after routines), starting with the frame after the one they
// were made in, by the scaled frame time (or the unscaled one). A tween starts from the value its
// target has when its delay is over, ends exactly on its target value and calls its completion in
// the frame it ends. The default ease is quadratic ease-out. A tween whose target is destroyed, or
// that is killed, ends silently where it is; a new tween of the same kind on the same target (move
// and local_move count as one kind) kills the previous one the same way.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/math/Curve.h"
#include "engine/math/Vec.h"
#include "engine/tween/Ease.h"

namespace engine {

class FadeGroup;
class Image;
class SceneObject;
class Text;
class World;

// Names a tween; reads as inactive once it has ended or been killed. Valid while its world lives.
// Setters do nothing on an inactive tween and return the handle, so they chain.
class TweenHandle {
public:
    TweenHandle() = default;

    TweenHandle on_complete(std::function<void()> done) const;
    TweenHandle ease(Ease ease) const;
    // The curve is evaluated on 0..1; the tween still ends exactly on its target.
    TweenHandle ease(const Curve& curve) const;
    // Real (unscaled) frame time instead of scaled time: runs on at time scale 0.
    TweenHandle unscaled(bool unscaled = true) const;
    // Waits this long (on the tween's own clock) before it starts; only before it has started.
    TweenHandle delay(float seconds) const;
    // Ends it now, where it is; with `complete`, jumps to the target value and calls its completion.
    void kill(bool complete = false) const;

    bool active() const;
    explicit operator bool() const { return active(); }

private:
    friend class TweenRunner;
    TweenHandle(World* world, uint32_t id) : world_(world), id_(id) {}
    World* world_ = nullptr;
    uint32_t id_ = 0;
};

namespace Tween {
TweenHandle move(SceneObject& object, Vec3 to, float seconds);        // world position
TweenHandle local_move(SceneObject& object, Vec3 to, float seconds);  // local position
TweenHandle scale(SceneObject& object, Vec3 to, float seconds);       // local scale
TweenHandle scale(SceneObject& object, float to, float seconds);
TweenHandle fade(FadeGroup& group, float to, float seconds);          // alpha
TweenHandle fade(Image& image, float to, float seconds);              // colour alpha
TweenHandle fade(Text& text, float to, float seconds);                // colour alpha
// Kills every tween of the object and of its components, silently.
void kill_all(SceneObject& object);
// Tweens of the world not yet ended.
size_t active_count(World& world);
}  // namespace Tween

}  // namespace engine
