/*
 * Finds the direction and distance that push shape a out of shape b. find_contact() picks one of
 * three routines by shape type: two round shapes compare the closest points of their core
 * segments, a round shape and a box search the core for its point nearest the box, and two boxes
 * go through separating axes. Round shapes are a core segment plus a radius, with a sphere's core
 * shrunk to a point. The routines may write to the output before they find that the shapes are
 * apart, so its contents count only when the result is true.
 */
#include "engine/physics/Contact.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::collision {
namespace {

// Mostly compared with squared lengths, so a segment shorter than about 0.000001 is treated as a
// point.
constexpr float kTiny = 1e-12f;

bool is_round(const Shape& s) { return s.type != ShapeType::Box; }

// Closest points of segments p1-q1 and p2-q2.
void closest_points(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3& c1, Vec3& c2) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
    float s = 0, t = 0;
    if (a <= kTiny && e <= kTiny) {
    } else if (a <= kTiny) {
        t = clamp01(f / e);
    } else {
        const float c = dot(d1, r);
        if (e <= kTiny) {
            s = clamp01(-c / a);
        } else {
            const float b = dot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments have no single closest pair; s starts at 0 and the steps below
            // still move it if needed.
            s = denom > kTiny ? clamp01((b * f - c * e) / denom) : 0.0f;
            // The best t for this s may lie off the second segment; it is then held to an end and
            // s is solved again for that end. For (0,0,0)-(2,0,0) and (3,1,0)-(5,1,0), s starts at
            // 0 and t comes out as -1.5, so t becomes 0 and s becomes 1, pairing (2,0,0) with
            // (3,1,0).
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = clamp01((b - c) / a);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

bool round_round(const Shape& a, const Shape& b, Contact& out) {
    Vec3 ca, cb;
    closest_points(a.segment_start(), a.segment_end(), b.segment_start(), b.segment_end(), ca, cb);
    // Points from b to a, the direction in which a has to move.
    const Vec3 d = ca - cb;
    const float dist = length(d);
    const float depth = a.radius + b.radius - dist;
    if (depth <= 0) return false;
    if (dist > 1e-6f) {
        out.normal = d / dist;
    } else {
        // Cores touch: push apart by the centres, else straight up.
        const Vec3 centres = a.center - b.center;
        out.normal = sqr_length(centres) > kTiny ? normalized(centres) : Vec3::up();
    }
    out.depth = depth;
    return true;
}

// Squared distance from p to the box, and the box point nearest to it.
float box_distance2(const Shape& box, Vec3 p, Vec3* nearest = nullptr) {
    const Vec3 rel = p - box.center;
    float d2 = 0;
    Vec3 q = box.center;
    for (int i = 0; i < 3; ++i) {
        const float l = dot(rel, box.face[i]);
        const float w = box.face_distance[i];
        // Only the part beyond the half-width counts: with w = 1, an offset of 3 is clamped to 1
        // and adds 4 to the squared distance. A point inside adds nothing on any axis.
        const float clamped = clamp(l, -w, w);
        d2 += (l - clamped) * (l - clamped);
        q += box.face[i] * clamped;
    }
    if (nearest) *nearest = q;
    return d2;
}

bool round_box(const Shape& round, const Shape& box, Contact& out) {
    const Vec3 p0 = round.segment_start(), p1 = round.segment_end();
    // The distance from a point of the core to the box is convex along the core: golden section.
    float lo = 0, hi = 1;
    if (round.edge[0] != Vec3::zero()) {
        constexpr float kGolden = 0.618034f;
        float x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
        float f1 = box_distance2(box, lerp_unclamped(p0, p1, x1)), f2 = box_distance2(box, lerp_unclamped(p0, p1, x2));
        for (int i = 0; i < 40 && hi - lo > 1e-6f; ++i) {
            // Drops the part that can't hold the minimum and reuses one of the two samples, so
            // each round costs one new distance. The interval shrinks to 0.618 of its length,
            // reaching the tolerance after about 29 rounds.
            if (f1 <= f2) {
                hi = x2, x2 = x1, f2 = f1;
                x1 = hi - kGolden * (hi - lo);
                f1 = box_distance2(box, lerp_unclamped(p0, p1, x1));
            } else {
                lo = x1, x1 = x2, f1 = f2;
                x2 = lo + kGolden * (hi - lo);
                f2 = box_distance2(box, lerp_unclamped(p0, p1, x2));
            }
        }
    }
    const Vec3 core = lerp_unclamped(p0, p1, 0.5f * (lo + hi));
    Vec3 nearest;
    const float d2 = box_distance2(box, core, &nearest);
    if (d2 >= round.radius * round.radius) return false;
    if (d2 > 1e-12f) {
        const float d = std::sqrt(d2);
        out.normal = (core - nearest) / d;
        out.depth = round.radius - d;
        return true;
    }
    // The core reaches into the box: leave through the face that needs the least travel.
    float best = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        const float l0 = dot(p0 - box.center, box.face[i]), l1 = dot(p1 - box.center, box.face[i]);
        const float w = box.face_distance[i];
        // Travel along the face direction until the lowest point clears the face. With w = 1, ends
        // at 0.5 and 0.8 and radius 0.25, up is 0.75 and down is 2.05, so up wins.
        const float up = w - (std::min(l0, l1) - round.radius);
        const float down = std::max(l0, l1) + round.radius + w;
        if (up < best) best = up, out.normal = box.face[i];
        if (down < best) best = down, out.normal = -box.face[i];
    }
    out.depth = best;
    return best > 0;
}

float projected_radius(const Shape& box, Vec3 axis) {
    // Taking absolute values adds up the half edges as if all pointed along the axis, which gives
    // the reach of the furthest corner.
    return std::fabs(dot(box.edge[0], axis)) + std::fabs(dot(box.edge[1], axis)) + std::fabs(dot(box.edge[2], axis));
}

bool box_box(const Shape& a, const Shape& b, Contact& out) {
    const Vec3 between = a.center - b.center;
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    auto test = [&](Vec3 axis, float bias) {
        const float overlap = projected_radius(a, axis) + projected_radius(b, axis) - std::fabs(dot(between, axis));
        // One axis with a gap proves the boxes apart, and the callers below stop at once.
        if (overlap < 0) return false;
        if (overlap * bias < best) {
            best = overlap * bias;
            out.depth = overlap;
            out.normal = dot(between, axis) >= 0 ? axis : -axis;
            found = true;
        }
        return true;
    };
    for (int i = 0; i < 3; ++i)
        if (!test(a.face[i], 1) || !test(b.face[i], 1)) return false;
    // Edge axes win only when clearly shallower, so resting faces keep face normals.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const Vec3 axis = normalized(cross(a.edge[i], b.edge[j]));
            // Parallel edges have no cross product to test.
            if (axis == Vec3::zero()) continue;
            // Against a face overlap of 0.10, an edge overlap of 0.097 counts as about 0.102 and
            // loses, while 0.09 counts as 0.0945 and wins.
            if (!test(axis, 1.05f)) return false;
        }
    return found && out.depth > 0;
}

}  // namespace

bool find_contact(const Shape& a, const Shape& b, Contact& out) {
    if (!a.valid || !b.valid) return false;
    if (is_round(a) && is_round(b)) return round_round(a, b, out);
    if (is_round(a)) return round_box(a, b, out);
    if (is_round(b)) {
        if (!round_box(b, a, out)) return false;
        // The box was passed second here, so the normal would move b; flipping it makes it move a.
        out.normal = -out.normal;
        return true;
    }
    return box_box(a, b, out);
}

}  // namespace engine::collision
