#pragma once
// What the passes share about the camera being drawn, and the view tests they cull and pick
// levels of detail with. The tests are plain functions of matrices and boxes.
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec.h"
#include "engine/render/Mesh.h"

namespace engine {
class Camera;
class Material;
}  // namespace engine

namespace zelk::gl {

struct View {
    const engine::Camera* camera = nullptr;
    engine::Mat4 view_proj;
    engine::Vec4 viewport;  // pixels: x, y, width, height
    engine::Vec3 eye, forward;
    float focal_px = 0;  // pixels across per unit of size at unit distance
    float time = 0;
};

struct Lighting {
    engine::Vec3 dir{0, -1, 0}, color, ambient{1, 1, 1};
};

// The part of the viewport a box may show in: (left, bottom, right, top), 0..1.
inline constexpr engine::Vec4 kWholeView{0, 0, 1, 1};

// Whether `box` (world space) surely lies outside the part `rect` of the view: wholly beyond one
// of its planes (the sides of `rect`, near and far), so none of its triangles would be drawn.
bool outside_view(const engine::Mat4& view_proj, const engine::Bounds& box, engine::Vec4 rect = kWholeView);

// Whether `box` surely shows only within the part `rect` of the view: every corner in front of
// the eye and inside the rectangle. Outside-only surfaces there are hidden by the scanner.
bool within_view(const engine::Mat4& view_proj, const engine::Bounds& box, engine::Vec4 rect);

// Pixels across a round primitive (1 unit across on x and z before `pose` scales it) at the depth
// of its centre: the size its facets show at. Infinite when it reaches the eye.
float round_pixels_across(const View& view, const engine::Mat4& pose);

// What the x-ray contract asks of a surface: skip it, or the clip mode and rectangle.
struct ScannerState {
    bool drawn = true;
    int mode = 0;  // 0 everywhere, 1 inside the rectangle only, 2 outside it only
    engine::Vec4 rect;
};
ScannerState scanner_of(const engine::Material* m);
engine::Color material_color(const engine::Material* m);

// The rectangle, exactly compared: batching and queueing never change a pixel.
inline bool same_rect(engine::Vec4 a, engine::Vec4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

}  // namespace zelk::gl
