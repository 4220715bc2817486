#pragma once
// What mesh and body renderers share: their material slots.
//
// `sharedMaterials` are the assets as authored. materials() gives the renderer's own instances,
// one per slot, made on first use; writing to them changes only this renderer. Until a slot's
// instance is made the renderer draws the shared material, so edits of a shared material
// (Material::edit_shared) show on every renderer that never asked for its own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Component.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"

namespace engine {

class Renderer : public Behaviour {
public:
    ZELK_COMPONENT(Renderer)

    std::vector<AssetRef<Material>> sharedMaterials;
    bool castShadows = true;

    // One per slot; null where the slot has no material. A slot whose shared material was
    // replaced gets a fresh instance of the new one.
    const std::vector<std::shared_ptr<Material>>& materials();
    Material* material(size_t slot = 0);
    size_t material_count() const { return sharedMaterials.size(); }
    // Puts a shared material into a slot, adding slots up to it.
    void set_shared_material(size_t slot, AssetRef<Material> material);

    // What the platform draws slot `slot` with: its instance once made, else the shared material.
    const Material* drawn_material(size_t slot) const;
    // Whether the slot has its own instance (its properties may differ from the shared asset's).
    bool has_instance(size_t slot) const { return slot < instances_.size() && instances_[slot].made(); }
    // Moves on whenever an instance is made or dropped, and differs between renderers, so a holder
    // of instance pointers (fetched with material()) knows them current while this and each slot's
    // shared material are unchanged.
    uint64_t instances_stamp() const { return stamp_; }

protected:
    Renderer() = default;

private:
    static uint64_t next_stamp();
    Material* own(size_t slot);

    uint64_t stamp_ = next_stamp();
    std::vector<MaterialInstance> instances_;
    std::vector<std::shared_ptr<Material>> materials_;  // instances_, as handed out
};

}  // namespace engine
