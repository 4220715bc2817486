/*
 * Lists the renderer in its world's Drawables from enable to disable, and derives part matrices
 * and world bounds from the object's current transform on each call.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/Drawables.h"

namespace engine {

void MeshRenderer::reflect(Fields<MeshRenderer>& f) {
    f.base<Renderer>();
    f.field("mesh", &MeshRenderer::mesh);
}
ZELK_REGISTER(MeshRenderer)

Mat4 MeshRenderer::part_pose(size_t i) const {
    const Mat4& world = transform().local_to_world();
    if (i >= part_count()) return world;
    // The part's own placement applies first, then the object's.
    return world * mesh->parts[i].local;
}

Bounds MeshRenderer::bounds() const {
    if (!mesh) return {transform().position(), {}};
    return mesh->bounds.transformed(transform().local_to_world());
}

void MeshRenderer::on_enable() { Drawables::of(world()).add(*this); }
void MeshRenderer::on_disable() { Drawables::of(world()).remove(*this); }

}  // namespace engine
