/*
 * Tree operations on a single object: moving it between parents, switching it on and off, writing
 * and reading paths, and taking in components. Links, wake-ups and the active state belong to the
 * World, so changes to the tree or the active flag end in its link, attach_component or
 * refresh_active. path_step writes what split_path_step reads, and both sides must count
 * same-named siblings alike.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/World.h"
#include "engine/services/Log.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::set_layer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::warning("layer ", layer, " is outside 0..31 on ", name_, "; kept ", layer_);
        return;
    }
    layer_ = layer;
}

void SceneObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    world_->refresh_active(*this);
}

int SceneObject::scene() const {
    const SceneObject* root = this;
    while (root->parent_) root = root->parent_;
    return root->scene_;
}

bool SceneObject::is_child_of(const SceneObject& ancestor) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

bool SceneObject::set_parent(SceneObject* parent, bool keep_world) {
    if (parent == parent_) return true;
    if (parent == this || (parent && parent->is_child_of(*this))) {
        Log::warning("cannot parent ", name_, " under its own descendant ", parent->name_);
        return false;
    }
    if (parent && parent->world_ != world_) {
        Log::warning("cannot parent ", name_, " under an object of another world");
        return false;
    }
    // Scene and world pose must be read while the old parent is still linked, since they are
    // worked out through the parent chain.
    int scene_before = scene();
    Vec3 position = transform_.position();
    Quat rotation = transform_.rotation();
    Vec3 scale = transform_.lossy_scale();
    world_->unlink(*this);
    world_->link(*this, parent, SIZE_MAX);
    // Only a root's own scene_ counts, so a child that becomes a root takes over the scene of the
    // root it left.
    if (!parent) scene_ = scene_before;
    if (keep_world) {
        Vec3 parent_scale = parent ? parent->transform_.lossy_scale() : Vec3{1, 1, 1};
        // An axis on which the parent's scale is 0 cannot be divided out; it keeps the plain world
        // value.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        transform_.local_scale_ = {div(scale.x, parent_scale.x), div(scale.y, parent_scale.y), div(scale.z, parent_scale.z)};
        // invalidate() stops at a transform already marked dirty, so clearing the flag makes it
        // walk down the subtree.
        transform_.dirty_ = false;
        transform_.invalidate();
        transform_.set_pose(position, rotation);
    } else {
        transform_.dirty_ = false;
        transform_.invalidate();
    }
    world_->refresh_active(*this);
    return true;
}

std::pair<std::string_view, size_t> detail::split_path_step(std::string_view step) {
    size_t open = step.rfind('[');
    // For "b[2]" open is 1 and the size 4, giving ("b", 2); "[2]" and "b[]" fail here and count as
    // plain names.
    if (!step.ends_with(']') || open == std::string_view::npos || open == 0 || open + 2 >= step.size())
        return {step, 0};
    size_t k = 0;
    for (char c : step.substr(open + 1, step.size() - open - 2)) {
        if (c < '0' || c > '9') return {step, 0};
        k = k * 10 + static_cast<size_t>(c - '0');
    }
    return {step.substr(0, open), k};
}

SceneObject* SceneObject::find_child(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        auto [part, index] = detail::split_path_step(path.substr(0, slash));
        const SceneObject* next = nullptr;
        size_t seen = 0;
        for (SceneObject* c : at->children_)
            if (c->name_ == part && seen++ == index) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

std::string SceneObject::path_step() const {
    const std::vector<SceneObject*>* siblings = parent_ ? &parent_->children_ : &world_->roots();
    size_t earlier = 0;
    for (SceneObject* s : *siblings) {
        if (s == this) break;
        // Roots of different scenes share one list, so only those of the same scene count; the
        // second "b" becomes "b[1]".
        if (s->name_ == name_ && (parent_ || s->scene_ == scene_)) ++earlier;
    }
    return earlier ? name_ + "[" + std::to_string(earlier) + "]" : name_;
}

std::string SceneObject::path() const {
    std::string p = path_step();
    for (const SceneObject* o = parent_; o; o = o->parent_) p = o->path_step() + "/" + p;
    return p;
}

void SceneObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    components_.push_back(std::move(component));
    // The component already has its owner and its slot here, because awake() may run inside this
    // call.
    world_->attach_component(*this, c);
}

}  // namespace engine
