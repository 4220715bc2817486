/*
 * Keeps the local position, rotation and scale as the source and derives the world matrix and
 * rotation on demand. Setters mark the transform and its descendants dirty; a later read runs
 * refresh, which brings the parent up to date first. World-space setters convert into the parent's
 * space and end in the local setters. A dirty transform must not have a clean descendant, because
 * invalidate goes no further than a dirty one.
 */
#include "engine/core/Transform.h"

#include "engine/core/SceneObject.h"

namespace engine {

Transform* Transform::parent() const {
    SceneObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

void Transform::invalidate_tree() {
    dirty_ = true;
    for (SceneObject* c : owner_->children()) c->transform().invalidate();
}

void Transform::refresh() const {
    if (!dirty_) return;
    Mat4 local = Mat4::trs(local_position_, local_rotation_, local_scale_);
    if (const Transform* p = parent()) {
        local_to_world_ = p->local_to_world() * local;
        world_rotation_ = (p->rotation() * local_rotation_).normalized();
    } else {
        local_to_world_ = local;
        world_rotation_ = local_rotation_;
    }
    dirty_ = false;
}

const Mat4& Transform::local_to_world() const {
    refresh();
    return local_to_world_;
}

void Transform::set_local_position(Vec3 p) {
    local_position_ = p;
    invalidate();
}
void Transform::set_local_rotation(Quat r) {
    local_rotation_ = unit(r);
    invalidate();
}
void Transform::set_local_scale(Vec3 s) {
    local_scale_ = s;
    invalidate();
}
void Transform::set_local_pose(Vec3 position, Quat rotation) {
    local_position_ = position;
    local_rotation_ = unit(rotation);
    invalidate();
}

Vec3 Transform::position() const {
    return local_to_world().translation();
}

Quat Transform::rotation() const {
    refresh();
    return world_rotation_;
}

Vec3 Transform::lossy_scale() const {
    Vec3 s = local_scale_;
    // Multiplies per axis and ignores rotation: 2 under a parent of 3 gives 6.
    for (const Transform* p = parent(); p; p = p->parent()) s = scale(s, p->local_scale_);
    return s;
}

Vec3 Transform::inverse_transform_point(Vec3 p) const { return world_to_local().transform_point(p); }

void Transform::set_position(Vec3 p) {
    const Transform* par = parent();
    // A parent at (10, 0, 0), unrotated and unscaled, turns world (12, 0, 0) into local (2, 0, 0).
    set_local_position(par ? par->inverse_transform_point(p) : p);
}

void Transform::set_rotation(Quat r) {
    const Transform* par = parent();
    // World is parent * local, so local is the parent's inverse * world.
    set_local_rotation(par ? par->rotation().inverse() * r : r);
}

void Transform::set_pose(Vec3 position, Quat rotation) {
    set_position(position);
    set_rotation(rotation);
}

void Transform::translate(Vec3 delta, Space space) {
    // Rotated but not scaled, so the distance is in world units for both spaces.
    if (space == Space::Self) delta = rotation() * delta;
    set_position(position() + delta);
}

void Transform::apply_rotation(Quat q, Space space) {
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        set_local_rotation(local_rotation_ * q);
    else
        set_rotation(q * rotation());
}

void Transform::rotate(Vec3 euler_degrees, Space space) { apply_rotation(Quat::euler(euler_degrees), space); }

void Transform::rotate(Vec3 axis, float degrees, Space space) {
    apply_rotation(Quat::angle_axis(degrees, axis), space);
}

void Transform::rotate_around(Vec3 point, Vec3 axis, float degrees) {
    Quat q = Quat::angle_axis(degrees, axis);
    Vec3 p = position();
    // Turns the offset from the point: (1, 0, 0) turned 180 degrees about up at the origin lands
    // on (-1, 0, 0).
    set_position(point + q * (p - point));
    set_rotation(q * rotation());
}

void Transform::look_at(Vec3 target, Vec3 world_up) {
    set_rotation(Quat::look_rotation(target - position(), world_up));
}

}  // namespace engine
