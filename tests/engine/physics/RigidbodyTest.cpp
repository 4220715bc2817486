/*
 * Steps a World frame by frame and checks where bodies end up and what velocity they keep. Bodies
 * gain speed from gravity, move, and are stopped by the solid colliders they meet; triggers and
 * disabled colliders let them through. The RigidBodies fixture holds a World with a fixed frame
 * time, which lets fall distances be worked out in advance from a number of frames. Bodies are
 * built from small shape functions that add the colliders, and the frame counts leave time to
 * settle after landing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Log.h"
#include "tests/engine/math/MathTestPrint.h"

namespace engine::test {
namespace {

constexpr double kFrame = 1.0 / 60;
// The expected values below rely on the world's gravity having this strength.
constexpr float kG = 9.81f;

class RigidBodies : public ::testing::Test {
protected:
    RigidBodies() { world.set_fixed_frame_time(kFrame); }

    // Places the object, lets shape add its colliders and adds the Rigidbody last. shape may add
    // nothing, as when the collider sits on a child.
    Rigidbody& body_at(Vec3 at, const std::function<void(SceneObject&)>& shape) {
        SceneObject& o = world.create("body");
        o.transform().set_position(at);
        shape(o);
        return o.add_component<Rigidbody>();
    }
    // top is the height of the upper face, not of the centre: top 6 with thickness 1 puts the
    // centre at 5.5 and the box between 5 and 6. It reaches 10 to each side of the origin.
    BoxCollider& floor_box(float top = 0, float thickness = 1) {
        SceneObject& o = world.create("floor");
        o.transform().set_position({0, top - thickness / 2, 0});
        auto& box = o.add_component<BoxCollider>();
        box.size = {20, thickness, 20};
        return box;
    }
    float y(const Rigidbody& b) const { return b.transform().position().y; }

    World world;
};

auto sphere_shape(float radius = 0.5f) {
    return [=](SceneObject& o) { o.add_component<SphereCollider>().radius = radius; };
}
auto box_shape() {
    return [](SceneObject& o) { o.add_component<BoxCollider>(); };
}
auto capsule_shape(int direction) {
    return [=](SceneObject& o) { o.add_component<CapsuleCollider>().direction = direction; };
}

TEST_F(RigidBodies, FallFreelyWithScaledFrameTime) {
    // Two bodies, one toggled: each is stepped once per frame by a single hook.
    Rigidbody& a = body_at({0, 100, 0}, sphere_shape());
    Rigidbody& b = body_at({5, 100, 0}, sphere_shape());
    b.set_enabled(false);
    b.set_enabled(true);
    const int frames = 30;
    for (int i = 0; i < frames; ++i) world.step();
    // Velocity first, then position, each frame: y = y0 - g dt² n(n+1)/2.
    const float dt = static_cast<float>(kFrame);
    // For 30 frames this is 9.81 / 3600 × 465, about 1.27 m. The continuous g t² / 2 gives about
    // 1.23 m, a difference well above the tolerance.
    const float fallen = kG * dt * dt * frames * (frames + 1) / 2;
    EXPECT_NEAR(y(a), 100 - fallen, 1e-3f);
    EXPECT_NEAR(y(b), 100 - fallen, 1e-3f);
    EXPECT_EQ(a.velocity, (Vec3{0, -kG * dt * frames, 0}));

    world.set_time_scale(0.5f);
    const float before = y(a);
    const Vec3 speed = a.velocity;
    world.step();
    // Half the time scale halves the step for the velocity, and the position check below halves it
    // again for the movement.
    EXPECT_EQ(a.velocity, (speed + Vec3{0, -kG * dt * 0.5f, 0}));
    EXPECT_NEAR(y(a), before + a.velocity.y * dt * 0.5f, 1e-4f);

    world.set_time_scale(0);
    world.step();
    EXPECT_NEAR(y(a), before + a.velocity.y * dt * 0.5f, 1e-4f) << "no motion while time stands still";
}

struct RestCase {
    std::string name;
    std::function<void(SceneObject&)> body;
    // Half the height for the upright capsule, 2 / 2 = 1, and just the radius for the lying one.
    float rest_height;  // of the body's centre over the ground's top at y = 0
};

struct Ground {
    std::string name;
    std::function<void(SceneObject&)> make;
    Vec3 landing;  // where the body lands, over the ground's top at y = 0
};

// Tries each body on each ground, sixteen pairs, every pair in its own World. A body is dropped
// from 2 m above its resting place and has to end there, without sinking, drifting sideways or
// keeping any speed.
TEST_F(RigidBodies, DroppedBodiesComeToRestOnEachKindOfGround) {
    const RestCase bodies[] = {
        {"sphere", sphere_shape(), 0.5f},
        {"box", box_shape(), 0.5f},
        {"upright capsule", capsule_shape(1), 1.0f},
        {"lying capsule", capsule_shape(0), 0.5f},
    };
    const Ground grounds[] = {
        {"box",
         [](SceneObject& o) {
             o.transform().set_position({0, -0.5f, 0});
             o.add_component<BoxCollider>().size = {20, 1, 20};
         },
         {1.5f, 0, -2}},
        {"sphere",
         [](SceneObject& o) {
             o.transform().set_position({0, -5, 0});
             o.add_component<SphereCollider>().radius = 5;
         },
         {}},
        // Away from the middle of a lying capsule the contact still pushes straight up.
        {"capsule",
         [](SceneObject& o) {
             o.transform().set_position({0, -1, 0});
             auto& c = o.add_component<CapsuleCollider>();
             // The straight part of this capsule runs 10 / 2 - 1 = 4 to each side along z, so the
             // landing point at z = 3 is still on it and not on a cap.
             c.direction = 2, c.radius = 1, c.height = 10;
         },
         {0, 0, 3}},
        {"turned box",
         [](SceneObject& o) {
             // Turned about y only, so the top stays level at y = 0 and the resting heights hold.
             o.transform().set_pose({0, -0.5f, 0}, Quat::euler(0, 30, 0));
             o.add_component<BoxCollider>().size = {20, 1, 20};
         },
         {-1, 0, 1}},
    };
    for (const Ground& ground : grounds)
        for (const RestCase& c : bodies) {
            SCOPED_TRACE(c.name + " on " + ground.name);
            World w;
            w.set_fixed_frame_time(kFrame);
            ground.make(w.create("ground"));
            SceneObject& o = w.create("body");
            const Vec3 rest = ground.landing + Vec3{0, c.rest_height, 0};
            o.transform().set_position(rest + Vec3{0, 2, 0});
            c.body(o);
            auto& body = o.add_component<Rigidbody>();
            float lowest = 1e9f;
            for (int i = 0; i < 90; ++i) {  // a 2 m fall takes about 40 frames
                w.step();
                // Followed on each frame because a body that sank and was pushed out again would
                // look right at the end.
                lowest = std::min(lowest, o.transform().position().y);
            }
            EXPECT_GT(lowest, rest.y - 2e-3f) << "sank into the ground";
            // Measures the full distance, so sliding off to the side fails as well as a wrong
            // height.
            EXPECT_LT(distance(o.transform().position(), rest), 1e-3f)
                << ::testing::PrintToString(o.transform().position());
            EXPECT_EQ(body.velocity, Vec3::zero());
        }
}

TEST_F(RigidBodies, BoxEdgeRestsAcrossABoxEdge) {
    // A ridge along z under a ridge along x: only the cross of the two edges separates them.
    SceneObject& ground = world.create("ground");
    ground.transform().set_rotation(Quat::euler(0, 0, 45));
    ground.add_component<BoxCollider>();
    Rigidbody& b = body_at({0, 3, 0}, box_shape());
    b.transform().set_rotation(Quat::euler(45, 0, 0));
    for (int i = 0; i < 90; ++i) world.step();
    // Each box reaches half its diagonal, sqrt(0.5), towards the other, so the centres rest 2 ×
    // sqrt(0.5) = sqrt(2) apart.
    EXPECT_EQ(b.transform().position(), (Vec3{0, std::sqrt(2.0f), 0}));
}

TEST_F(RigidBodies, BodyStartedInsideABoxLeavesByTheNearestFace) {
    floor_box(0, 1);
    floor_box(6, 1);  // a ceiling from y = 5 to 6
    // 0.2 below the top face and 0.8 above the bottom one, so the way out is up, to a height of
    // one radius.
    Rigidbody& under_floor_top = body_at({0, -0.2f, 0}, sphere_shape());
    // 0.2 above the ceiling's lower face, so this one leaves downwards and its centre ends at 4.5
    // or lower. The check is one-sided because gravity may already carry it further.
    Rigidbody& over_ceiling_bottom = body_at({3, 5.2f, 0}, capsule_shape(0));
    world.step();
    EXPECT_NEAR(y(under_floor_top), 0.5f, 1e-3f);
    EXPECT_LT(y(over_ceiling_bottom), 4.5f + 1e-3f);
}

TEST_F(RigidBodies, FastSmallBodyDoesNotPassThroughAThinFloor) {
    // The longest frame gives the largest movement per step. After 30 m the ball does about 24
    // m/s, so even 1/60 s would carry it 0.4 m, more than the 0.22 m of ball and floor together.
    world.set_fixed_frame_time(World::max_frame_time);
    floor_box(0, 0.02f);
    Rigidbody& b = body_at({0, 30, 0}, sphere_shape(0.1f));
    for (int i = 0; i < 40; ++i) world.step();
    EXPECT_NEAR(y(b), 0.1f, 1e-3f);
}

TEST_F(RigidBodies, StacksOnABodyAtRest) {
    floor_box();
    Rigidbody& lower = body_at({0, 1, 0}, box_shape());
    // Falls 2.5 m against 0.5 m for the lower box, which is therefore already at rest when this
    // one lands.
    Rigidbody& upper = body_at({0, 4, 0}, box_shape());
    for (int i = 0; i < 120; ++i) world.step();
    EXPECT_NEAR(y(lower), 0.5f, 1e-3f);
    EXPECT_NEAR(y(upper), 1.5f, 1e-3f);
}

TEST_F(RigidBodies, SlidingBodySlowsToAStop) {
    floor_box();
    Rigidbody& b = body_at({0, 0.5f, 0}, box_shape());
    b.velocity = {3, 0, 0};
    for (int i = 0; i < 120; ++i) world.step();
    EXPECT_EQ(b.velocity, Vec3::zero());
    // The box must slide some way before stopping. Even without slowing it would cover 6 m in
    // these two seconds, so it cannot leave the floor, which reaches to x = 10.
    EXPECT_GT(b.transform().position().x, 0.5f);
    EXPECT_NEAR(y(b), 0.5f, 1e-3f);
}

TEST_F(RigidBodies, TriggersAndDisabledCollidersDoNotStopAFall) {
    BoxCollider& floor = floor_box();
    floor.isTrigger = true;
    Rigidbody& through_trigger = body_at({0, 1, 0}, sphere_shape());
    for (int i = 0; i < 45; ++i) world.step();  // 2.8 m
    EXPECT_LT(y(through_trigger), -1);

    floor.isTrigger = false;
    floor.set_enabled(false);
    // Set 3 m aside so that it cannot meet the first body, yet still over the floor.
    Rigidbody& through_disabled = body_at({3, 1, 0}, sphere_shape());
    for (int i = 0; i < 45; ++i) world.step();  // 2.8 m
    EXPECT_LT(y(through_disabled), -1);

    // A body whose only collider is a trigger has no solid shape to land with.
    floor.set_enabled(true);
    Rigidbody& ghost = body_at({6, 1, 0}, [](SceneObject& o) { o.add_component<SphereCollider>().isTrigger = true; });
    for (int i = 0; i < 45; ++i) world.step();  // 2.8 m
    EXPECT_LT(y(ghost), -1);
}

TEST_F(RigidBodies, ShapeIncludesCollidersOfChildren) {
    floor_box();
    Rigidbody& b = body_at({0, 3, 0}, [](SceneObject&) {});
    // The child joins after the Rigidbody was added, so its collider has to be picked up later.
    // Its centre is 1 below the body and its radius 0.5, hence the resting height of 1.5.
    SceneObject& foot = world.create("foot", &b.object());
    foot.transform().set_local_position({0, -1, 0});
    foot.add_component<SphereCollider>();
    for (int i = 0; i < 90; ++i) world.step();
    EXPECT_NEAR(y(b), 1.5f, 1e-3f);
}

TEST_F(RigidBodies, KinematicBodiesAreNotMovedAndKeepNoVelocity) {
    Rigidbody& b = body_at({0, 5, 0}, sphere_shape());
    b.isKinematic = true;
    b.velocity = {1, 0, 0};
    for (int i = 0; i < 10; ++i) world.step();
    EXPECT_EQ(b.transform().position(), (Vec3{0, 5, 0}));
    // The velocity is cleared, not kept for later, so a body made dynamic again starts from rest.
    EXPECT_EQ(b.velocity, Vec3::zero());
    b.isKinematic = false;
    world.step();
    EXPECT_LT(y(b), 5);
}

TEST_F(RigidBodies, WithoutGravityVelocityCarriesOnLessDrag) {
    Rigidbody& coasting = body_at({0, 5, 0}, sphere_shape());
    coasting.useGravity = false;
    coasting.velocity = {6, 0, 0};
    Rigidbody& dragged = body_at({0, 8, 0}, sphere_shape());
    dragged.useGravity = false;
    dragged.drag = 2;
    dragged.velocity = {6, 0, 0};
    for (int i = 0; i < 60; ++i) world.step();
    EXPECT_NEAR(coasting.transform().position().x, 6, 1e-3f);
    EXPECT_EQ(coasting.velocity, (Vec3{6, 0, 0}));
    EXPECT_NEAR(y(coasting), 5, 1e-6f);
    // A drag of 2 over one second leaves about e^-2 of the speed, near 0.81 of the 6 m/s. The
    // bounds, about 1.34 and 0.49, leave room for the way drag is applied within a frame.
    EXPECT_LT(dragged.velocity.x, 6 * std::exp(-1.5f));
    EXPECT_GT(dragged.velocity.x, 6 * std::exp(-2.5f));
}

TEST_F(RigidBodies, HeldObjectDroppedFromAHandFallsAndRests) {
    floor_box();
    SceneObject& hand = world.create("hand");
    hand.transform().set_position({2, 3, 0});
    Rigidbody& held = body_at({0, 0, 0}, box_shape());
    // With false the local position is kept, so the box jumps to the hand at (2, 3, 0). Ten moves
    // of 0.1 then carry it along to x = 3.
    held.object().set_parent(&hand, false);
    held.isKinematic = true;
    held.useGravity = false;
    for (int i = 0; i < 10; ++i) {
        hand.transform().translate({0.1f, 0, 0}, Space::World);
        world.step();
    }
    EXPECT_EQ(held.transform().position(), (Vec3{3, 3, 0}));

    held.useGravity = true;
    held.isKinematic = false;
    // Letting go keeps the place in the world: the box falls from (3, 3, 0) and lands at x = 3.
    held.object().set_parent(nullptr);
    for (int i = 0; i < 90; ++i) world.step();
    EXPECT_EQ(held.transform().position(), (Vec3{3, 0.5f, 0}));
}

TEST_F(RigidBodies, BodyMovedByPhysicsIsRayCastWhereItIsNow) {
    Rigidbody& b = body_at({0, 10, 5}, sphere_shape());
    // Twenty frames of fall cover about 0.57 m, more than the radius of 0.5. A ray at the new
    // height would therefore miss a sphere still held at y = 10, and no sync is called here.
    for (int i = 0; i < 20; ++i) world.step();
    RaycastHit hit;
    const Vec3 at = b.transform().position();
    ASSERT_TRUE(
        Physics::raycast(world, {{0, at.y, 0}, {0, 0, 1}}, 100, Physics::kAllLayers, QueryTriggers::Collide, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}

TEST_F(RigidBodies, BadValuesAreReportedOnceAndHandled) {
    LogCapture log;
    floor_box();
    Rigidbody& b = body_at({0, 0.5f, 0}, sphere_shape());
    b.velocity = {std::nanf(""), 0, 0};
    b.drag = -3;
    // Five steps would repeat the warnings if they were given per frame; one for the velocity and
    // one for the drag are expected.
    for (int i = 0; i < 5; ++i) world.step();
    EXPECT_NEAR(y(b), 0.5f, 1e-3f);
    // The NaN velocity is replaced and does not spread into the position, so the body stays
    // resting on the floor.
    EXPECT_EQ(b.velocity, Vec3::zero());
    EXPECT_EQ(log.count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.contains(b.to_string() + ": velocity"));
    EXPECT_TRUE(log.contains(b.to_string() + ": drag"));
}

}  // namespace
}  // namespace engine::test
