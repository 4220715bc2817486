#include "engine/render/Drawables.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/BodyRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldText.h"

namespace engine {

namespace {

// Position in hierarchy order, compared as a sequence: 1 + the index at each level from the root
// down, then 0 and the index on the object, so an object's components come before its children's.
// Appended to `key`.
void hierarchy_key(const Component& c, std::vector<size_t>& key) {
    const size_t first = key.size();
    const SceneObject& o = c.object();
    const auto& components = o.components();
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i].get() == &c) key.push_back(i);
    key.push_back(0);
    for (const SceneObject* at = &o; at; at = at->parent()) {
        const std::vector<SceneObject*>& siblings =
            at->parent() ? at->parent()->children() : o.world().roots();
        key.push_back(1 + static_cast<size_t>(std::find(siblings.begin(), siblings.end(), at) - siblings.begin()));
    }
    std::reverse(key.begin() + static_cast<std::ptrdiff_t>(first), key.end());
}

}  // namespace

Drawables& Drawables::of(World& world) { return world.extension<Drawables>(); }

template <class T>
void Drawables::sort_by_hierarchy(std::vector<T*>& items) {
    keys_.clear();
    keyed_.clear();
    for (T* item : items) {
        const size_t at = keys_.size();
        hierarchy_key(*item, keys_);
        keyed_.push_back({at, keys_.size() - at, item});
    }
    // Keys differ between components, so an unstable sort (which needs no buffer) keeps the order.
    const auto key = [&](const Keyed& k) { return keys_.begin() + static_cast<std::ptrdiff_t>(k.at); };
    std::sort(keyed_.begin(), keyed_.end(), [&](const Keyed& a, const Keyed& b) {
        return std::lexicographical_compare(key(a), key(a) + static_cast<std::ptrdiff_t>(a.length), key(b),
                                            key(b) + static_cast<std::ptrdiff_t>(b.length));
    });
    for (size_t i = 0; i < items.size(); ++i) items[i] = static_cast<T*>(keyed_[i].component);
}

template void Drawables::sort_by_hierarchy(std::vector<MeshRenderer*>&);
template void Drawables::sort_by_hierarchy(std::vector<BodyRenderer*>&);
template void Drawables::sort_by_hierarchy(std::vector<Outline*>&);
template void Drawables::sort_by_hierarchy(std::vector<ParticleSystem*>&);
template void Drawables::sort_by_hierarchy(std::vector<LineRenderer*>&);
template void Drawables::sort_by_hierarchy(std::vector<WorldText*>&);
template void Drawables::sort_by_hierarchy(std::vector<Light*>&);

}  // namespace engine
