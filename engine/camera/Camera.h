#pragma once
// Cameras: perspective views of the world and the conversions between world, viewport (0..1 over
// the camera's rectangle, origin bottom left) and screen (pixels, origin bottom left) points.
//
// Left-handed like the rest of the engine: a camera looks along its +z with +y up. The third
// component of a screen or viewport point is the distance in front of the camera along its
// forward axis. The camera's own scale is ignored. The aspect is that of the part of the screen
// (engine::Screen) its viewport rectangle covers; the rectangle is clipped to the screen.
//
// Out-of-range values (field of view outside (0, 180), clip planes not 0 < near < far, a
// rectangle that covers nothing) are warned about once per camera and replaced by usable ones.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec.h"
#include "engine/physics/Ray.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class World;

// Part of the screen, as fractions of its width and height from the bottom left.
struct ViewportRect {
    ZELK_RECORD(ViewportRect)
    float x = 0, y = 0, w = 1, h = 1;
};

class Camera : public Behaviour {
public:
    ZELK_COMPONENT(Camera)
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    int cullingMask = -1;  // bit 1 << layer for each layer drawn
    float depth = 0;       // drawing order: lower first
    bool isMain = false;   // "main": the game's main camera
    Color clearColor = Color::black();
    bool clearDepthOnly = false;  // draws over the cameras before it, keeping their colours
    ViewportRect viewportRect;

    // The first camera in hierarchy order that is enabled, active and marked main; null if none.
    static Camera* main();  // in World::current()
    static Camera* main(World& world);
    // Enabled cameras on active objects, by depth (lower first), ties in hierarchy order.
    static std::vector<Camera*> all(World& world);
    // The same into `out`, allocating nothing once `out` has room (the renderer asks every frame).
    static void all(World& world, std::vector<Camera*>& out);

    bool draws_layer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1); }

    // Width over height of the camera's part of the screen.
    float aspect() const;
    // That part in pixels: x, y of the bottom left corner, then width and height.
    Vec4 pixel_rect() const;

    Vec3 world_to_screen_point(Vec3 world) const;
    Vec3 screen_to_world_point(Vec3 screen) const;
    Vec3 world_to_viewport_point(Vec3 world) const;
    Vec3 viewport_to_world_point(Vec3 viewport) const;
    Vec3 screen_to_viewport_point(Vec3 screen) const;
    Vec3 viewport_to_screen_point(Vec3 viewport) const;
    // From the near plane through the point (its z is ignored), with a unit direction.
    Ray screen_point_to_ray(Vec2 screen) const;
    Ray screen_point_to_ray(Vec3 screen) const { return screen_point_to_ray(xy(screen)); }
    Ray viewport_point_to_ray(Vec2 viewport) const;
    Ray viewport_point_to_ray(Vec3 viewport) const { return viewport_point_to_ray(xy(viewport)); }

    // Camera space to clip space: depth -1 at the near plane and +1 at the far plane, clip w = z.
    Mat4 projection_matrix() const;
    // World to camera space (x right, y up, z forward), from the camera's position and rotation.
    Mat4 world_to_camera_matrix() const;

protected:
    void on_enable() override;
    void on_disable() override;

private:
    struct View;
    View view() const;
    void report(uint32_t problem, std::string_view what) const;
    mutable uint32_t reported_ = 0;
};

}  // namespace engine
