/*
 * Answers what a draw pass asks about a surface: whether its box can be seen, whether it lies
 * wholly in one part of the view, how large a round shape appears, and how the scanner treats its
 * material. The two box tests take the box's corners into clip space and say true only when sure,
 * so a doubtful box gets false from both. Nothing is kept between calls except the property ids
 * looked up at the top.
 */
#include "platform/gl/View.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/ScannerMaterial.h"

namespace zelk::gl {

using namespace engine;

namespace {
const int kColor = Material::property_id("_Color");
const int kShowInSquare = Material::property_id(scanner_material::kShowInSquare);
const int kScannerOn = Material::property_id(scanner_material::kScannerOn);
const int kScannerRect = Material::property_id(scanner_material::kScannerRect);
}  // namespace

bool outside_view(const Mat4& view_proj, const Bounds& box, Vec4 rect) {
    if (!(std::isfinite(box.center.x) && std::isfinite(box.center.y) && std::isfinite(box.center.z) &&
          std::isfinite(box.extents.x) && std::isfinite(box.extents.y) && std::isfinite(box.extents.z)))
        return false;
    // Each side of the rectangle is a plane through the eye: x >= (2 left - 1) w in clip space.
    const float left = 2 * rect.x - 1, right = 2 * rect.z - 1, bottom = 2 * rect.y - 1, top = 2 * rect.w - 1;
    // Each flag survives only while every corner so far is beyond its plane, so a box whose
    // corners miss the view past different planes is kept. With rect.x = 0.25, left is -0.5: a
    // corner with x = -3, w = 4 is beyond it, as -3 < -2.
    bool out_l = true, out_r = true, out_b = true, out_t = true, out_n = true, out_f = true;
    const Vec3 lo = box.min(), hi = box.max();
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick the corner: i = 5 gives hi.x, lo.y, hi.z.
        const float p[3] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        float c[4];
        for (int row = 0; row < 4; ++row)
            c[row] = view_proj(row, 0) * p[0] + view_proj(row, 1) * p[1] + view_proj(row, 2) * p[2] + view_proj(row, 3);
        out_l = out_l && c[0] < left * c[3];
        out_r = out_r && c[0] > right * c[3];
        out_b = out_b && c[1] < bottom * c[3];
        out_t = out_t && c[1] > top * c[3];
        out_n = out_n && c[2] < -c[3];
        out_f = out_f && c[2] > c[3];
    }
    return out_l || out_r || out_b || out_t || out_n || out_f;
}

bool within_view(const Mat4& view_proj, const Bounds& box, Vec4 rect) {
    const float left = 2 * rect.x - 1, right = 2 * rect.z - 1, bottom = 2 * rect.y - 1, top = 2 * rect.w - 1;
    // An empty, reversed or NaN rectangle contains nothing.
    if (!(left < right && bottom < top)) return false;
    const Vec3 lo = box.min(), hi = box.max();
    for (int i = 0; i < 8; ++i) {
        const float p[3] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        float c[4];
        for (int row = 0; row < 4; ++row)
            c[row] = view_proj(row, 0) * p[0] + view_proj(row, 1) * p[1] + view_proj(row, 2) * p[2] + view_proj(row, 3);
        // NaN fails every comparison, so an unknown box is never hidden.
        if (!(c[3] > 0 && c[2] >= -c[3] && c[0] >= left * c[3] && c[0] <= right * c[3] && c[1] >= bottom * c[3] &&
              c[1] <= top * c[3]))
            return false;
    }
    return true;
}

// The lengths of the pose's x and z columns are its scales; the larger one counts. Scale 2 at
// depth 10 with focal_px 800 gives 160 pixels. The negated test also sends a centre behind the
// eye, or a NaN depth, to INFINITY.
float round_pixels_across(const View& view, const Mat4& pose) {
    const Vec3 x{pose(0, 0), pose(1, 0), pose(2, 0)}, z{pose(0, 2), pose(1, 2), pose(2, 2)};
    const float across = std::sqrt(std::max(dot(x, x), dot(z, z)));
    const float depth = dot(Vec3{pose(0, 3), pose(1, 3), pose(2, 3)} - view.eye, view.forward);
    if (!(depth > across)) return INFINITY;
    return across / depth * view.focal_px;
}

ScannerState scanner_of(const Material* m) {
    ScannerState s;
    if (!m || !(m->has_property(kShowInSquare) || m->has_property(kScannerOn) || m->has_property(kScannerRect)))
        return s;
    // Scanner on: square-only surfaces get mode 1, the others mode 2. Scanner off: square-only
    // surfaces are skipped, the others keep mode 0 and draw everywhere.
    const bool inside = m->get_float(kShowInSquare) >= 0.5f;
    const bool on = m->get_float(kScannerOn) >= 0.5f;
    s.rect = m->get_vector(kScannerRect);
    if (on) s.mode = inside ? 1 : 2;
    else s.drawn = !inside;
    return s;
}

Color material_color(const Material* m) {
    return m && m->has_property(kColor) ? m->get_color(kColor) : Color::white();
}

}  // namespace zelk::gl
