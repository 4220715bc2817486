#pragma once
// Placement of a scene object relative to its parent. World values are cached and recomputed lazily
// after any change above them in the hierarchy.
#include <atomic>
#include <cstdint>

#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"

namespace engine {

class SceneObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform() { destroyed_.fetch_add(1, std::memory_order_relaxed); }

    // Counts every transform (so every scene object) ever destroyed: a holder of raw pointers to
    // transforms knows them all alive while this is unchanged.
    static uint64_t destroyed_count() { return destroyed_.load(std::memory_order_relaxed); }

    SceneObject& object() const { return *owner_; }
    Transform* parent() const;

    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    Vec3 local_euler_angles() const { return local_rotation_.to_euler(); }
    void set_local_position(Vec3 p);
    void set_local_rotation(Quat r);
    void set_local_scale(Vec3 s);
    void set_local_euler_angles(Vec3 e) { set_local_rotation(Quat::euler(e)); }
    void set_local_pose(Vec3 position, Quat rotation);
    // Whichever of the three are given, as one change (animators pose bones with this).
    void set_local(const Vec3* position, const Quat* rotation, const Vec3* scale) {
        if (position) local_position_ = *position;
        if (rotation) local_rotation_ = unit(*rotation);
        if (scale) local_scale_ = *scale;
        invalidate();
    }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 euler_angles() const { return rotation().to_euler(); }
    // World scale as far as it can be expressed per axis (exact without rotated non-uniform parents).
    Vec3 lossy_scale() const;
    void set_position(Vec3 p);
    void set_rotation(Quat r);
    void set_euler_angles(Vec3 e) { set_rotation(Quat::euler(e)); }
    void set_pose(Vec3 position, Quat rotation);

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 right() const { return rotation() * Vec3::right(); }

    const Mat4& local_to_world() const;
    Mat4 world_to_local() const { return local_to_world().inverse(); }
    Vec3 transform_point(Vec3 p) const { return local_to_world().transform_point(p); }
    Vec3 inverse_transform_point(Vec3 p) const;
    Vec3 transform_direction(Vec3 d) const { return rotation() * d; }
    Vec3 inverse_transform_direction(Vec3 d) const { return rotation().inverse() * d; }
    Vec3 transform_vector(Vec3 v) const { return local_to_world().transform_vector(v); }
    Vec3 inverse_transform_vector(Vec3 v) const { return world_to_local().transform_vector(v); }

    void translate(Vec3 delta, Space space = Space::Self);
    void rotate(Vec3 euler_degrees, Space space = Space::Self);
    void rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void rotate_around(Vec3 point, Vec3 axis, float degrees);
    void look_at(Vec3 target, Vec3 world_up = Vec3::up());

private:
    friend class SceneObject;
    void invalidate() {
        if (!dirty_) invalidate_tree();  // a dirty transform's descendants are dirty already
    }
    void invalidate_tree();
    // Rotations arrive unit length more often than not (animation, products of unit rotations):
    // those within rounding of it are kept as they are.
    static Quat unit(const Quat& r) {
        const float n2 = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
        return n2 > 1 - 4e-7f && n2 < 1 + 4e-7f ? r : r.normalized();
    }
    void refresh() const;
    void apply_rotation(Quat q, Space space);

    SceneObject* owner_;
    Vec3 local_position_{};
    Quat local_rotation_{};
    Vec3 local_scale_{1, 1, 1};
    mutable bool dirty_ = true;
    mutable Quat world_rotation_{};
    mutable Mat4 local_to_world_ = Mat4::identity();

    static inline std::atomic<uint64_t> destroyed_{0};
};

}  // namespace engine
