#pragma once
// Meshes: the built-in primitives ("cube", "sphere", "capsule", "cylinder", "plane", "quad"),
// which need no file, and models composed of parts in meshes/*.json.
//
// Primitives are centred on the origin: cube, sphere 1 across; capsule and cylinder 1 across and
// 2 high along y; plane 10 x 10 on XZ facing +y; quad 1 x 1 on XY facing -z. Triangles wind so
// that cross(b - a, c - a) points out of the front face (clockwise seen from the front, in the
// engine's left-handed axes).
//
// A model's geometry stays in its parts: each part is a mesh with geometry, placed in the model
// (or on a bone, for a body renderer) and given an optional colour and a material slot.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec.h"

namespace engine {

// An axis-aligned box.
struct Bounds {
    Vec3 center;
    Vec3 extents;  // half the size

    static Bounds from_min_max(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool contains(Vec3 p) const;
    void encapsulate(Vec3 p);
    void encapsulate(const Bounds& b);
    // The box around this one carried through `m`.
    Bounds transformed(const Mat4& m) const;
};

class Mesh;

struct MeshPart {
    AssetRef<Mesh> mesh;         // has geometry: models inside models are flattened
    Mat4 local;                  // in the model's frame, or in its bone's when it names one
    std::optional<Color> color;  // tints the part; none draws the material as it is
    std::string bone;            // the bone object it follows on a body renderer; empty for none
    int material = 0;            // the renderer's material slot it draws with
};

class Mesh : public Asset {
public:
    // Parts of one model once the models inside it are flattened: models nesting each other
    // tenfold would otherwise make millions.
    static constexpr size_t kMaxParts = 4096;
    // Models inside models inside models...: files deep.
    static constexpr size_t kMaxNesting = 32;
    static constexpr std::string_view asset_type = "Mesh";

    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;  // three per triangle
    std::vector<MeshPart> parts;
    Bounds bounds;  // of the geometry and of every part as placed (bones at rest)

    // Coarser versions of a round primitive, each drawn when the mesh is less than `below_px`
    // pixels across on screen; finest first. Empty for every other mesh.
    struct Detail {
        std::shared_ptr<const Mesh> mesh;
        float below_px;
    };
    std::vector<Detail> coarser;
    // Half the size of a box about the origin that this mesh fills solidly, so whatever lies
    // behind it is hidden; zero when not known.
    Vec3 solid_half;
    // What to draw for `pixels_across` on screen: this, or a coarser version when it is small.
    const Mesh& level_of_detail(float pixels_across) const;

    bool has_geometry() const { return !indices.empty(); }
    size_t triangle_count() const { return indices.size() / 3; }
    void recalculate_bounds();
};

}  // namespace engine
