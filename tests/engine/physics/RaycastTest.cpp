/*
 * Builds small scenes and checks what Physics::raycast and Physics::raycast_all report for them. A
 * table of shape cases covers the geometry, each case in a World of its own, and the Raycasts
 * fixture covers filters, length limits, bad input and the moment at which a change becomes
 * visible. hit_distance turns a miss into -1, so a value below zero means a miss and zero or more
 * a hit. The first query in a frame fixes the poses of the colliders present; a test that moves
 * one of those later calls Physics::sync or world.step() before it expects the new place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/services/Log.h"
#include "tests/engine/math/MathTestPrint.h"

namespace engine::test {
namespace {

// An aggregate whose defaults leave an object unturned and unscaled, so a case can give just the
// position, as in {{0, 0, 5}}.
struct Placement {
    Vec3 position{};
    Vec3 euler{};
    Vec3 scale{1, 1, 1};
};

// Creates a root object, so its local placement is also its placement in the world. The caller
// adds the collider afterwards.
SceneObject& place(World& world, const Placement& p, int layer = 0) {
    SceneObject& o = world.create("collider");
    o.transform().set_local_position(p.position);
    o.transform().set_local_euler_angles(p.euler);
    o.transform().set_local_scale(p.scale);
    o.set_layer(layer);
    return o;
}

SphereCollider& sphere(World& world, Vec3 at, float radius = 0.5f, int layer = 0) {
    auto& c = place(world, {at}, layer).add_component<SphereCollider>();
    c.radius = radius;
    return c;
}

constexpr Ray kForward{{0, 0, 0}, {0, 0, 1}};

// Returns -1 for a miss, which no hit can produce. A hit at distance 0 is possible, so callers
// must test against < 0 and not against 0.
float hit_distance(World& world, const Ray& ray, float max = Physics::kInfinity, uint32_t mask = Physics::kAllLayers,
                   QueryTriggers triggers = QueryTriggers::Collide) {
    RaycastHit hit;
    return Physics::raycast(world, ray, max, mask, triggers, &hit) ? hit.distance : -1.0f;
}

// -- Each kind of collider, placed, turned and scaled ---------------------------------------------

struct ShapeCase {
    std::string name;
    Placement placement;
    // Adds the collider to an object that is already placed.
    std::function<void(SceneObject&)> add;
    Ray ray;
    float distance;  // < 0: miss
    // Left at zero for a miss, where it is not read.
    Vec3 normal;
};

auto add_sphere(float radius, Vec3 center = {}) {
    // Captures by value because the returned function outlives the parameters; references would
    // dangle by the time a case runs.
    return [=](SceneObject& o) {
        auto& c = o.add_component<SphereCollider>();
        c.radius = radius;
        c.center = center;
    };
}
auto add_box(Vec3 size = {1, 1, 1}, Vec3 center = {}) {
    return [=](SceneObject& o) {
        auto& c = o.add_component<BoxCollider>();
        c.size = size;
        c.center = center;
    };
}
// direction picks the axis, 0 for x, 1 for y and 2 for z. height includes both caps: with height 2
// and radius 0.5 the cap centres lie 0.5 from the middle and the tips 1 from it.
auto add_capsule(int direction = 1, float radius = 0.5f, float height = 2) {
    return [=](SceneObject& o) {
        auto& c = o.add_component<CapsuleCollider>();
        c.direction = direction;
        c.radius = radius;
        c.height = height;
    };
}

// Half the diagonal of a unit square, about 0.707, and also each component of a unit normal turned
// by 45°. It has to stay above kShapeCases, which uses it while being initialised.
const float kHalfDiagonal = std::sqrt(0.5f);

// Worked cases: a ray 0.3 off the centre of a sphere of radius 0.5 meets it sqrt(0.25 - 0.09) =
// 0.4 before the centre, hence 4.6 and the normal (0.6, 0, -0.8). The long box turned 90° about z
// stands upright, so it reaches 2 along y, past 1.9, but only 0.5 along x, short of 0.6. The box
// with centre and size has its middle at 5 + 0.5 × 2 = 6 and half its depth is 1, so its face is
// at 5. The capsule scaled by 3 in z has radius 1.5: 5 - 1.5 = 3.5.
const ShapeCase kShapeCases[] = {
    {"sphere head on", {{0, 0, 5}}, add_sphere(0.5f), kForward, 4.5f, {0, 0, -1}},
    {"sphere off centre", {{0, 0, 5}}, add_sphere(0.5f), {{0.3f, 0, 0}, {0, 0, 1}}, 4.6f, {0.6f, 0, -0.8f}},
    {"sphere just missed", {{0, 0, 5}}, add_sphere(0.5f), {{0.51f, 0, 0}, {0, 0, 1}}, -1, {}},
    {"sphere behind the ray", {{0, 0, -5}}, add_sphere(0.5f), kForward, -1, {}},
    // Centre (1, 0, 0) scaled by 2 and turned a quarter about y lands at z = 3; radius 0.5 × 2.
    {"sphere scaled by its largest axis, centre turned", {{0, 0, 5}, {0, 90, 0}, {2, 1, 1}},
     add_sphere(0.5f, {1, 0, 0}), kForward, 2, {0, 0, -1}},
    {"box face", {{0, 0, 5}}, add_box(), kForward, 4.5f, {0, 0, -1}},
    {"box from below", {{0, 0, 5}}, add_box(), {{0, -10, 5}, {0, 1, 0}}, 9.5f, {0, -1, 0}},
    // Turned 45° about y, a ray just right of the front edge meets the face turned towards +x.
    {"box turned", {{0, 0, 5}, {0, 45, 0}}, add_box(), {{0.1f, 0, 0}, {0, 0, 1}}, 5 - (kHalfDiagonal - 0.1f),
     {kHalfDiagonal, 0, -kHalfDiagonal}},
    {"box scaled and turned, inside its long side", {{0, 0, 5}, {0, 0, 90}, {4, 1, 1}}, add_box(),
     {{0, 1.9f, 0}, {0, 0, 1}}, 4.5f, {0, 0, -1}},
    {"box scaled and turned, beside its short side", {{0, 0, 5}, {0, 0, 90}, {4, 1, 1}}, add_box(),
     {{0.6f, 0, 0}, {0, 0, 1}}, -1, {}},
    {"box with centre and size", {{0, 0, 5}, {}, {1, 1, 2}}, add_box({3, 1, 1}, {0, 0, 0.5f}),
     {{1.4f, 0, 0}, {0, 0, 1}}, 5, {0, 0, -1}},
    {"capsule side", {{0, 0, 5}}, add_capsule(), kForward, 4.5f, {0, 0, -1}},
    {"capsule cap seen from the side", {{0, 0, 5}}, add_capsule(), {{0, 0.8f, 0}, {0, 0, 1}}, 4.6f, {0, 0.6f, -0.8f}},
    {"capsule cap from above", {{0, 0, 5}}, add_capsule(), {{0, 10, 5}, {0, -1, 0}}, 9, {0, 1, 0}},
    {"capsule along z, end on", {{0, 0, 5}}, add_capsule(2), kForward, 4, {0, 0, -1}},
    {"capsule along y turned onto z", {{0, 0, 5}, {90, 0, 0}}, add_capsule(1), kForward, 4, {0, 0, -1}},
    // Along x with height 2 × 2: the cap centres sit at x = ±1.5.
    {"capsule height scaled by its axis", {{0, 0, 5}, {}, {2, 1, 1}}, add_capsule(0), {{1.8f, 10, 5}, {0, -1, 0}}, 9.6f,
     {0.6f, 0.8f, 0}},
    {"capsule radius scaled by the larger other axis", {{0, 0, 5}, {}, {1, 1, 3}}, add_capsule(0), kForward, 3.5f,
     {0, 0, -1}},
    {"capsule just missed beside its cap", {{0, 0, 5}}, add_capsule(), {{0, 1.01f, 0}, {0, 0, 1}}, -1, {}},
};

TEST(RaycastShapes, EachKindPlacedTurnedAndScaled) {
    for (const ShapeCase& c : kShapeCases) {
        SCOPED_TRACE(c.name);
        // A new World for each case, so the collider under test is the only thing a ray can meet.
        World world;
        SceneObject& o = place(world, c.placement);
        c.add(o);
        RaycastHit hit;
        const bool hits = Physics::raycast(world, c.ray, Physics::kInfinity, Physics::kAllLayers,
                                           QueryTriggers::Collide, &hit);
        ASSERT_EQ(hits, c.distance >= 0);
        // After a miss there is no hit to compare.
        if (!hits) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_EQ(hit.normal, normalized(c.normal));
        // The tolerant == on vectors allows only about 1e-5 here, so the point is held more
        // tightly than the distance above.
        EXPECT_EQ(hit.point, c.ray.point_at(c.distance));
        EXPECT_EQ(hit.collider.get(), o.get_component<Collider>());
        EXPECT_EQ(hit.object.get(), &o);
    }
}

// The parent's scale acts on the child's offset as well as on its size: 3 + 2 × 1 = 5 for the
// centre and 0.5 × 2 = 1 for the radius.
TEST(RaycastShapes, ParentsPlacementApplies) {
    World world;
    SceneObject& parent = world.create("parent");
    parent.transform().set_local_position({0, 0, 3});
    parent.transform().set_local_scale({2, 2, 2});
    SceneObject& child = world.create("child", &parent);
    child.transform().set_local_position({0, 0, 1});
    child.add_component<SphereCollider>();
    EXPECT_NEAR(hit_distance(world, kForward), 4, 1e-5f);  // centre at z = 5, radius 1
}

// The ray starts at the middle of each kind of collider in turn. The sphere beyond must be
// reported instead, and the enclosing collider must be absent from raycast_all too.
TEST(RaycastShapes, RayStartingInsideDoesNotHitThatCollider) {
    const std::function<void(SceneObject&)> kinds[] = {add_sphere(0.5f), add_box(), add_capsule()};
    for (const auto& add : kinds) {
        World world;
        SceneObject& inside = place(world, {{0, 0, 0}});
        add(inside);
        SphereCollider& beyond = sphere(world, {0, 0, 5});
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(world, kForward, 100, Physics::kAllLayers, QueryTriggers::Collide, &hit));
        EXPECT_EQ(hit.collider.get(), &beyond);
        EXPECT_EQ(Physics::raycast_all(world, kForward).size(), 1u);
    }
}

TEST(RaycastShapes, RayStartingOnTheSurfaceGoingInHitsAtZero) {
    World world;
    sphere(world, {0, 0, 5});
    // The same start point on the surface is a hit or a miss depending on the direction: inwards
    // counts at distance 0, outwards does not count.
    EXPECT_NEAR(hit_distance(world, {{0, 0, 4.5f}, {0, 0, 1}}), 0, 1e-5f);
    EXPECT_LT(hit_distance(world, {{0, 0, 4.5f}, {0, 0, -1}}), 0) << "leaving from the surface";
}

// -- Filters and limits ----------------------------------------------------------------------------

class Raycasts : public ::testing::Test {
protected:
    // A new fixture object is made for each test, so no collider carries over from one to the
    // next.
    World world;
};

TEST_F(Raycasts, LayerMaskSelectsLayers) {
    sphere(world, {0, 0, 2}, 0.5f, 3);
    sphere(world, {0, 0, 4}, 0.5f, 5);
    EXPECT_NEAR(hit_distance(world, kForward), 1.5f, 1e-5f);
    EXPECT_NEAR(hit_distance(world, kForward, 100, 1u << 5), 3.5f, 1e-5f);
    // Everything except layer 3, so the nearer sphere is skipped and the one at z = 4 answers at
    // 3.5.
    EXPECT_NEAR(hit_distance(world, kForward, 100, ~(1u << 3)), 3.5f, 1e-5f);
    EXPECT_LT(hit_distance(world, kForward, 100, 0), 0);
    // Neither layer has a collider. The 1u matters for bit 31, which does not fit a signed int.
    EXPECT_LT(hit_distance(world, kForward, 100, (1u << 4) | (1u << 31)), 0);
}

TEST_F(Raycasts, LayerAndTriggerChangesCountAtOnce) {
    SphereCollider& s = sphere(world, {0, 0, 2});
    EXPECT_GE(hit_distance(world, kForward, 100, 1u << 0), 0);
    // No sync follows, although this frame has already had queries: layer and isTrigger take
    // effect at the next query, unlike position and radius.
    s.object().set_layer(7);
    EXPECT_LT(hit_distance(world, kForward, 100, 1u << 0), 0);
    EXPECT_GE(hit_distance(world, kForward, 100, 1u << 7), 0);
    s.isTrigger = true;
    EXPECT_LT(hit_distance(world, kForward, 100, Physics::kAllLayers, QueryTriggers::Ignore), 0);
}

TEST_F(Raycasts, TriggersHitUnlessIgnored) {
    sphere(world, {0, 0, 2}).isTrigger = true;
    SphereCollider& solid = sphere(world, {0, 0, 4});
    EXPECT_NEAR(hit_distance(world, kForward), 1.5f, 1e-5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(world, kForward, 100, Physics::kAllLayers, QueryTriggers::Ignore, &hit));
    // The trigger in front must not hide the solid collider behind it.
    EXPECT_EQ(hit.collider.get(), &solid);
    EXPECT_EQ(Physics::raycast_all(world, kForward).size(), 2u);
    EXPECT_EQ(Physics::raycast_all(world, kForward, 100, Physics::kAllLayers, QueryTriggers::Ignore).size(), 1u);
}

TEST_F(Raycasts, NearestOfSeveralAndAllSortedByDistance) {
    // Added out of order, so a correct result cannot come from the order of creation. The front
    // faces lie at 2.5, 4.5, 6.5 and 8.5, which is 2.5 + 2i once sorted.
    for (float z : {7.0f, 3.0f, 9.0f, 5.0f}) sphere(world, {0, 0, z});
    sphere(world, {0, 3, 4});  // off the ray
    EXPECT_NEAR(hit_distance(world, kForward), 2.5f, 1e-5f);
    const auto all = Physics::raycast_all(world, kForward);
    ASSERT_EQ(all.size(), 4u);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_NEAR(all[i].distance, 2.5f + 2.0f * static_cast<float>(i), 1e-5f);
}

TEST_F(Raycasts, LengthLimitsTheHits) {
    sphere(world, {0, 0, 5});
    sphere(world, {0, 0, 10});
    EXPECT_NEAR(hit_distance(world, kForward, 4.5f), 4.5f, 1e-5f) << "a hit at exactly the length counts";
    EXPECT_LT(hit_distance(world, kForward, 4.49f), 0);
    EXPECT_LT(hit_distance(world, kForward, 0), 0);
    // The second sphere's front is at 9.5, so lengths of 9.6 and 9.4 fall on either side of it.
    EXPECT_EQ(Physics::raycast_all(world, kForward, 9.6f).size(), 2u);
    EXPECT_EQ(Physics::raycast_all(world, kForward, 9.4f).size(), 1u);
}

TEST_F(Raycasts, DirectionNeedNotBeUnitLength) {
    sphere(world, {0, 0, 5});
    // Length and distance are in world units, not multiples of the direction. Counted in
    // multiples, the hit would come back as 0.45.
    EXPECT_NEAR(hit_distance(world, {{0, 0, 0}, {0, 0, 10}}, 4.6f), 4.5f, 1e-5f);
}

TEST_F(Raycasts, DisabledCollidersAndInactiveObjectsAreNotHit) {
    SphereCollider& s = sphere(world, {0, 0, 5});
    s.set_enabled(false);
    EXPECT_LT(hit_distance(world, kForward), 0);
    s.set_enabled(true);
    EXPECT_GE(hit_distance(world, kForward), 0);

    SceneObject& parent = world.create("parent");
    // The collider and its own object stay enabled; from here on only the parent's state changes,
    // and it has to reach the child.
    s.object().set_parent(&parent);
    parent.set_active(false);
    EXPECT_LT(hit_distance(world, kForward), 0);
    parent.set_active(true);
    EXPECT_GE(hit_distance(world, kForward), 0);

    SphereCollider& late = sphere(world, {0, 0, 3});
    late.object().set_active(false);
    // The inactive sphere at z = 3 would have answered at 2.5, so 4.5 shows that the ray passed it
    // by.
    EXPECT_NEAR(hit_distance(world, kForward), 4.5f, 1e-5f);
}

TEST_F(Raycasts, DestroyedCollidersAreHitUntilTheEndOfTheFrame) {
    world.set_fixed_frame_time(1.0 / 60);
    SphereCollider& near = sphere(world, {0, 0, 2});
    SphereCollider& far = sphere(world, {0, 0, 5});
    // One call destroys a whole object and the next only a component. Both take effect in
    // world.step(), so until then the near sphere still answers.
    world.destroy(near.object());
    world.destroy(far);
    EXPECT_NEAR(hit_distance(world, kForward), 1.5f, 1e-5f);
    world.step();
    EXPECT_LT(hit_distance(world, kForward), 0);
    EXPECT_TRUE(Physics::raycast_all(world, kForward).empty());
}

TEST_F(Raycasts, ColliderAddedDuringAFrameIsHitAtOnceWherePlaced) {
    sphere(world, {0, 0, 9});
    // This query matters: it fixes the frame's poses before the box exists, so the box has to be
    // picked up as a newcomer.
    EXPECT_NEAR(hit_distance(world, kForward), 8.5f, 1e-5f);  // the frame's first query
    SceneObject& o = world.create("late");
    o.add_component<BoxCollider>();
    o.transform().set_position({0, 0, 3});  // placed after it was enabled
    EXPECT_NEAR(hit_distance(world, kForward), 2.5f, 1e-5f);
    // A collider added since the frame's first query follows each move without a sync, while those
    // that were there before keep their earlier pose.
    o.transform().set_position({0, 0, 2});
    EXPECT_NEAR(hit_distance(world, kForward), 1.5f, 1e-5f);
}

TEST_F(Raycasts, MovedCollidersAreSeenAfterSyncOrInTheNextFrame) {
    world.set_fixed_frame_time(1.0 / 60);
    SphereCollider& s = sphere(world, {0, 0, 5});
    world.step();
    EXPECT_NEAR(hit_distance(world, kForward), 4.5f, 1e-5f);
    s.transform().set_position({0, 0, 3});
    // Changed along with the position to show that the shape's size is held back in the same way.
    // After the sync both count: 3 - 1 = 2.
    s.radius = 1;
    EXPECT_NEAR(hit_distance(world, kForward), 4.5f, 1e-5f) << "as at the frame's first query";
    Physics::sync(world);
    EXPECT_NEAR(hit_distance(world, kForward), 2, 1e-5f);
    s.transform().set_position({0, 0, 8});
    // A new frame picks up the move without a sync: 8 - 1 = 7.
    world.step();
    EXPECT_NEAR(hit_distance(world, kForward), 7, 1e-5f);
}

// -- Bad input --------------------------------------------------------------------------------------

TEST_F(Raycasts, UnusableRaysHitNothingAndWarnOnce) {
    sphere(world, {0, 0, 5});
    LogCapture log;
    const float nan = std::nanf("");
    EXPECT_LT(hit_distance(world, {{0, 0, 0}, {0, 0, 0}}), 0);
    EXPECT_LT(hit_distance(world, {{0, 0, 0}, {0, 0, 0}}), 0);
    EXPECT_LT(hit_distance(world, {{nan, 0, 0}, {0, 0, 1}}), 0);
    EXPECT_TRUE(Physics::raycast_all(world, {{0, 0, 0}, {0, nan, 1}}).empty());
    // Four unusable rays, through both raycast and raycast_all, share a single warning.
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_LT(hit_distance(world, kForward, nan), 0);
    EXPECT_LT(hit_distance(world, kForward, -1), 0);
    // A NaN length and a negative length share one further warning, separate from the one for
    // rays.
    EXPECT_EQ(log.count(LogLevel::Warning), 2u);
}

TEST_F(Raycasts, BadColliderValuesAreReportedOnceAndHandled) {
    LogCapture log;
    SphereCollider& negative = sphere(world, {0, 0, 5}, -1);
    EXPECT_NEAR(hit_distance(world, kForward), 4, 1e-5f) << "a negative radius counts as its size";
    auto& box = place(world, {{0, 0, 2}}).add_component<BoxCollider>();
    box.size = {1, std::nanf(""), 1};
    auto& capsule = place(world, {{0, 0, 1}}).add_component<CapsuleCollider>();
    capsule.direction = 7;
    // Two syncs read the bad values twice, so a warning given on each reading would push the count
    // past three.
    Physics::sync(world);
    Physics::sync(world);
    // The capsule stands at z = 1 with radius 0.5, so taken as upright it is met at 0.5.
    EXPECT_NEAR(hit_distance(world, kForward), 0.5f, 1e-5f) << "a bad direction counts as y";
    // Takes the capsule out of the way. A box of ordinary size at z = 2 would now answer at 1.5;
    // the result 4 comes from the sphere behind it.
    capsule.set_enabled(false);
    EXPECT_NEAR(hit_distance(world, kForward), 4, 1e-5f) << "a box of NaN size is never hit";
    EXPECT_EQ(log.count(LogLevel::Warning), 3u);
    EXPECT_TRUE(log.contains(negative.to_string() + ": radius -1"));
    EXPECT_TRUE(log.contains(box.to_string()));
    EXPECT_TRUE(log.contains(capsule.to_string() + ": direction 7"));
}

// Zero scale is treated as a way of hiding things: no hit and no warning, unlike the NaN size
// above. Restoring the scale and syncing brings the collider back.
TEST_F(Raycasts, AColliderScaledDownToNothingIsQuietlyUnhittable) {
    LogCapture log;
    SceneObject& button = place(world, {{0, 0, 5}});
    button.add_component<BoxCollider>();
    button.transform().set_local_scale({0, 0, 0});
    Physics::sync(world);
    EXPECT_LT(hit_distance(world, kForward), 0);
    EXPECT_EQ(log.count(LogLevel::Warning), 0u) << "a hidden button is not a broken one";
    button.transform().set_local_scale({1, 1, 1});
    Physics::sync(world);
    EXPECT_NEAR(hit_distance(world, kForward), 4.5f, 1e-5f);
}

TEST_F(Raycasts, FlatBoxIsHitOnItsFace) {
    // With no depth the ray enters and leaves at the same distance, 5, and that must still count
    // as a hit.
    place(world, {{0, 0, 5}}).add_component<BoxCollider>().size = {2, 2, 0};
    EXPECT_NEAR(hit_distance(world, kForward), 5, 1e-5f);
    EXPECT_LT(hit_distance(world, {{0, 0, 0}, {1, 0, 0}}), 0);
}

}  // namespace
}  // namespace engine::test
