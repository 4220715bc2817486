#pragma once
// Plays a controller's states on the bones below its object. Each frame, after the routines and
// before late_update(), every enabled animator picks its state, moves the state's time on by the
// frame's delta times `speed` (times the state's speed and speed parameter) and poses the bones
// its clip's tracks name, so late_update() sees this frame's pose and may adjust it.
//
// Parameters are found by name or by id (string_to_hash(name), the same on every run). A name
// the controller does not declare, or a value of the wrong kind, is ignored with a warning, given
// once per world for each controller and name.
//
// State rules (see AnimatorController): the first frame enters the state the integer selects (or
// the start state); then each frame come the trigger transitions, in file order, from the
// current state; a trigger stays set until a transition uses it. Then a change of the selecting
// integer enters the state it selects; a value no state has keeps the current one. A state
// entered by a trigger plays until its clip ends or the integer changes. A new state's time starts
// at 0 and has advanced by the frame's delta when first posed. With a crossfade the bones blend
// from where they were when the state began to the new clip's pose.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class Animator : public Behaviour {
public:
    ZELK_COMPONENT(Animator)

    AssetRef<AnimatorController> controller;
    float speed = 1;

    static int string_to_hash(std::string_view name);

    void set_integer(int id, int value);
    void set_float(int id, float value);
    void set_bool(int id, bool value);
    void set_trigger(int id);
    void reset_trigger(int id);
    int get_integer(int id);
    float get_float(int id);
    bool get_bool(int id);  // also tells whether a trigger is set
    bool has_parameter(int id);

    void set_integer(std::string_view name, int value) { set_integer(string_to_hash(name), value); }
    void set_float(std::string_view name, float value) { set_float(string_to_hash(name), value); }
    void set_bool(std::string_view name, bool value) { set_bool(string_to_hash(name), value); }
    void set_trigger(std::string_view name) { set_trigger(string_to_hash(name)); }
    void reset_trigger(std::string_view name) { reset_trigger(string_to_hash(name)); }
    int get_integer(std::string_view name) { return get_integer(string_to_hash(name)); }
    float get_float(std::string_view name) { return get_float(string_to_hash(name)); }
    bool get_bool(std::string_view name) { return get_bool(string_to_hash(name)); }
    bool has_parameter(std::string_view name) { return has_parameter(string_to_hash(name)); }

    // The state playing; null before the first frame or without a controller.
    const AnimatorState* current_state() const;
    std::string current_state_name() const;
    // Seconds of the clip the state has played (speeds included, offset not).
    float state_time() const { return state_time_; }
    // How far through its clip the state is, in clip lengths (past 1 once a loop has gone round).
    float normalized_time() const;
    bool in_crossfade() const { return fade_length_ > 0; }

    // One frame of `seconds` (before `speed`): picks the state, moves its time on and poses.
    void advance(float seconds);
    // Finds the bones again (after objects below were added, renamed or destroyed).
    void rebind() { bound_clip_.reset(); }

protected:
    void on_enable() override;
    void on_disable() override;

private:
    struct Snapshot {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };

    void ensure_parameters();
    AnimatorParameter* parameter(int id, ParameterKind kind, const char* action);
    void warn_once(const std::string& what, std::string_view name);
    int selected_value() const;
    void choose_state();
    void enter(int state, float crossfade, bool held);
    const std::vector<Ref<SceneObject>>& bind(const AssetRef<AnimationClip>& clip);
    SceneObject* find_bone(const std::string& name) const;
    void pose();

    std::vector<AnimatorParameter> parameters_;
    AssetRef<AnimatorController> parameters_from_;
    int state_ = -1;
    float state_time_ = 0;
    bool held_ = false;      // entered by a trigger
    int last_selected_ = 0;  // the selecting integer when last looked at
    float fade_length_ = 0, fade_elapsed_ = 0;
    std::vector<Snapshot> fade_from_;  // per track of the new state's clip
    std::shared_ptr<const AnimationClip> bound_clip_;
    std::vector<Ref<SceneObject>> bones_;  // per track of bound_clip_
    // bones_ resolved, trusted while no transform has been destroyed since.
    std::vector<Transform*> bone_transforms_;
    mutable std::vector<SceneObject*> search_;  // find_bone's stack, kept so a change of clip allocates nothing
    const AnimatorController* reserved_for_ = nullptr;  // the lists above have room for its clips
    uint64_t resolved_at_ = ~uint64_t{0};
};

}  // namespace engine
