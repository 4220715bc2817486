/*
 * Computes matrix determinants and general inverses, and builds the projection and view matrices
 * of a camera. Determinant and inverse both start from one set of 2x2 minors, so the inverse gets
 * its determinant without expanding the matrix again. The camera builders fill in a default
 * identity matrix or compose a rotation with a translation.
 */
#include "engine/math/Mat4.h"

#include <cmath>

namespace engine {
namespace {

// 2x2 minors of the top two and bottom two rows, shared by determinant and inverse.
struct Minors {
    // Column pairs in order: 01, 02, 03, 12, 13, 23; s takes rows 0 and 1, c rows 2 and 3.
    float s0, s1, s2, s3, s4, s5;
    float c0, c1, c2, c3, c4, c5;
};

Minors minors(const Mat4& a) {
    return {a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1), a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2),
            a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3), a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2),
            a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3), a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3),
            a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1), a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2),
            a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3), a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2),
            a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3), a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3)};
}

// Laplace expansion over the top two rows: each s minor multiplies the c minor of the other two
// columns, so s0 (columns 01) meets c5 (columns 23).
float determinant_of(const Minors& n) {
    return n.s0 * n.c5 - n.s1 * n.c4 + n.s2 * n.c3 + n.s3 * n.c2 - n.s4 * n.c1 + n.s5 * n.c0;
}

}  // namespace

float Mat4::determinant() const { return determinant_of(minors(*this)); }

Mat4 Mat4::inverse() const {
    const Mat4& a = *this;
    const Minors n = minors(a);
    const float det = determinant_of(n);
    // Written as a negated test so that a NaN determinant also returns identity.
    if (!(std::fabs(det) > 0.0f)) return identity();
    const float k = 1.0f / det;

    Mat4 r;
    // Adjugate over determinant: result columns 0 and 1 use the c minors, columns 2 and 3 the s
    // minors.
    r(0, 0) = (a(1, 1) * n.c5 - a(1, 2) * n.c4 + a(1, 3) * n.c3) * k;
    r(0, 1) = (-a(0, 1) * n.c5 + a(0, 2) * n.c4 - a(0, 3) * n.c3) * k;
    r(0, 2) = (a(3, 1) * n.s5 - a(3, 2) * n.s4 + a(3, 3) * n.s3) * k;
    r(0, 3) = (-a(2, 1) * n.s5 + a(2, 2) * n.s4 - a(2, 3) * n.s3) * k;
    r(1, 0) = (-a(1, 0) * n.c5 + a(1, 2) * n.c2 - a(1, 3) * n.c1) * k;
    r(1, 1) = (a(0, 0) * n.c5 - a(0, 2) * n.c2 + a(0, 3) * n.c1) * k;
    r(1, 2) = (-a(3, 0) * n.s5 + a(3, 2) * n.s2 - a(3, 3) * n.s1) * k;
    r(1, 3) = (a(2, 0) * n.s5 - a(2, 2) * n.s2 + a(2, 3) * n.s1) * k;
    r(2, 0) = (a(1, 0) * n.c4 - a(1, 1) * n.c2 + a(1, 3) * n.c0) * k;
    r(2, 1) = (-a(0, 0) * n.c4 + a(0, 1) * n.c2 - a(0, 3) * n.c0) * k;
    r(2, 2) = (a(3, 0) * n.s4 - a(3, 1) * n.s2 + a(3, 3) * n.s0) * k;
    r(2, 3) = (-a(2, 0) * n.s4 + a(2, 1) * n.s2 - a(2, 3) * n.s0) * k;
    r(3, 0) = (-a(1, 0) * n.c3 + a(1, 1) * n.c1 - a(1, 2) * n.c0) * k;
    r(3, 1) = (a(0, 0) * n.c3 - a(0, 1) * n.c1 + a(0, 2) * n.c0) * k;
    r(3, 2) = (-a(3, 0) * n.s3 + a(3, 1) * n.s1 - a(3, 2) * n.s0) * k;
    r(3, 3) = (a(2, 0) * n.s3 - a(2, 1) * n.s1 + a(2, 2) * n.s0) * k;

    // A determinant this close to zero blows up to infinity: treat it as singular too.
    for (float v : r.m) {
        if (!std::isfinite(v)) return identity();
    }
    return r;
}

Mat4 Mat4::perspective(float fov_y_degrees, float aspect, float z_near, float z_far) {
    const float f = 1.0f / std::tan(fov_y_degrees * kDeg2Rad * 0.5f);
    const float depth = z_far - z_near;
    Mat4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // With z_near 1 and z_far 3 these two terms are 2 and -3: z = 1 gives -1 / 1 = -1, z = 3 gives
    // 3 / 3 = 1.
    r(2, 2) = (z_far + z_near) / depth;
    r(2, 3) = -2.0f * z_far * z_near / depth;
    r(3, 2) = 1.0f;
    // Clears the identity's 1, which would otherwise make w equal z + 1.
    r(3, 3) = 0.0f;
    return r;
}

Mat4 Mat4::look_at(Vec3 eye, Vec3 target, Vec3 up) {
    // The conjugate inverts the camera's unit rotation. If eye and target coincide, look_rotation
    // gives identity and only the translation remains.
    const Quat to_view = Quat::look_rotation(target - eye, up).conjugate();
    // Moves the eye to the origin first, then rotates about it.
    return rotate(to_view) * translate(-eye);
}

}  // namespace engine
