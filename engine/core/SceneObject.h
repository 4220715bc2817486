#pragma once
// A named node of the scene: layer, active flag, transform, ordered components and children.
// Objects are created and destroyed through their World; game code keeps Ref<SceneObject>.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

namespace detail {
// "name[k]" -> (name, k); a plain name -> (name, 0).
std::pair<std::string_view, size_t> split_path_step(std::string_view step);
}  // namespace detail

class SceneObject final : public Object {
public:
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    std::string to_string() const { return name_; }

    int layer() const { return layer_; }
    void set_layer(int layer);  // 0..31

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    size_t child_count() const { return children_.size(); }
    SceneObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // By default the world placement is kept; with keep_world false the local values are kept.
    // Refuses (with a warning) to make an object its own ancestor.
    bool set_parent(SceneObject* parent, bool keep_world = true);
    bool is_child_of(const SceneObject& ancestor) const;
    // "a/b/c" below this object; the first match by name at each step, or "b[k]" for the one
    // that k earlier siblings of the same name precede.
    SceneObject* find_child(std::string_view path) const;
    // Names from the root down, joined by '/', with "[k]" after a name k earlier siblings bear.
    std::string path() const;
    std::string path_step() const;

    // The scene of this object's root.
    int scene() const;

    // Destruction has been asked for and not yet taken effect (it does at the end of the frame).
    bool destroy_pending() const { return destroy_pending_; }

    template <class T, class... Args>
    T& add_component(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& c = *owned;
        attach(std::move(owned));
        return c;
    }
    // For loaders that make components by type name.
    Component& add_component(std::unique_ptr<Component> component) {
        Component& c = *component;
        attach(std::move(component));
        return c;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its children depth first; inactive objects only when asked.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        if (!include_inactive && !active_in_hierarchy_) return nullptr;
        if (T* t = get_component<T>()) return t;
        for (SceneObject* c : children_)
            if (T* t = c->get_component_in_children<T>(include_inactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const {
        std::vector<T*> out;
        collect_in_children(out, include_inactive);
        return out;
    }
    template <class T>
    T* get_component_in_parent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->get_component<T>()) return t;
        return nullptr;
    }

private:
    friend class World;
    friend class Transform;
    SceneObject(World& world, std::string name);
    void attach(std::unique_ptr<Component> component);
    template <class T>
    void collect_in_children(std::vector<T*>& out, bool include_inactive) const {
        if (!include_inactive && !active_in_hierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (SceneObject* c : children_) c->collect_in_children(out, include_inactive);
    }

    World* world_;
    std::string name_;
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool pending_wake_ = false;     // created inside a construction batch
    bool destroy_pending_ = false;
    bool destroyed_ = false;        // destruction is taking effect
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;
    size_t storage_index_ = 0;
    int scene_ = 0;  // meaningful on roots
};

}  // namespace engine
