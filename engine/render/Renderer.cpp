#include "engine/render/Renderer.h"

namespace engine {

void Renderer::reflect(Fields<Renderer>& f) {
    f.field("sharedMaterials", &Renderer::sharedMaterials);
    f.field("castShadows", &Renderer::castShadows);
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    instances_.resize(sharedMaterials.size());
    materials_.resize(sharedMaterials.size());
    for (size_t i = 0; i < sharedMaterials.size(); ++i) materials_[i] = instances_[i].get(sharedMaterials[i]);
    return materials_;
}

Material* Renderer::material(size_t slot) {
    if (slot >= sharedMaterials.size()) return nullptr;
    if (instances_.size() < sharedMaterials.size()) instances_.resize(sharedMaterials.size());
    return instances_[slot].get(sharedMaterials[slot]).get();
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
