#include "engine/render/BodyRenderer.h"

#include <algorithm>

#include "engine/core/Transform.h"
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
    for (const Ref<SceneObject>& b : bones)
        if (SceneObject* bone = b.get(); bone && bone->name() == name) return bone;
    if (SceneObject* root = rootBone.get()) {
        if (root->name() == name) return root;
        if (SceneObject* bone = find_below(*root, name)) return bone;
    }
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
    if (part_count() == 0) return {transform().position(), {}};
    Bounds out = mesh->parts[0].mesh->bounds.transformed(part_pose(0));
    for (size_t i = 1; i < part_count(); ++i) out.encapsulate(mesh->parts[i].mesh->bounds.transformed(part_pose(i)));
    return out;
}

}  // namespace engine
