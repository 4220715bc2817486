/*
 * Plays controller states by writing local transforms to scene objects. In the tween phase each
 * world's AnimatorSystem calls advance() on its enabled animators. That call refreshes parameters_
 * if the controller changed, lets choose_state() pick a state, moves the clock and ends in pose().
 * Both enter() and pose() go through bind(), which maps one clip's tracks to bones and caches the
 * result. The setters only write into parameters_, so a new value or trigger does not reach the
 * bones until the next advance().
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Scalar.h"
#include "engine/render/NameHash.h"
#include "engine/services/Log.h"

namespace engine {

// parameters_from_ is not listed, so an animator filled from this list reaches ensure_parameters()
// with it null and keeps its state_ and matching parameter values. The bone lists are left out
// too, since bind() and pose() build them again.
void Animator::reflect(Fields<Animator>& f) {
    f.field("controller", &Animator::controller);
    f.field("speed", &Animator::speed);
    f.state("parameters", &Animator::parameters_);
    f.state("state", &Animator::state_);
    f.state("stateTime", &Animator::state_time_);
    f.state("held", &Animator::held_);
    f.state("lastSelected", &Animator::last_selected_);
}
ZELK_REGISTER(Animator)

namespace {

std::map<int, std::string>& known_names() {
    static std::map<int, std::string> names;
    return names;
}

std::string name_of(int id) {
    auto it = known_names().find(id);
    return it == known_names().end() ? "#" + std::to_string(id) : "\"" + it->second + "\"";
}

// Animates after the routines and before late_update(): the tween phase of the frame.
// Also remembers the warnings given, so each is given once in a world.
class AnimatorSystem {
public:
    explicit AnimatorSystem(World& world) : world_(&world) {
        hook_ = world.add_hook(FramePhase::Tweens, [this] { step(); });
    }
    ~AnimatorSystem() { world_->remove_hook(hook_); }
    AnimatorSystem(const AnimatorSystem&) = delete;
    AnimatorSystem& operator=(const AnimatorSystem&) = delete;

    void add(Animator& a) { animators_.emplace_back(a); }
    bool first_time(std::string key) { return warned_.insert(std::move(key)).second; }
    void remove(Animator& a) {
        for (Ref<Animator>& r : animators_)
            if (r.get() == &a) r.reset();  // compacted after the step: this may run inside it
    }

private:
    void step() {
        const float dt = world_->delta_time();
        // Indexing with a fresh size() each pass still works if add() grows the vector during
        // advance(); an iterator would be invalidated.
        for (size_t i = 0; i < animators_.size(); ++i)
            if (Animator* a = animators_[i].get(); a && a->is_active_and_enabled()) a->advance(dt);
        std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
    }

    World* world_;
    World::HookId hook_ = 0;
    std::vector<Ref<Animator>> animators_;
    std::set<std::string> warned_;
};

}  // namespace

int Animator::string_to_hash(std::string_view name) {
    const int id = name_hash(name);
    auto& names = known_names();
    // The first name seen for an id is kept, for the warnings only: name_of() falls back to "#"
    // and the number for an id not recorded here.
    if (names.find(id) == names.end()) names.emplace(id, std::string(name));
    return id;
}

void Animator::on_enable() { world().extension<AnimatorSystem>().add(*this); }
void Animator::on_disable() { world().extension<AnimatorSystem>().remove(*this); }

// The key joins the controller's name and `name`, so animators sharing a controller warn once
// between them, and the wording in `what` does not make a warning new.
void Animator::warn_once(const std::string& what, std::string_view name) {
    if (!world().extension<AnimatorSystem>().first_time(controller.name() + '\n' + std::string(name))) return;
    Log::warning(to_string(), ": ", what);
}

// Copies the controller's parameters in their order, so indices stored in the controller, such as
// selectBy, fit parameters_ as well. An old value survives only if id and kind both match: a Float
// "Speed" set to 2 stays 2, but takes the new default if the next controller declares it Int.
void Animator::ensure_parameters() {
    if (parameters_from_ == controller) return;
    std::vector<AnimatorParameter> fresh = controller ? controller->parameters : std::vector<AnimatorParameter>{};
    for (AnimatorParameter& p : fresh)  // values set before (or copied with a template) carry over
        for (const AnimatorParameter& old : parameters_)
            if (old.id == p.id && old.kind == p.kind) p = old;
    parameters_ = std::move(fresh);
    // State indices mean something only within one controller; -1 makes choose_state() pick
    // afresh.
    if (parameters_from_ && controller) state_ = -1;  // another controller: begin again
    parameters_from_ = controller;
    bound_clip_.reset();
}

// Serves the getters and setters. A null result makes a setter do nothing and a getter give 0 or
// false. A Trigger may be read as a Bool, but set_bool() on one is refused. The pointer is good
// only until ensure_parameters() rebuilds the vector.
AnimatorParameter* Animator::parameter(int id, ParameterKind kind, const char* action) {
    ensure_parameters();
    for (AnimatorParameter& p : parameters_) {
        if (p.id != id) continue;
        const bool fits = p.kind == kind || (kind == ParameterKind::Bool && p.kind == ParameterKind::Trigger &&
                                              std::string_view(action) == "read");
        if (fits) return &p;
        warn_once(std::string("cannot ") + action + " \"" + p.name + "\" as " + std::string(engine::to_string(kind)) +
                      ": it is " + std::string(engine::to_string(p.kind)),
                  p.name);
        return nullptr;
    }
    const std::string name = name_of(id);
    if (controller)
        warn_once("controller \"" + controller.name() + "\" has no parameter " + name, name);
    else
        warn_once("no controller, so no parameter " + name, name);
    return nullptr;
}

void Animator::set_integer(int id, int value) {
    if (auto* p = parameter(id, ParameterKind::Int, "set")) p->integer = value;
}
void Animator::set_float(int id, float value) {
    if (auto* p = parameter(id, ParameterKind::Float, "set")) p->number = value;
}
void Animator::set_bool(int id, bool value) {
    if (auto* p = parameter(id, ParameterKind::Bool, "set")) p->flag = value;
}
void Animator::set_trigger(int id) {
    if (auto* p = parameter(id, ParameterKind::Trigger, "set")) p->flag = true;
}
void Animator::reset_trigger(int id) {
    if (auto* p = parameter(id, ParameterKind::Trigger, "reset")) p->flag = false;
}
int Animator::get_integer(int id) {
    auto* p = parameter(id, ParameterKind::Int, "read");
    return p ? p->integer : 0;
}
float Animator::get_float(int id) {
    auto* p = parameter(id, ParameterKind::Float, "read");
    return p ? p->number : 0;
}
bool Animator::get_bool(int id) {
    auto* p = parameter(id, ParameterKind::Bool, "read");
    return p && p->flag;
}
bool Animator::has_parameter(int id) {
    ensure_parameters();
    return std::any_of(parameters_.begin(), parameters_.end(), [&](const AnimatorParameter& p) { return p.id == id; });
}

const AnimatorState* Animator::current_state() const {
    if (!controller || state_ < 0 || static_cast<size_t>(state_) >= controller->states.size()) return nullptr;
    return &controller->states[static_cast<size_t>(state_)];
}

std::string Animator::current_state_name() const {
    const AnimatorState* s = current_state();
    return s ? s->name : std::string();
}

// Being const, this cannot call ensure_parameters(), so it checks the index against parameters_ as
// it stands. At 3 seconds into a 2 second clip with offset 0.25 the result is 1.5 + 0.25 = 1.75.
float Animator::normalized_time() const {
    const AnimatorState* s = current_state();
    if (!s || !s->clip || !(s->clip->length > 0)) return 0;
    float offset = 0;
    if (s->offsetParameter >= 0 && static_cast<size_t>(s->offsetParameter) < parameters_.size())
        offset = parameters_[static_cast<size_t>(s->offsetParameter)].number;
    return state_time_ / s->clip->length + offset;
}

int Animator::selected_value() const {
    const int i = controller ? controller->selectBy : -1;
    return i >= 0 && static_cast<size_t>(i) < parameters_.size() ? parameters_[static_cast<size_t>(i)].integer : 0;
}

void Animator::enter(int state, float crossfade, bool held) {
    const AnimatorState& s = controller->states[static_cast<size_t>(state)];
    fade_length_ = fade_elapsed_ = 0;
    if (reserved_for_ != controller.get()) {
        // Room for the controller's largest clip at once, so no later change of state allocates.
        reserved_for_ = controller.get();
        size_t most = 0;
        for (const AnimatorState& each : controller->states)
            if (each.clip) most = std::max(most, each.clip->tracks.size());
        fade_from_.reserve(most);
        bones_.reserve(most);
        bone_transforms_.reserve(most);
    }
    if (crossfade > 0 && state_ >= 0 && s.clip) {
        // Binding the new clip first makes the snapshot line up with its tracks. The bones are
        // read as they stand, so a change in the middle of a fade starts from the half-blended
        // pose.
        const auto& bones = bind(s.clip);
        fade_from_.resize(bones.size());
        for (size_t i = 0; i < bones.size(); ++i)
            if (SceneObject* b = bones[i].get()) {
                const Transform& t = b->transform();
                fade_from_[i] = {t.local_position(), t.local_rotation(), t.local_scale()};
            }
        fade_length_ = crossfade;
    }
    state_ = state;
    state_time_ = 0;
    held_ = held;
}

// The first frame enters its state without a fade and then falls through to the transitions, so a
// trigger set beforehand can fire at once. At most one transition fires per call.
void Animator::choose_state() {
    const AnimatorController& c = *controller;
    const int value = selected_value();
    if (state_ < 0 || static_cast<size_t>(state_) >= c.states.size()) {
        const int selected = c.selectBy >= 0 ? c.state_for(value) : -1;
        enter(selected >= 0 ? selected : c.startState, 0, false);
        last_selected_ = value;
    }
    for (const AnimatorTransition& t : c.transitions) {
        AnimatorParameter& trigger = parameters_[static_cast<size_t>(t.trigger)];
        if (!trigger.flag) continue;
        if (!t.from.empty() && std::find(t.from.begin(), t.from.end(), state_) == t.from.end()) continue;
        trigger.flag = false;
        enter(t.to, t.crossfade.value_or(c.crossfade), true);
        // Recording the integer here keeps a change made in the same frame as the trigger from
        // ending the held state on the next one.
        last_selected_ = value;
        return;
    }
    const bool changed = value != last_selected_;
    last_selected_ = value;
    if (held_) {
        const AnimationClip* clip = c.states[static_cast<size_t>(state_)].clip.get();
        // Take a held state with a 0.5 second clip that does not loop. At state_time_ 0.4 with the
        // integer unchanged the function returns; at 0.5 held_ drops and the integer's state is
        // looked up. A state without a clip counts as ended.
        const bool ended = !clip || (!clip->loop && state_time_ >= clip->length);
        if (!ended && !changed) return;
        held_ = false;
    } else if (!changed) {
        return;
    }
    if (c.selectBy < 0) return;
    const int next = c.state_for(value);
    if (next < 0) {
        warn_once("no state for " + parameters_[static_cast<size_t>(c.selectBy)].name + " = " + std::to_string(value),
                  "=" + std::to_string(value));
        return;
    }
    if (next != state_) enter(next, c.crossfade, false);
}

SceneObject* Animator::find_bone(const std::string& name) const {
    if (name.empty()) return &object();
    if (name.find('/') != std::string::npos) return object().find_child(name);
    // Depth first, so a bone nearer the top of its branch wins over a namesake further down it.
    std::vector<SceneObject*>& stack = search_;
    // Reversed, so the first child is on top: with children A and B, and C below A, the visits go
    // A, C, B.
    stack.assign(object().children().rbegin(), object().children().rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->name() == name) return o;
        stack.insert(stack.end(), o->children().rbegin(), o->children().rend());
    }
    return nullptr;
}

// Holds one clip's bones at a time. bound_clip_ shares ownership of the clip, so another clip
// cannot turn up at the same address and match by mistake.
const std::vector<Ref<SceneObject>>& Animator::bind(const AssetRef<AnimationClip>& clip) {
    if (bound_clip_ == clip.shared()) return bones_;
    bound_clip_ = clip.shared();
    // Forces pose() to fetch the transforms again, even when the new clip has as many tracks as
    // the old one.
    resolved_at_ = ~uint64_t{0};
    bones_.assign(clip->tracks.size(), nullptr);
    for (size_t i = 0; i < clip->tracks.size(); ++i) {
        const std::string& name = clip->tracks[i].bone;
        if (SceneObject* bone = find_bone(name))
            bones_[i] = bone;
        else
            warn_once("clip \"" + clip.name() + "\" moves \"" + name + "\", which is not below it", clip.name() + "/" + name);
    }
    return bones_;
}

void Animator::pose() {
    const AnimatorState& s = controller->states[static_cast<size_t>(state_)];
    if (!s.clip) return;
    const AnimationClip& clip = *s.clip;
    const auto& bones = bind(s.clip);
    // Raw pointers may dangle once a transform is destroyed, so a changed count sends this back to
    // the Refs in bones_.
    if (resolved_at_ != Transform::destroyed_count() || bone_transforms_.size() != bones.size()) {
        bone_transforms_.resize(bones.size());
        for (size_t i = 0; i < bones.size(); ++i) {
            SceneObject* bone = bones[i].get();
            bone_transforms_[i] = bone ? &bone->transform() : nullptr;
        }
        resolved_at_ = Transform::destroyed_count();
    }
    float offset = 0;
    if (s.offsetParameter >= 0) offset = parameters_[static_cast<size_t>(s.offsetParameter)].number * clip.length;
    const ClipTable& table = clip.table();
    const ClipTable::Cursor at = table.at(clip.clip_time(state_time_ + offset));
    // 0.05 seconds into a 0.2 second fade gives w = 0.25, a quarter of the way to the clip.
    const float w = fade_length_ > 0 ? clamp01(fade_elapsed_ / fade_length_) : 1;
    const bool fading = w < 1 && fade_from_.size() == bones.size();
    // The bones lie all over memory: ask for them all at once rather than one miss after another.
    for (Transform* tr : bone_transforms_)
        if (tr) {
            __builtin_prefetch(tr, 1);
            __builtin_prefetch(reinterpret_cast<const char*>(tr) + 48, 1);  // the local values may cross a line
        }
    for (size_t i = 0; i < bone_transforms_.size(); ++i) {
        Transform* tr = bone_transforms_[i];
        if (!tr) continue;
        Vec3 position, scale;
        Quat rotation;
        const bool moves = table.has_position(i), turns = table.has_rotation(i), sizes = table.has_scale(i);
        if (!moves && !turns && !sizes) continue;
        if (moves) position = fading ? lerp(fade_from_[i].position, table.position(i, at), w) : table.position(i, at);
        if (turns)
            rotation = fading ? Quat::lerp(fade_from_[i].rotation, table.rotation(i, at), w) : table.rotation(i, at);
        if (sizes) scale = fading ? lerp(fade_from_[i].scale, table.scale(i, at), w) : table.scale(i, at);
        tr->set_local(moves ? &position : nullptr, turns ? &rotation : nullptr, sizes ? &scale : nullptr);
    }
    if (w >= 1) fade_length_ = fade_elapsed_ = 0;
}

void Animator::advance(float seconds) {
    ensure_parameters();
    if (!controller || controller->states.empty()) return;
    choose_state();
    const AnimatorState& s = controller->states[static_cast<size_t>(state_)];
    // With speed 2, state speed 1.5 and a speed parameter of 0.5, a 0.02 second frame moves the
    // state by 0.03 seconds. The fade follows `speed` alone and moves by 0.04; a negative `speed`
    // holds it still.
    float rate = speed * s.speed;
    if (s.speedParameter >= 0) rate *= parameters_[static_cast<size_t>(s.speedParameter)].number;
    state_time_ += seconds * rate;
    if (fade_length_ > 0) fade_elapsed_ += seconds * std::max(speed, 0.0f);
    pose();
}

}  // namespace engine
