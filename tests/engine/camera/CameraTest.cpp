/*
 * Checks how a camera converts points between world, viewport and screen space, builds rays and
 * matrices, is found and ordered within a world, and replaces unusable settings. The tests ask the
 * fixture for a camera on a fresh object and compare its answers with hand-worked numbers, with
 * the inverse conversion or with a second camera. Screen points count pixels from the bottom left,
 * and their z is the depth along the camera's forward axis. The world belongs to the fixture,
 * while the screen size is shared by the whole program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/reflect/Reflect.h"
#include "engine/services/Log.h"
#include "tests/engine/math/MathTestPrint.h"

namespace engine::test {
namespace {

void expect_near(Vec3 actual, Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Half the height of a 60 degree view at depth 1. It must stay above kProjections, which
// multiplies by it: variables of one file are initialised in the order written.
const float kTan30 = std::tan(30 * kDeg2Rad);

// The screen size is global: every test leaves it as it found it.
class Cameras : public ::testing::Test {
protected:
    ~Cameras() override { Screen::set_size(width, height); }

    // Adds another object on every call, so a test that loops gathers cameras in its world. Angles
    // are in degrees, and the reference is good while its object lives.
    Camera& camera(Vec3 position = {}, Vec3 euler = {}, float fov = 60) {
        SceneObject& o = world.create("camera");
        o.transform().set_pose(position, Quat::euler(euler));
        auto& c = o.add_component<Camera>();
        c.fieldOfView = fov;
        return c;
    }

    // Read when the fixture is built, before a test body can call set_size, so the destructor has
    // the earlier size to put back.
    const int width = Screen::width(), height = Screen::height();
    World world;
};

struct Projection {
    std::string name;
    int width, height;
    Vec3 position, euler;
    float fov;
    ViewportRect rect;
    Vec3 world, screen;
};

// In the first row half the view's height at depth 2 is 2 * tan 45 = 2, so x = 1 lies half way to
// the edge: 500 + 0.5 * 500 = 750. In the last row the depth is -2, and dividing by it mirrors the
// point to 500 - 250 = 250. Screen z keeps the sign, so the way back still finds the point.
const Projection kProjections[] = {
    {"square, straight ahead", 1000, 1000, {}, {}, 90, {}, {1, 1, 2}, {750, 750, 2}},
    {"portrait corner", 1080, 2400, {}, {}, 60, {}, {kTan30 * 10 * 0.45f, kTan30 * 10, 10}, {1080, 2400, 10}},
    {"landscape left edge", 2400, 1080, {}, {}, 60, {}, {-kTan30 * 5 * (2400.0f / 1080), 0, 5}, {0, 540, 5}},
    // Turned a quarter about y the camera looks along +x, and its right is -z.
    {"moved and turned", 1000, 1000, {10, 2, -5}, {0, 90, 0}, 90, {}, {14, 2, -7}, {750, 500, 4}},
    // Pitched straight down its up is +z.
    {"looking down", 1000, 1000, {0, 10, 0}, {90, 0, 0}, 90, {}, {0, 0, 3}, {500, 650, 10}},
    {"viewport rect, bottom right quarter", 1000, 1000, {}, {}, 90, {0.5f, 0, 0.5f, 0.5f}, {1, 1, 2}, {875, 375, 2}},
    {"viewport rect, top half of portrait",
     1080,
     2400,
     {},
     {},
     60,
     {0, 0.5f, 1, 0.5f},
     {kTan30 * 0.9f * 4, 0, 4},
     {1080, 1800, 4}},
    {"behind the camera", 1000, 1000, {}, {}, 90, {}, {1, 1, -2}, {250, 250, -2}},
};

TEST_F(Cameras, ProjectHandComputedPoints) {
    for (const Projection& p : kProjections) {
        SCOPED_TRACE(p.name);
        Screen::set_size(p.width, p.height);
        Camera& c = camera(p.position, p.euler, p.fov);
        c.viewportRect = p.rect;
        expect_near(c.world_to_screen_point(p.world), p.screen, 1e-2f);
        expect_near(c.screen_to_world_point(p.screen), p.world, 1e-4f);
        // The table holds no viewport point, so the computed one is tied to it from both sides: it
        // must lead to the same screen point and the same world point.
        const Vec3 viewport = c.world_to_viewport_point(p.world);
        expect_near(c.viewport_to_screen_point(viewport), p.screen, 1e-2f);
        expect_near(c.screen_to_viewport_point(p.screen), viewport, 1e-5f);
        expect_near(c.viewport_to_world_point(viewport), p.world, 1e-4f);
    }
}

TEST_F(Cameras, AspectAndPixelRectFollowScreenAndViewport) {
    Screen::set_size(1080, 2400);
    Camera& c = camera();
    EXPECT_FLOAT_EQ(c.aspect(), 0.45f);
    c.viewportRect = {0.5f, 0.25f, 0.5f, 0.25f};
    EXPECT_EQ(c.pixel_rect(), (Vec4{540, 600, 540, 600}));
    EXPECT_FLOAT_EQ(c.aspect(), 0.9f);
    c.viewportRect = {0.5f, 0, 1, 1};  // hangs off the right edge: clipped, no warning
    LogCapture log;
    // The rectangle would end at 1.5 screen widths; cutting it at 1 leaves 0.5 * 1080 = 540. A
    // partly visible rectangle is valid, unlike those in kBadValues.
    EXPECT_EQ(c.pixel_rect(), (Vec4{540, 0, 540, 2400}));
    EXPECT_EQ(log.count(LogLevel::Warning), 0u);
}

TEST_F(Cameras, ScreenWorldScreenRoundTrips) {
    const std::pair<int, int> screens[] = {{1080, 2400}, {2400, 1080}, {777, 333}};
    for (auto [w, h] : screens) {
        Screen::set_size(w, h);
        Camera& c = camera({3, -2, 7}, {20, 130, 15}, 47);
        c.viewportRect = {0.1f, 0.2f, 0.7f, 0.6f};
        // -100 and 1.2 * h lie off the screen, and 0 and w outside the viewport rectangle. The
        // conversions must carry on past the edges: clamping would lose the point on the way back.
        for (float sx : {-100.0f, 0.0f, 0.3f * w, static_cast<float>(w)})
            for (float sy : {0.0f, 0.5f * h, 1.2f * h})
                for (float z : {0.3f, 5.0f, 250.0f}) {
                    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " at " + std::to_string(sx) + ", " +
                                 std::to_string(sy) + ", " + std::to_string(z));
                    const Vec3 screen{sx, sy, z};
                    const Vec3 world_point = c.screen_to_world_point(screen);
                    // The allowance grows with depth, from 0.002 up to depth 1 to 0.5 at depth
                    // 250, because rounding weighs more in far points.
                    expect_near(c.world_to_screen_point(world_point), screen, 2e-3f * std::max(1.0f, z));
                    EXPECT_NEAR(dot(world_point - c.transform().position(), c.transform().forward()), z, 1e-3f * z);
                }
    }
}

TEST_F(Cameras, RayThroughTheCentreIsForwardFromTheNearPlane) {
    Screen::set_size(1080, 2400);
    Camera& c = camera({1, 2, 3}, {10, 200, 30});
    c.nearClipPlane = 0.5f;
    const Ray ray = c.screen_point_to_ray(Vec2{540, 1200});
    EXPECT_EQ(ray.direction, c.transform().forward());
    EXPECT_EQ(ray.origin, c.transform().position() + c.transform().forward() * 0.5f);
    EXPECT_EQ(c.viewport_point_to_ray(Vec3{0.5f, 0.5f, 99}).direction, c.transform().forward());
}

TEST_F(Cameras, RaysPassThroughTheirScreenPoints) {
    Screen::set_size(1080, 2400);
    Camera& c = camera({1, 2, 3}, {-15, 40, 0}, 70);
    c.viewportRect = {0, 0.5f, 1, 0.5f};
    // The camera draws in the upper half, y from 1200 to 2400. The first two points are opposite
    // corners of it, and (900, 100) lies below it but must still get a ray.
    for (Vec2 p : {Vec2{0, 1200}, Vec2{1080, 2400}, Vec2{200, 2000}, Vec2{900, 100}}) {
        const Ray ray = c.screen_point_to_ray(p);
        EXPECT_NEAR(length(ray.direction), 1, 1e-6f);
        // A ray starts on the near plane under its pixel, not at the camera's position, so its
        // origin projects back to p with the near distance as depth.
        const Vec3 origin_on_screen = c.world_to_screen_point(ray.origin);
        expect_near(origin_on_screen, to_vec3(p, c.nearClipPlane), 1e-2f);
        const Vec3 far_point = c.screen_to_world_point(to_vec3(p, 40));
        // As the direction has length 1, the cross product's length is the distance of far_point
        // from the ray's line. A point behind the origin would pass too, so the dot product below
        // checks the side.
        EXPECT_LT(length(cross(far_point - ray.origin, ray.direction)), 1e-3f);
        EXPECT_GT(dot(far_point - ray.origin, ray.direction), 0);
        EXPECT_EQ(c.screen_point_to_ray(to_vec3(p, 123)).direction, ray.direction) << "z is ignored";
    }
}

TEST_F(Cameras, MatricesAgreeWithTheConversions) {
    Screen::set_size(1080, 2400);
    Camera& c = camera({4, 1, -2}, {30, -60, 10}, 55);
    c.nearClipPlane = 0.5f;
    c.farClipPlane = 80;
    const Mat4 view_projection = c.projection_matrix() * c.world_to_camera_matrix();
    for (Vec3 v : {Vec3{0.5f, 0.5f, 3}, Vec3{0, 1, 10}, Vec3{0.9f, 0.2f, 60}}) {
        const Vec3 world_point = c.viewport_to_world_point(v);
        const Vec4 clip = view_projection * to_vec4(world_point, 1);
        EXPECT_NEAR(clip.w, v.z, 1e-4f) << "clip w is the depth in front of the camera";
        // Dividing by w gives -1 to 1 across the view, and this maps it to the viewport's 0 to 1:
        // a viewport x of 0.9 comes from 0.8.
        EXPECT_NEAR((clip.x / clip.w + 1) / 2, v.x, 1e-5f);
        EXPECT_NEAR((clip.y / clip.w + 1) / 2, v.y, 1e-5f);
        expect_near(c.world_to_camera_matrix().transform_point(world_point),
                    c.transform().rotation().inverse() * (world_point - c.transform().position()), 1e-4f);
    }
    // Depth after the division runs from -1 at the near plane to 1 at the far plane, here the 0.5
    // and 80 set above.
    auto depth_at = [&](float z) {
        const Vec4 clip = view_projection * to_vec4(c.viewport_to_world_point({0.5f, 0.5f, z}), 1);
        return clip.z / clip.w;
    };
    EXPECT_NEAR(depth_at(0.5f), -1, 1e-4f);
    EXPECT_NEAR(depth_at(80), 1, 1e-4f);
}

TEST_F(Cameras, CameraScaleIsIgnored) {
    Camera& c = camera({0, 0, -1});
    const Vec3 before = c.world_to_screen_point({1, 2, 5});
    // Inverting the whole transform to get the view would let the scale in; position and rotation
    // alone must decide the result.
    c.transform().set_local_scale({3, 0.5f, 2});
    expect_near(c.world_to_screen_point({1, 2, 5}), before, 1e-3f);
}

// -- The world's cameras --------------------------------------------------------------------------

class Filler : public Behaviour {};

TEST_F(Cameras, MainIsTheFirstEnabledActiveMainCameraInHierarchyOrder) {
    EXPECT_EQ(Camera::main(), nullptr);
    SceneObject& first_root = world.create("first root");
    Camera& extra = camera();
    extra.isMain = true;
    extra.object().set_name("later root");
    Camera& child = world.create("child", &first_root).add_component<Camera>();  // created later, earlier in order
    child.isMain = true;
    Camera& plain = camera();
    EXPECT_EQ(Camera::main(), &child);
    EXPECT_EQ(Camera::main(world), &child);
    // The child is disabled by itself first, then enabled again, so that afterwards the inactive
    // parent alone is what takes it out.
    child.set_enabled(false);
    EXPECT_EQ(Camera::main(), &extra);
    child.set_enabled(true);
    first_root.set_active(false);
    EXPECT_EQ(Camera::main(), &extra);
    extra.isMain = false;
    EXPECT_EQ(Camera::main(), nullptr) << "only cameras marked main count";
    plain.isMain = true;
    EXPECT_EQ(Camera::main(), &plain);
}

TEST_F(Cameras, AllInDepthOrderWithTiesInHierarchyOrder) {
    world.set_fixed_frame_time(1.0 / 60);
    SceneObject& root = world.create("root");
    Camera& a = camera();
    a.depth = 2;
    Camera& b = camera();
    b.depth = -1;
    Camera& c = world.create("child", &root).add_component<Camera>();
    c.depth = 2;
    // The fillers put the root's camera behind two other components. A tie broken by place in the
    // component list before place in the hierarchy would wrongly set the child's camera first.
    root.add_component<Filler>();
    root.add_component<Filler>();
    Camera& second = root.add_component<Camera>();  // on the parent: before its children's
    second.depth = 2;
    Camera& off = camera();
    off.set_enabled(false);
    // The renderer's form, into a buffer it keeps, orders the same way.
    std::vector<Camera*> into{&off};
    // The buffer starts with a disabled camera in it and later holds the previous order, so the
    // call must replace the contents, not append.
    const auto expect_order = [&](const std::vector<Camera*>& order) {
        EXPECT_EQ(Camera::all(world), order);
        Camera::all(world, into);
        EXPECT_EQ(into, order);
    };
    // b has the lowest depth. The other three tie at 2 and follow the hierarchy: root's own
    // camera, its child's, then the later root a, although a was created first.
    expect_order({&b, &second, &c, &a});
    world.destroy(b.object());
    world.step();
    expect_order({&second, &c, &a});
}

TEST_F(Cameras, CullingMaskSelectsLayers) {
    Camera& c = camera();
    EXPECT_TRUE(c.draws_layer(0));
    EXPECT_TRUE(c.draws_layer(31));
    c.cullingMask = (1 << 3) | (1 << 10);
    EXPECT_TRUE(c.draws_layer(10));
    EXPECT_FALSE(c.draws_layer(4));
    // Layers are bits 0 to 31. Shifting an int by 32 or -1 is undefined in C++, so numbers outside
    // the range need an answer of their own.
    EXPECT_FALSE(c.draws_layer(32));
    EXPECT_FALSE(c.draws_layer(-1));
}

// -- Bad values -----------------------------------------------------------------------------------

struct BadValue {
    std::string name;
    void (*spoil)(Camera&);
    void (*same_as)(Camera&);  // the replacement, set on a healthy camera
    std::string warning;
};

// The numbers in the second lambdas are the camera's replacement values, so the two must change
// together. A bad rectangle falls back to that of a new camera, which is why those rows leave the
// healthy one alone.
const BadValue kBadValues[] = {
    {"zero field of view", [](Camera& c) { c.fieldOfView = 0; }, [](Camera& c) { c.fieldOfView = 60; },
     "field of view 0"},
    {"field of view of 180", [](Camera& c) { c.fieldOfView = 180; }, [](Camera& c) { c.fieldOfView = 60; },
     "field of view 180"},
    {"NaN field of view", [](Camera& c) { c.fieldOfView = std::nanf(""); }, [](Camera& c) { c.fieldOfView = 60; },
     "field of view"},
    {"negative near plane", [](Camera& c) { c.nearClipPlane = -1; }, [](Camera& c) { c.nearClipPlane = 0.01f; },
     "near clip plane -1"},
    {"far before near", [](Camera& c) { c.farClipPlane = 0.1f; }, [](Camera& c) { c.farClipPlane = 1000.3f; },
     "far clip plane 0.1"},
    {"empty viewport", [](Camera& c) { c.viewportRect.w = 0; }, [](Camera&) {}, "viewport rectangle"},
    {"viewport off screen", [](Camera& c) { c.viewportRect.x = 2; }, [](Camera&) {}, "viewport rectangle"},
    {"NaN viewport", [](Camera& c) { c.viewportRect.h = std::nanf(""); }, [](Camera&) {}, "viewport rectangle"},
};

TEST_F(Cameras, BadValuesWarnOnceAndAreReplaced) {
    Screen::set_size(1080, 2400);
    for (const BadValue& bad : kBadValues) {
        SCOPED_TRACE(bad.name);
        Camera& spoiled = camera({1, 2, 3}, {0, 30, 0});
        Camera& healthy = camera({1, 2, 3}, {0, 30, 0});
        bad.spoil(spoiled);
        bad.same_as(healthy);
        // A new capture per row keeps the count to that row. Two projections and a matrix follow,
        // yet together they may warn once.
        LogCapture log;
        for (Vec3 p : {Vec3{0, 0, 10}, Vec3{5, -3, 20}}) {
            const Vec3 screen = spoiled.world_to_screen_point(p);
            ASSERT_TRUE(std::isfinite(screen.x) && std::isfinite(screen.y) && std::isfinite(screen.z));
            expect_near(screen, healthy.world_to_screen_point(p), 1e-2f);
        }
        const Mat4 m = spoiled.projection_matrix();
        for (float v : m.m) EXPECT_TRUE(std::isfinite(v));
        EXPECT_EQ(log.count(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.contains(spoiled.to_string() + ": " + bad.warning)) << log.entries().front().text;
    }
}

TEST_F(Cameras, PointInTheCameraPlaneStaysFinite) {
    Camera& c = camera();
    // The point is level with the camera, so its depth is 0 and a plain division by it would give
    // infinity. No particular x and y are expected, just finite ones.
    const Vec3 s = c.world_to_screen_point({1, 0, 0});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    EXPECT_EQ(s.z, 0);
}

}  // namespace
}  // namespace engine::test
