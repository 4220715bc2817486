/*
 * Checks how a transform combines its local values with its parent's, in both directions, and that
 * world values follow a change higher up. The fixture's parent has a position, a rotation and a
 * scale at once, so a step that is left out or done in the wrong order shows in the numbers. The
 * tests on turning and looking use separate root objects, where local and world values are the
 * same.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"

namespace engine::test {
namespace {

class Transforms : public ::testing::Test {
protected:
    Transforms() : parent(world.create("parent")), child(world.create("child", &parent)) {
        parent.transform().set_local_position({1, 2, 3});
        parent.transform().set_local_rotation(Quat::euler(0, 90, 0));
        parent.transform().set_local_scale({2, 2, 2});
    }
    // Must come before the two references, whose initialisers create objects in it.
    World world;
    SceneObject& parent;
    SceneObject& child;
};

TEST_F(Transforms, LocalToWorldAppliesScaleRotationThenPosition) {
    // Scaled to (2, 0, 0), turned to (0, 0, -2), then moved by (1, 2, 3), which gives (1, 2, 1).
    child.transform().set_local_position({1, 0, 0});
    // A quarter turn about y takes right to back in a left-handed frame.
    EXPECT_EQ(child.transform().position(), (Vec3{1, 2, 1}));
    EXPECT_EQ(child.transform().forward(), (Vec3{1, 0, 0}));
    EXPECT_EQ(child.transform().right(), (Vec3{0, 0, -1}));
    EXPECT_EQ(child.transform().up(), (Vec3{0, 1, 0}));
    EXPECT_EQ(parent.transform().inverse_transform_point({1, 2, 1}), (Vec3{1, 0, 0}));
    // A direction is turned only, while a vector, two lines down, is also scaled. Neither takes
    // the parent's position.
    EXPECT_EQ(parent.transform().transform_direction({0, 0, 1}), (Vec3{1, 0, 0}));
    EXPECT_EQ(parent.transform().inverse_transform_direction({1, 0, 0}), (Vec3{0, 0, 1}));
    EXPECT_EQ(parent.transform().transform_vector({1, 0, 0}), (Vec3{0, 0, -2}));
}

TEST_F(Transforms, ChildFollowsItsParent) {
    child.transform().set_local_position({0, 0, 1});
    // The local (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved to (3, 2, 3). The
    // later values drop the move and then the turn, but the scale of 2 stays.
    EXPECT_EQ(child.transform().position(), (Vec3{3, 2, 3}));
    parent.transform().set_position({0, 0, 0});
    EXPECT_EQ(child.transform().position(), (Vec3{2, 0, 0}));
    parent.transform().set_rotation(Quat::identity());
    EXPECT_EQ(child.transform().position(), (Vec3{0, 0, 2}));
    EXPECT_EQ(child.transform().rotation(), Quat::identity());
}

TEST_F(Transforms, SettingWorldValuesUnderAParent) {
    child.transform().set_position({5, 5, 5});
    child.transform().set_rotation(Quat::euler(10, 20, 30));
    EXPECT_EQ(child.transform().position(), (Vec3{5, 5, 5}));
    EXPECT_EQ(child.transform().rotation(), Quat::euler(10, 20, 30));
    // Worked backwards: (5, 5, 5) less the position is (4, 3, 2), turned back (-2, 3, 4), and
    // halved (-1, 1.5, 2).
    EXPECT_EQ(child.transform().local_position(), parent.transform().inverse_transform_point({5, 5, 5}));
}

TEST_F(Transforms, ReparentingKeepsWorldOrLocalPlacement) {
    SceneObject& other = world.create("other");
    other.transform().set_local_position({-4, 0, 0});
    child.transform().set_local_position({1, 0, 0});
    Vec3 world_before = child.transform().position();
    Quat rotation_before = child.transform().rotation();

    // By default the world placement is kept and the local values are worked out again: world (1,
    // 2, 1) under a parent at (-4, 0, 0) becomes local (5, 2, 1).
    child.set_parent(&other);
    EXPECT_EQ(child.transform().position(), world_before);
    EXPECT_EQ(child.transform().rotation(), rotation_before);
    EXPECT_EQ(child.transform().lossy_scale(), (Vec3{2, 2, 2}));

    Vec3 local_before = child.transform().local_position();
    // With false the local values stay and the object moves instead: (5, 2, 1) under this parent
    // lands at (3, 6, -7).
    child.set_parent(&parent, false);
    EXPECT_EQ(child.transform().local_position(), local_before);
    EXPECT_EQ(child.transform().position(), parent.transform().transform_point(local_before));
}

TEST_F(Transforms, RotateAroundAPoint) {
    SceneObject& o = world.create("o");
    o.transform().set_position({1, 0, 0});
    o.transform().rotate_around({0, 0, 0}, {0, 1, 0}, 90);
    EXPECT_EQ(o.transform().position(), (Vec3{0, 0, -1}));
    // The object is turned by the same angle as it is carried round the point.
    EXPECT_EQ(o.transform().rotation(), Quat::euler(0, 90, 0));
}

TEST_F(Transforms, RotateInSelfOrWorldSpace) {
    SceneObject& self = world.create("self");
    self.transform().set_rotation(Quat::euler(0, 90, 0));
    self.transform().rotate(Vec3{90, 0, 0}, Space::Self);  // pitch about its own right axis
    EXPECT_EQ(self.transform().forward(), (Vec3{0, -1, 0}));

    SceneObject& global = world.create("global");
    global.transform().set_rotation(Quat::euler(0, 90, 0));
    global.transform().rotate(Vec3{90, 0, 0}, Space::World);  // pitch about world x
    // Forward already lies along world x, so a turn about that axis leaves it alone and tips up
    // over to +z instead.
    EXPECT_EQ(global.transform().forward(), (Vec3{1, 0, 0}));
    EXPECT_EQ(global.transform().up(), (Vec3{0, 0, 1}));
}

TEST_F(Transforms, LookAtFacesTheTarget) {
    SceneObject& o = world.create("o");
    o.transform().set_position({0, 0, 0});
    // The target is straight behind, so this is a half turn; the distance of 5 does not show in
    // the unit forward vector.
    o.transform().look_at({0, 0, -5});
    EXPECT_EQ(o.transform().forward(), (Vec3{0, 0, -1}));
    EXPECT_EQ(o.transform().up(), (Vec3{0, 1, 0}));
}

TEST_F(Transforms, SetLocalChangesOnlyWhatIsGivenAndMovesTheChildren) {
    const Vec3 p{0, 1, 0};
    const Quat turn = Quat::euler(0, 0, 90);
    const Vec3 s{3, 3, 3};
    const Quat unnormalised{0, 0, 2, 0};  // a half turn about z, twice too long
    const struct {
        // A null pointer leaves that part as it was. The cases set one part at a time and then all
        // three together.
        const Vec3* position;
        const Quat* rotation;
        const Vec3* scale;
    } cases[] = {{&p, nullptr, nullptr}, {nullptr, &turn, nullptr}, {nullptr, nullptr, &s}, {&p, &unnormalised, &s}};
    for (auto c : cases) {
        Transform& t = child.transform();
        // Reset on each pass, so that a part not given has a known value to be compared with.
        t.set_local_position({1, 0, 0});
        t.set_local_rotation(Quat::identity());
        t.set_local_scale({1, 1, 1});
        (void)t.position();  // the world values are cached now
        t.set_local(c.position, c.rotation, c.scale);
        EXPECT_EQ(t.local_position(), c.position ? *c.position : Vec3(1, 0, 0));
        EXPECT_EQ(t.local_rotation(), c.rotation ? c.rotation->normalized() : Quat::identity());
        EXPECT_FLOAT_EQ(dot(t.local_rotation(), t.local_rotation()), 1) << "kept unit length";
        EXPECT_EQ(t.local_scale(), c.scale ? *c.scale : Vec3::one());
        // With the first case (0, 1, 0) the world position goes from (1, 2, 1) to (1, 4, 3); a
        // cache that was not refreshed would still give the old one.
        EXPECT_EQ(t.position(), parent.transform().transform_point(t.local_position())) << "the cache moved on";
    }
}

}  // namespace
}  // namespace engine::test
