#include "platform/gl/Occlusion.h"

#include <algorithm>
#include <cmath>

namespace zelk::gl {

using namespace engine;

namespace {

constexpr float kNothing = 2;  // deeper than any depth

struct Point {
    float x, y;
};

float cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Where the horizontal line at `y` crosses the convex polygon: false when it misses.
bool span_at(const Point* poly, int n, float y, float& left, float& right) {
    left = INFINITY, right = -INFINITY;
    for (int i = 0; i < n; ++i) {
        const Point a = poly[i], b = poly[(i + 1) % n];
        const float lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        if (y < lo || y > hi) continue;
        float x0, x1;
        if (hi - lo < 1e-6f) {
            x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
        } else {
            x0 = x1 = a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y));
        }
        left = std::min(left, x0), right = std::max(right, x1);
    }
    return left <= right;
}

// floor and ceil in cells, first held to a little past the map, so no cast overflows.
int floor_in(float v, int size) { return static_cast<int>(std::floor(std::clamp(v, -2.0f, size + 2.0f))); }
int ceil_in(float v, int size) { return static_cast<int>(std::ceil(std::clamp(v, -2.0f, size + 2.0f))); }

}  // namespace

void OcclusionMap::begin(const Mat4& view_proj, Vec4 viewport) {
    view_proj_ = view_proj;
    // Cells from the viewport's corner; the last column and row may reach past its edge.
    width_ = std::clamp((static_cast<int>(viewport.z) + kCell - 1) / kCell, 0, 4096);
    height_ = std::clamp((static_cast<int>(viewport.w) + kCell - 1) / kCell, 0, 4096);
    scale_x_ = viewport.z / static_cast<float>(kCell) * 0.5f;
    scale_y_ = viewport.w / static_cast<float>(kCell) * 0.5f;
    depth_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kNothing);
    any_ = false;
}

bool OcclusionMap::project(const Vec3 (&corners)[8], Projected (&out)[8]) const {
    for (int i = 0; i < 8; ++i) {
        const Vec4 c = view_proj_ * Vec4{corners[i].x, corners[i].y, corners[i].z, 1};
        if (!(c.w > 1e-6f) || !(c.z >= -c.w)) return false;  // NaN fails too
        const float x = (c.x / c.w + 1) * scale_x_, y = (c.y / c.w + 1) * scale_y_, z = c.z / c.w;
        if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(z))) return false;
        out[i] = {x, y, (z + 1) * 0.5f};
    }
    return true;
}

void OcclusionMap::add_solid(const Mat4& pose, Vec3 half) {
    if (width_ == 0 || height_ == 0) return;
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = pose.transform_point({i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z});
    Projected p[8];
    if (!project(corners, p)) return;
    float far = 0;
    for (const Projected& q : p) far = std::max(far, q.depth);
    // The box's outline on screen is the convex hull of its corners (monotone chain).
    Point pts[8];
    for (int i = 0; i < 8; ++i) pts[i] = {p[i].x, p[i].y};
    std::sort(std::begin(pts), std::end(pts), [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    Point hull[16];
    int n = 0;
    for (int k = 0; k < 8; ++k) {  // lower half
        while (n >= 2 && cross(hull[n - 2], hull[n - 1], pts[k]) <= 0) --n;
        hull[n++] = pts[k];
    }
    for (int k = 6, lower = n + 1; k >= 0; --k) {  // upper half
        while (n >= lower && cross(hull[n - 2], hull[n - 1], pts[k]) <= 0) --n;
        hull[n++] = pts[k];
    }
    --n;  // the first point came again
    if (n < 3) return;
    float y_lo = INFINITY, y_hi = -INFINITY;
    for (int i = 0; i < n; ++i) y_lo = std::min(y_lo, hull[i].y), y_hi = std::max(y_hi, hull[i].y);
    const int row0 = std::max(0, ceil_in(y_lo, height_));
    const int row1 = std::min(height_, floor_in(y_hi, height_));
    // Rounding: a cell counts only well inside the outline.
    constexpr float kInset = 0.01f;
    for (int row = row0; row < row1; ++row) {
        float l0, r0, l1, r1;
        if (!span_at(hull, n, static_cast<float>(row), l0, r0) || !span_at(hull, n, static_cast<float>(row + 1), l1, r1))
            continue;
        const int first = std::max(0, ceil_in(std::max(l0, l1) + kInset, width_));
        const int end = std::min(width_, floor_in(std::min(r0, r1) - kInset, width_));
        float* cells = depth_.data() + static_cast<size_t>(row) * static_cast<size_t>(width_);
        for (int col = first; col < end; ++col) cells[col] = std::min(cells[col], far);
        any_ = any_ || first < end;
    }
}

bool OcclusionMap::hidden(const Bounds& box) const {
    if (!any_) return false;
    const Vec3 lo = box.min(), hi = box.max();
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    Projected p[8];
    if (!project(corners, p)) return false;
    float near = kNothing, x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (const Projected& q : p) {
        near = std::min(near, q.depth);
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    // Every cell of the view the box may touch (what lies past the view's edges shows nowhere).
    const int c0 = std::max(floor_in(x0, width_), 0), c1 = std::min(floor_in(x1, width_), width_ - 1);
    const int r0 = std::max(floor_in(y0, height_), 0), r1 = std::min(floor_in(y1, height_), height_ - 1);
    if (c0 > c1 || r0 > r1) return false;
    for (int row = r0; row <= r1; ++row) {
        const float* cells = depth_.data() + static_cast<size_t>(row) * static_cast<size_t>(width_);
        for (int col = c0; col <= c1; ++col)
            if (!(cells[col] < near)) return false;
    }
    return true;
}

}  // namespace zelk::gl
