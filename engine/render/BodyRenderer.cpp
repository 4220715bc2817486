/*
 * Places a mesh's parts in the world, one matrix per part, and gives the box around them.
 * part_pose() asks part_bone() for the object to follow; part_bone() answers from a per-part cache
 * and calls search_bone() when an entry no longer holds. bounds() goes through part_pose() too, so
 * it shares that cache. Enabling and disabling put the renderer in and out of the world's
 * Drawables.
 */
#include "engine/render/BodyRenderer.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Drawables.h"
#include "engine/services/Log.h"

namespace engine {

void BodyRenderer::reflect(Fields<BodyRenderer>& f) {
    f.base<Renderer>();
    f.field("mesh", &BodyRenderer::mesh);
    f.field("bones", &BodyRenderer::bones);
    f.field("rootBone", &BodyRenderer::rootBone);
}
ZELK_REGISTER(BodyRenderer)

namespace {
// Depth first, without testing root itself, so the caller compares the root's name. If A holds an
// X and is followed by a sibling X, the X inside A wins.
SceneObject* find_below(SceneObject& root, const std::string& name) {
    for (SceneObject* child : root.children()) {
        if (child->name() == name) return child;
        if (SceneObject* found = find_below(*child, name)) return found;
    }
    return nullptr;
}
}  // namespace

SceneObject* BodyRenderer::part_bone(size_t i) const {
    if (i >= part_count()) return nullptr;
    const std::string& name = mesh->parts[i].bone;
    if (name.empty()) return nullptr;
    // A change in any of the three inputs drops all entries at once and resizes found_ to the part
    // count, which keeps the index below in range.
    if (found_for_ != mesh.get() || !(found_root_ == rootBone) || found_bones_ != bones) {
        found_for_ = mesh.get();
        found_root_ = rootBone;
        found_bones_ = bones;
        found_.assign(part_count(), {});
    }
    Found& f = found_[i];
    if (f.state == Found::Bone)
        if (SceneObject* b = f.bone.get(); b && b->name() == name) return b;
    if (f.state == Found::Missing && f.objects == world().object_count()) return nullptr;
    // Also reached when a found bone died or was renamed: the entry then moves to another match or
    // to Missing.
    SceneObject* bone = search_bone(name);
    f.state = bone ? Found::Bone : Found::Missing;
    f.bone = bone ? Ref<SceneObject>(*bone) : Ref<SceneObject>();
    f.objects = world().object_count();
    return bone;
}

SceneObject* BodyRenderer::search_bone(const std::string& name) const {
    for (const Ref<SceneObject>& b : bones)
        if (SceneObject* bone = b.get(); bone && bone->name() == name) return bone;
    if (SceneObject* root = rootBone.get()) {
        if (root->name() == name) return root;
        if (SceneObject* bone = find_below(*root, name)) return bone;
    }
    // warned_ survives cache resets, so repeated searches for a name log it once per renderer.
    if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
        warned_.push_back(name);
        Log::warning(to_string(), ": no bone \"", name, "\" for a part of mesh \"", mesh.name(),
                     "\"; the part follows the renderer");
    }
    return nullptr;
}

Mat4 BodyRenderer::part_pose(size_t i) const {
    if (i >= part_count()) return transform().local_to_world();
    const SceneObject* bone = part_bone(i);
    const Mat4& frame = (bone ? bone->transform() : transform()).local_to_world();
    return frame * mesh->parts[i].local;
}

Bounds BodyRenderer::bounds() const {
    // Without parts the box sits at the object's position.
    if (part_count() == 0) return {transform().position(), {}};
    Bounds out = mesh->parts[0].mesh->bounds.transformed(part_pose(0));
    for (size_t i = 1; i < part_count(); ++i) out.encapsulate(mesh->parts[i].mesh->bounds.transformed(part_pose(i)));
    return out;
}

void BodyRenderer::on_enable() { Drawables::of(world()).add(*this); }
void BodyRenderer::on_disable() { Drawables::of(world()).remove(*this); }

}  // namespace engine
