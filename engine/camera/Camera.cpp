/*
 * Keeps a list of the enabled cameras in each world, orders them, and converts points between
 * world, viewport and screen space. Enabling and disabling a camera edits the list, while main()
 * and all() work out the order anew on each call, so a changed depth or hierarchy takes effect at
 * once. The matrices and conversions start from view(), which reads the public fields and the
 * screen size afresh and replaces unusable values in its copy only. Screen conversions pass
 * through viewport space.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"

namespace engine {
namespace {

// Each value is a separate bit, because report() keeps the problems already told as a mask; a new
// one must be the next power of two, 32.
enum Problem : uint32_t { kFieldOfView = 1, kNear = 2, kFar = 4, kRect = 8, kDepth = 16 };
constexpr float kDefaultFieldOfView = 60;
constexpr float kSmallestNear = 0.01f;

// The enabled cameras on active objects of one world.
struct CameraList {
    explicit CameraList(World&) {}
    std::vector<Ref<Camera>> cameras;
};

// Position in hierarchy order, compared as a sequence: 1 + the index at each level from the root
// down, then 0 and the index on the object, so an object's components come before its children's.
std::vector<size_t> hierarchy_key(const Camera& camera) {
    // Filled from the component up to the root, then reversed. Component 2 on the second child of
    // the first root pushes 2, 0, 2, 1 and gets the key 1, 2, 0, 2. Object indices start at 1 so
    // that the 0 before an object's own components sorts ahead of its children.
    std::vector<size_t> key;
    const SceneObject& object = camera.object();
    const auto& components = object.components();
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i].get() == &camera) key.push_back(i);
    key.push_back(0);
    for (const SceneObject* o = &object; o; o = o->parent()) {
        const auto& siblings = o->parent() ? o->parent()->children() : o->world().roots();
        key.push_back(1 + static_cast<size_t>(std::find(siblings.begin(), siblings.end(), o) - siblings.begin()));
    }
    std::reverse(key.begin(), key.end());
    return key;
}

struct Ordered {
    Camera* camera;
    float depth;
    std::vector<size_t> key;
};

std::vector<Ordered> live_cameras(World& world) {
    std::vector<Ordered> out;
    // NaN becomes 0 because it compares false with everything, which would break the strict
    // ordering that std::sort needs.
    for (const Ref<Camera>& r : world.extension<CameraList>().cameras)
        if (Camera* c = r.get()) out.push_back({c, std::isnan(c->depth) ? 0.0f : c->depth, hierarchy_key(*c)});
    return out;
}

}  // namespace

void ViewportRect::reflect(Fields<ViewportRect>& f) {
    f.field("x", &ViewportRect::x);
    f.field("y", &ViewportRect::y);
    f.field("w", &ViewportRect::w);
    f.field("h", &ViewportRect::h);
}

void Camera::reflect(Fields<Camera>& f) {
    f.field("fieldOfView", &Camera::fieldOfView);
    f.field("nearClipPlane", &Camera::nearClipPlane);
    f.field("farClipPlane", &Camera::farClipPlane);
    f.field("cullingMask", &Camera::cullingMask);
    f.field("depth", &Camera::depth);
    f.field("main", &Camera::isMain);
    f.field("clearColor", &Camera::clearColor);
    f.field("clearDepthOnly", &Camera::clearDepthOnly);
    f.field("viewportRect", &Camera::viewportRect);
}

ZELK_REGISTER(Camera)

// -- The world's cameras --------------------------------------------------------------------------

void Camera::on_enable() { world().extension<CameraList>().cameras.push_back(Ref<Camera>(*this)); }

void Camera::on_disable() {
    const Ref<Camera> self(*this);
    std::erase_if(world().extension<CameraList>().cameras, [&](const Ref<Camera>& r) { return r == self || !r; });
}

Camera* Camera::main() {
    World* w = World::current();
    return w ? main(*w) : nullptr;
}

// Depth plays no part here: of the cameras marked main, the smallest hierarchy key wins.
Camera* Camera::main(World& world) {
    const Ordered* best = nullptr;
    const std::vector<Ordered> cameras = live_cameras(world);
    for (const Ordered& c : cameras)
        if (c.camera->isMain && (!best || c.key < best->key)) best = &c;
    return best ? best->camera : nullptr;
}

namespace {

size_t index_in(const SceneObject& o) {
    const auto& siblings = o.parent() ? o.parent()->children() : o.world().roots();
    return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), &o) - siblings.begin());
}

// The order hierarchy_key gives, found by walking up instead of building the keys.
bool hierarchy_less(const Camera& a, const Camera& b) {
    const SceneObject* oa = &a.object();
    const SceneObject* ob = &b.object();
    // On one object, the camera the component list reaches first comes first. A camera compared
    // with itself gives false, as a strict ordering must.
    if (oa == ob) {
        for (const auto& c : oa->components()) {
            if (c.get() == &a) return &a != &b;
            if (c.get() == &b) return false;
        }
        return false;
    }
    const auto depth = [](const SceneObject* o) {
        int d = 0;
        for (; o->parent(); o = o->parent()) ++d;
        return d;
    };
    int da = depth(oa), db = depth(ob);
    const SceneObject *pa = oa, *pb = ob;
    // Brings both to the same level; at most one of these loops runs. With a on a root and b two
    // levels below it, pb climbs twice and lands on a's object, while pa still equals oa, so a
    // comes first.
    for (; da > db; --da) pa = pa->parent();
    for (; db > da; --db) pb = pb->parent();
    if (pa == pb) return pa == oa;  // an ancestor's components come before its children's
    while (pa->parent() != pb->parent()) pa = pa->parent(), pb = pb->parent();
    // These are now siblings, or two roots, whose parents are both null. Their order decides that
    // of everything beneath them.
    return index_in(*pa) < index_in(*pb);
}

float depth_of(const Camera& c) { return std::isnan(c.depth) ? 0.0f : c.depth; }

}  // namespace

// Must give the same order as the overload that returns a vector: depth, then hierarchy. Change
// both together.
void Camera::all(World& world, std::vector<Camera*>& out) {
    out.clear();
    for (const Ref<Camera>& r : world.extension<CameraList>().cameras)
        if (Camera* c = r.get()) {
            if (std::isnan(c->depth)) c->report(kDepth, "depth is NaN; ordering it as 0");
            out.push_back(c);
        }
    // Insertion sort: a handful of cameras, and no buffer as a stable sort would take.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0; --j) {
            Camera* a = out[j - 1];
            Camera* b = out[j];
            const bool before = depth_of(*b) != depth_of(*a) ? depth_of(*b) < depth_of(*a) : hierarchy_less(*b, *a);
            if (!before) break;
            std::swap(out[j - 1], out[j]);
        }
}

std::vector<Camera*> Camera::all(World& world) {
    std::vector<Ordered> cameras = live_cameras(world);
    for (const Ordered& c : cameras)
        if (std::isnan(c.camera->depth)) c.camera->report(kDepth, "depth is NaN; ordering it as 0");
    std::sort(cameras.begin(), cameras.end(), [](const Ordered& a, const Ordered& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.key < b.key;
    });
    std::vector<Camera*> out;
    out.reserve(cameras.size());
    for (const Ordered& c : cameras) out.push_back(c.camera);
    return out;
}

// -- Projection -----------------------------------------------------------------------------------

// The camera's values as used: checked, with the screen's size applied.
struct Camera::View {
    Vec3 position;
    Quat rotation;
    float fov, near, far;
    float tan_half;  // of the vertical field of view
    float aspect;
    Vec4 pixels;  // x, y, width, height

    // Camera space point at depth z (or direction for z = 1) for a viewport point.
    Vec3 from_viewport(Vec2 v, float z) const {
        // Maps 0..1 to -1..1 and scales it by half the view's size at depth z. With tan_half 1,
        // aspect 2 and z 3, the right edge v.x = 1 lies at x = 6 and the centre at 0.
        return {(2 * v.x - 1) * tan_half * aspect * z, (2 * v.y - 1) * tan_half * z, z};
    }
};

void Camera::report(uint32_t problem, std::string_view what) const {
    // No bit is cleared again, so a value that is corrected and later spoiled once more stays
    // quiet.
    if (reported_ & problem) return;
    reported_ |= problem;
    Log::warning(to_string(), ": ", what);
}

Camera::View Camera::view() const {
    View v;
    v.position = transform().position();
    v.rotation = transform().rotation();
    v.fov = fieldOfView;
    // Written as a negation so that NaN, which fails both comparisons, is caught too; the clip
    // plane tests do the same.
    if (!(v.fov > 0 && v.fov < 180)) {
        report(kFieldOfView,
               detail::concat("field of view ", fieldOfView, " is not between 0 and 180 degrees; using 60"));
        v.fov = kDefaultFieldOfView;
    }
    v.near = nearClipPlane;
    if (!(v.near > 0) || !std::isfinite(v.near)) {
        report(kNear,
               detail::concat("near clip plane ", nearClipPlane, " is not a positive distance; using ", kSmallestNear));
        v.near = kSmallestNear;
    }
    v.far = farClipPlane;
    // Compared with the near distance as corrected above, so near has to be settled first. Near
    // 0.3 with far 0.1 gives a far plane at 1000.3.
    if (!(v.far > v.near) || !std::isfinite(v.far)) {
        v.far = v.near + 1000;
        report(kFar, detail::concat("far clip plane ", farClipPlane, " is not beyond the near one; using ", v.far));
    }
    v.tan_half = std::tan(v.fov * kDeg2Rad * 0.5f);

    const ViewportRect& r = viewportRect;
    // Clips the edges, not the size, so a part off the screen is cut away instead of moved in: x =
    // -0.25 and w = 0.5 give 0 to 0.25, or 200 pixels of a screen 800 wide.
    float x0 = clamp(r.x, 0.0f, 1.0f), y0 = clamp(r.y, 0.0f, 1.0f);
    float x1 = clamp(r.x + r.w, 0.0f, 1.0f), y1 = clamp(r.y + r.h, 0.0f, 1.0f);
    if (!(x1 > x0 && y1 > y0)) {  // also NaN
        report(kRect, detail::concat("viewport rectangle (", r.x, ", ", r.y, ", ", r.w, ", ", r.h,
                                     ") covers none of the screen; using the whole screen"));
        x0 = y0 = 0;
        x1 = y1 = 1;
    }
    const auto width = static_cast<float>(Screen::width()), height = static_cast<float>(Screen::height());
    v.pixels = {x0 * width, y0 * height, (x1 - x0) * width, (y1 - y0) * height};
    v.aspect = v.pixels.z / v.pixels.w;
    return v;
}

float Camera::aspect() const { return view().aspect; }

Vec4 Camera::pixel_rect() const { return view().pixels; }

Mat4 Camera::projection_matrix() const {
    const View v = view();
    return Mat4::perspective(v.fov, v.aspect, v.near, v.far);
}

Mat4 Camera::world_to_camera_matrix() const {
    const View v = view();
    // The conjugate of a unit quaternion is its inverse. The translation applies first, so the
    // world is turned about the camera and not about the world's origin.
    return Mat4::rotate(v.rotation.conjugate()) * Mat4::translate(-v.position);
}

Vec3 Camera::world_to_viewport_point(Vec3 world) const {
    const View v = view();
    const Vec3 c = v.rotation.conjugate() * (world - v.position);
    // A point in the camera's own plane has no image; keep the result finite.
    const float z = std::fabs(c.z) < 1e-7f ? std::copysign(1e-7f, c.z) : c.z;
    // The inverse of from_viewport(). The z returned is the true one, not the adjusted divisor, so
    // a point behind the camera has a negative z; its x and y come out mirrored through the
    // centre.
    return {0.5f + 0.5f * c.x / (z * v.tan_half * v.aspect), 0.5f + 0.5f * c.y / (z * v.tan_half), c.z};
}

Vec3 Camera::viewport_to_world_point(Vec3 viewport) const {
    const View v = view();
    return v.position + v.rotation * v.from_viewport(xy(viewport), viewport.z);
}

Vec3 Camera::viewport_to_screen_point(Vec3 viewport) const {
    const Vec4 p = view().pixels;
    return {p.x + viewport.x * p.z, p.y + viewport.y * p.w, viewport.z};
}

Vec3 Camera::screen_to_viewport_point(Vec3 screen) const {
    const Vec4 p = view().pixels;
    // Nothing is clamped: with a rectangle that starts at pixel 400 and is 400 wide, screen x 600
    // gives 0.5 and 200 gives -0.5.
    return {(screen.x - p.x) / p.z, (screen.y - p.y) / p.w, screen.z};
}

Vec3 Camera::world_to_screen_point(Vec3 world) const {
    return viewport_to_screen_point(world_to_viewport_point(world));
}

Vec3 Camera::screen_to_world_point(Vec3 screen) const {
    return viewport_to_world_point(screen_to_viewport_point(screen));
}

Ray Camera::viewport_point_to_ray(Vec2 viewport) const {
    const View v = view();
    const Vec3 through = v.from_viewport(viewport, 1);
    // through has z = 1, so multiplying by near puts the origin on the near plane. Its length
    // grows away from the centre, hence the normalizing.
    return {v.position + v.rotation * (through * v.near), normalized(v.rotation * through)};
}

Ray Camera::screen_point_to_ray(Vec2 screen) const {
    return viewport_point_to_ray(xy(screen_to_viewport_point(to_vec3(screen))));
}

}  // namespace engine
