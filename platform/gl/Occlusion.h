#pragma once
// A coarse map of the view (one cell per kCell x kCell pixels) holding, per cell, the farthest
// depth at which solid opaque surfaces surely cover all of it. A box whose nearest point lies
// behind that everywhere it could show cannot be seen, so a crowd's hidden parts are not sent.
// Both tests err towards drawing: a box reaching behind the eye is never hidden and never hides.
#include <vector>

#include "engine/math/Mat4.h"
#include "engine/math/Vec.h"
#include "engine/render/Mesh.h"

namespace zelk::gl {

class OcclusionMap {
public:
    static constexpr int kCell = 2;

    // Empties the map for a view of `viewport` pixels (x, y, width, height).
    void begin(const engine::Mat4& view_proj, engine::Vec4 viewport);
    // Marks what the solid box `half` about the origin, placed by `pose`, covers.
    void add_solid(const engine::Mat4& pose, engine::Vec3 half);
    // Whether the world box lies wholly behind what was marked.
    bool hidden(const engine::Bounds& box) const;

private:
    struct Projected {
        float x, y, depth;  // cells from the lower left; depth 0..1 (NDC z mapped)
    };
    // False when a corner is behind the eye or not finite.
    bool project(const engine::Vec3 (&corners)[8], Projected (&out)[8]) const;

    engine::Mat4 view_proj_;
    int width_ = 0, height_ = 0;
    float scale_x_ = 0, scale_y_ = 0;  // cells per NDC unit / 2
    std::vector<float> depth_;          // per cell; above 1 where nothing covers it
    bool any_ = false;
};

}  // namespace zelk::gl
