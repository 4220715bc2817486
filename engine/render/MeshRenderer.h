#pragma once
// Draws a mesh at its object's placement: the mesh's own geometry, and each part of a model
// placed in the object's frame.
#include <cstddef>

#include "engine/math/Mat4.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
public:
    ZELK_COMPONENT(MeshRenderer)

    AssetRef<Mesh> mesh;

    size_t part_count() const { return mesh ? mesh->parts.size() : 0; }
    // World matrix of part i (bones play no part here); the object's matrix when there is none.
    Mat4 part_pose(size_t i) const;
    // The mesh's box in world space; empty at the object's position without a mesh.
    Bounds bounds() const;

protected:
    void on_enable() override;
    void on_disable() override;
};

}  // namespace engine
