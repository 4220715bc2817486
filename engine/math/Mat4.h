#pragma once
// 4x4 float matrix, column-major as the GPU takes it: element (row, col) is m[col * 4 + row].
// Matrices act on column vectors, so (a * b) * v applies b first. A default Mat4 is identity.
#include <array>
#include <cstddef>

#include "engine/math/Quat.h"
#include "engine/math/Vec.h"

namespace engine {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Mat4 identity() { return {}; }
    static constexpr Mat4 translate(Vec3 t);
    static constexpr Mat4 scale(Vec3 s);
    static constexpr Mat4 rotate(Quat q);
    // Scale first, then rotate, then translate.
    static constexpr Mat4 trs(Vec3 position, Quat rotation, Vec3 scale);
    // Left-handed view space (z forward) to clip space with depth -1 at z_near and +1 at
    // z_far, as OpenGL expects; clip w is the view-space z.
    static Mat4 perspective(float fov_y_degrees, float aspect, float z_near, float z_far);
    // World-to-view matrix of a camera at eye looking at target.
    static Mat4 look_at(Vec3 eye, Vec3 target, Vec3 up = Vec3::up());

    constexpr float& operator()(int row, int col) { return m[index(row, col)]; }
    constexpr float operator()(int row, int col) const { return m[index(row, col)]; }
    constexpr Vec4 column(int c) const { return {at(0, c), at(1, c), at(2, c), at(3, c)}; }
    constexpr Vec4 row(int r) const { return {at(r, 0), at(r, 1), at(r, 2), at(r, 3)}; }
    constexpr void set_column(int c, Vec4 v) {
        for (int r = 0; r < 4; ++r) (*this)(r, c) = v[r];
    }
    constexpr void set_row(int r, Vec4 v) {
        for (int c = 0; c < 4; ++c) (*this)(r, c) = v[c];
    }
    const float* data() const { return m.data(); }

    constexpr Vec3 translation() const { return {m[12], m[13], m[14]}; }
    // True when the bottom row is (0, 0, 0, 1): no perspective divide is needed.
    constexpr bool is_affine() const {
        return m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f;
    }

    constexpr Mat4 transposed() const;
    float determinant() const;
    // General inverse. A singular matrix (determinant 0, or one too small to invert in
    // float) has none; identity is returned so callers never see NaN or infinity.
    Mat4 inverse() const;

    // Point with w = 1; divides by the resulting w only when the matrix is projective.
    constexpr Vec3 transform_point(Vec3 p) const;
    // Direction with w = 0: the upper 3x3 only, no translation.
    constexpr Vec3 transform_vector(Vec3 v) const;

private:
    static constexpr std::size_t index(int row, int col) {
        return static_cast<std::size_t>(col * 4 + row);
    }
    constexpr float at(int row, int col) const { return m[index(row, col)]; }
};

constexpr Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a(row, k) * b(k, c);
            r(row, c) = s;
        }
    }
    return r;
}

constexpr Vec4 operator*(const Mat4& a, Vec4 v) {
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
            a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

constexpr Mat4 Mat4::translate(Vec3 t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

constexpr Mat4 Mat4::scale(Vec3 s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

constexpr Mat4 Mat4::rotate(Quat q) { return trs(Vec3::zero(), q, Vec3::one()); }

constexpr Mat4 Mat4::trs(Vec3 position, Quat q, Vec3 s) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 r;
    r.set_column(0, Vec4{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0} * s.x);
    r.set_column(1, Vec4{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0} * s.y);
    r.set_column(2, Vec4{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0} * s.z);
    r.set_column(3, Vec4{position.x, position.y, position.z, 1});
    return r;
}

constexpr Mat4 Mat4::transposed() const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) r.set_row(c, column(c));
    return r;
}

constexpr Vec3 Mat4::transform_point(Vec3 p) const {
    const Vec4 h = *this * Vec4{p.x, p.y, p.z, 1.0f};
    if (is_affine() || h.w == 0.0f) return {h.x, h.y, h.z};
    return {h.x / h.w, h.y / h.w, h.z / h.w};
}

constexpr Vec3 Mat4::transform_vector(Vec3 v) const {
    return xyz(*this * Vec4{v.x, v.y, v.z, 0.0f});
}

}  // namespace engine
