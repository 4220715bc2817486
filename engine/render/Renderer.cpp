#include "engine/render/Renderer.h"

#include <atomic>

namespace engine {

void Renderer::reflect(Fields<Renderer>& f) {
    f.field("sharedMaterials", &Renderer::sharedMaterials);
    f.field("castShadows", &Renderer::castShadows);
}

uint64_t Renderer::next_stamp() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

Material* Renderer::own(size_t slot) {
    MaterialInstance& in = instances_[slot];
    const Material* before = in.instance();
    // Made again (in place or not) when the slot's shared material changed since the last copy.
    const bool remade = !before || in.drawn(sharedMaterials[slot]) != before;
    // The list materials() hands out is this renderer's own: it does not keep an old copy from reuse.
    const bool listed = before && slot < materials_.size() && materials_[slot].get() == before;
    Material* now = in.get(sharedMaterials[slot], listed ? 2 : 1).get();
    if (now != before || (remade && now)) stamp_ = next_stamp();
    return now;
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    if (instances_.size() > sharedMaterials.size()) stamp_ = next_stamp();  // drops instances
    instances_.resize(sharedMaterials.size());
    materials_.resize(sharedMaterials.size());
    for (size_t i = 0; i < sharedMaterials.size(); ++i) {
        own(i);
        materials_[i] = instances_[i].get(sharedMaterials[i]);
    }
    return materials_;
}

Material* Renderer::material(size_t slot) {
    if (slot >= sharedMaterials.size()) return nullptr;
    if (instances_.size() < sharedMaterials.size()) instances_.resize(sharedMaterials.size());
    return own(slot);
}

void Renderer::set_shared_material(size_t slot, AssetRef<Material> material) {
    if (slot >= sharedMaterials.size()) sharedMaterials.resize(slot + 1);
    sharedMaterials[slot] = std::move(material);
}

const Material* Renderer::drawn_material(size_t slot) const {
    if (slot >= sharedMaterials.size()) return nullptr;
    if (slot >= instances_.size()) return sharedMaterials[slot].get();
    return instances_[slot].drawn(sharedMaterials[slot]);
}

}  // namespace engine
