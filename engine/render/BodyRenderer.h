#pragma once
// A body posed by bones: each part of its model that names a bone follows that bone object's
// world placement, the rest follow the renderer's own object. The animator moves the bones; this
// only reads them.
//
// A part's bone is the entry of `bones` with that name, else the object of that name below
// `rootBone`, so simple bodies need not list their bones.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/math/Mat4.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class BodyRenderer : public Renderer {
public:
    ZELK_COMPONENT(BodyRenderer)

    AssetRef<Mesh> mesh;
    std::vector<Ref<SceneObject>> bones;
    Ref<SceneObject> rootBone;

    size_t part_count() const { return mesh ? mesh->parts.size() : 0; }
    // The bone object part i follows; null when it follows the renderer's object.
    SceneObject* part_bone(size_t i) const;
    // World matrix of part i: its bone's world matrix times the part's placement.
    Mat4 part_pose(size_t i) const;
    // The box around every part as posed now.
    Bounds bounds() const;

protected:
    void on_enable() override;
    void on_disable() override;

private:
    SceneObject* search_bone(const std::string& name) const;

    // Bones found per part, so a frame's poses cost no search by name: kept while the mesh, the
    // bone list and the root are the same; a found bone while it lives under that name, a missing
    // one until the world's object count changes.
    struct Found {
        enum : uint8_t { Unsearched, Bone, Missing } state = Unsearched;
        Ref<SceneObject> bone;
        size_t objects = 0;  // the world's object count when found missing
    };
    mutable const Mesh* found_for_ = nullptr;
    mutable Ref<SceneObject> found_root_;
    mutable std::vector<Ref<SceneObject>> found_bones_;
    mutable std::vector<Found> found_;
    mutable std::vector<std::string> warned_;  // bone names already reported missing
};

}  // namespace engine
