// The physics world's tree, loose and dead slots against a plain scan of every live collider, through
// a churn of adds, removals, moves and toggles across and within frames.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::test {
namespace {

// The reference answer for one ray. distance has a meaning only when collider is set.
struct Expected {
    const Collider* collider = nullptr;
    float distance = -1;
    size_t count = 0;
};

// Gives the answer the tree has to match by trying each collider in turn. max stays the same
// throughout instead of shrinking to the nearest hit, so count covers each hit within reach and
// can be compared with raycast_all.
Expected scan(World& world, const Ray& ray, float max, uint32_t mask) {
    Expected e;
    for (Collider* c : world.find_all<Collider>()) {
        // Bit n of the mask admits layer n.
        if (!c->is_active_and_enabled() || !((mask >> c->object().layer()) & 1)) continue;
        float t;
        Vec3 n;
        if (!collision::intersect(c->world_shape(), ray, max, t, n)) continue;
        ++e.count;
        if (!e.collider || t < e.distance) e.collider = c, e.distance = t;
    }
    return e;
}

class ColliderTree : public ::testing::Test {
protected:
    ColliderTree() {
        // A fixed frame time and a fixed seed take the clock and chance out of the test, so a
        // failing ray can be met again on the next run.
        world.set_fixed_frame_time(1.0 / 60);
        Random::seed(7);
    }

    Vec3 somewhere() {
        return {Random::range(-40.0f, 40.0f), Random::range(-5.0f, 5.0f), Random::range(-40.0f, 40.0f)};
    }

    void add_one() {
        SceneObject& o = world.create("c");
        // The upper bound is exclusive, so layers run from 0 to 3. The mask 0b0101 in check_rays
        // then admits layers 0 and 2 and leaves out 1 and 3.
        o.set_layer(Random::range(0, 4));
        o.transform().set_position(somewhere());
        o.transform().set_rotation(Quat::euler(Random::range(0.0f, 360.0f), Random::range(0.0f, 360.0f), 0));
        const float s = Random::range(0.5f, 3.0f);
        switch (Random::range(0, 3)) {
            case 0: o.add_component<SphereCollider>().radius = s; break;
            case 1: o.add_component<BoxCollider>().size = {s, Random::range(0.2f, 3.0f), s}; break;
            default: o.add_component<CapsuleCollider>().height = 2 * s; break;
        }
        objects.push_back(&o);
    }

    // Makes twelve random changes: a move, a collider toggle, an object toggle, a removal or an
    // addition. Moves are not visible to queries until the next sync if the frame has already had
    // a query.
    void churn() {
        for (int i = 0; i < 12; ++i) {
            // Needs a non-empty list. The main test starts with 400 objects and 30 frames of churn
            // remove at most 30 × 12 = 360, so it cannot run dry.
            const int pick = Random::range(0, static_cast<int>(objects.size()));
            SceneObject* o = objects[static_cast<size_t>(pick)];
            switch (Random::range(0, 5)) {
                case 0: o->transform().set_position(somewhere()); break;
                case 1: o->get_component<Collider>()->set_enabled(!o->get_component<Collider>()->enabled()); break;
                case 2: o->set_active(!o->active_self()); break;
                case 3:
                    world.destroy(*o);
                    // Dropped from the list at once, so no later pick uses the object after
                    // world.step() has destroyed it.
                    objects.erase(objects.begin() + pick);
                    break;
                default: add_one(); break;
            }
        }
    }

    void check_rays(int count) {
        for (int i = 0; i < count; ++i) {
            // Origins reach 1.5 times as far out as the colliders, so some rays start outside the
            // crowd and others within it.
            const Ray ray{somewhere() * 1.5f, normalized(somewhere() - somewhere())};
            const float max = Random::range(10.0f, 150.0f);
            const uint32_t mask = Random::range(0, 3) == 0 ? 0b0101u : Physics::kAllLayers;
            const Expected e = scan(world, ray, max, mask);
            RaycastHit hit;
            const bool hits = Physics::raycast(world, ray, max, mask, QueryTriggers::Collide, &hit);
            // An ASSERT_ failure leaves only this helper; the calling test goes on with its next
            // step.
            ASSERT_EQ(hits, e.collider != nullptr) << "ray " << i;
            ASSERT_EQ(Physics::raycast_all(world, ray, max, mask).size(), e.count);
            if (hits) {
                // Distances are compared, not colliders, because two colliders hit at the same
                // distance may be reported in either order.
                ASSERT_NEAR(hit.distance, e.distance, 1e-3f);
            }
        }
    }

    World world;
    std::vector<SceneObject*> objects;
};

TEST_F(ColliderTree, AgreesWithAScanThroughChurn) {
    for (int i = 0; i < 400; ++i) add_one();
    for (int frame = 0; frame < 30; ++frame) {
        world.step();  // destructions take effect, moved colliders are picked up by the next query
        check_rays(25);
        // Within the frame: new colliders are seen at once, even where placed after being added.
        for (int i = 0; i < 3; ++i) add_one();
        objects.back()->transform().set_position(somewhere());
        check_rays(10);
        churn();
        // The queries above have already fixed this frame's poses. Without the sync the tree would
        // answer for the old places while scan reads the new ones.
        Physics::sync(world);
        check_rays(10);
    }
    EXPECT_GT(world.extension<PhysicsWorld>().stats().rebuilds, 2u) << "the churn should cross the rebuild limits";
}

TEST_F(ColliderTree, CollidersStackedOnOnePointStillFormAUsableTree) {
    // With 300 equal centres no split by position can tell the spheres apart, so building the tree
    // must still come to an end.
    for (int i = 0; i < 300; ++i) {
        SceneObject& o = world.create("same");
        o.add_component<SphereCollider>().radius = 1 + static_cast<float>(i % 3);
    }
    SceneObject& far = world.create("far");
    // 1e30 squared is beyond the largest float, about 3.4e38, so an area computed from these
    // bounds in float becomes infinite.
    far.transform().set_position({1e30f, 0, 0});
    far.add_component<BoxCollider>().size = {1e30f, 1, 1};
    RaycastHit hit;
    ASSERT_TRUE(
        Physics::raycast(world, {{0, 0, -10}, {0, 0, 1}}, 100, Physics::kAllLayers, QueryTriggers::Collide, &hit));
    // The radii are 1, 2 and 3, and the largest sphere is met first: 10 - 3 = 7.
    EXPECT_NEAR(hit.distance, 7, 1e-4f);
    EXPECT_EQ(Physics::raycast_all(world, {{0, 0, -10}, {0, 0, 1}}, 100).size(), 300u);
}

}  // namespace
}  // namespace engine::test
