#include "engine/render/Drawables.h"

#include <algorithm>
#include <utility>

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
void hierarchy_key(const Component& c, std::vector<size_t>& key) {
    key.clear();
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
    std::reverse(key.begin(), key.end());
}

}  // namespace

Drawables& Drawables::of(World& world) { return world.extension<Drawables>(); }

template <class T>
void Drawables::sort_by_hierarchy(std::vector<T*>& items) {
    std::vector<std::pair<std::vector<size_t>, T*>> keyed(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        hierarchy_key(*items[i], keyed[i].first);
        keyed[i].second = items[i];
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < items.size(); ++i) items[i] = keyed[i].second;
}

template void Drawables::sort_by_hierarchy(std::vector<MeshRenderer*>&);
template void Drawables::sort_by_hierarchy(std::vector<BodyRenderer*>&);
template void Drawables::sort_by_hierarchy(std::vector<Outline*>&);
template void Drawables::sort_by_hierarchy(std::vector<ParticleSystem*>&);
template void Drawables::sort_by_hierarchy(std::vector<LineRenderer*>&);
template void Drawables::sort_by_hierarchy(std::vector<WorldText*>&);
template void Drawables::sort_by_hierarchy(std::vector<Light*>&);

}  // namespace engine
