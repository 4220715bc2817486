/*
 * Checks the lists of meshes and lights that Drawables keeps for a World. The tests build a small
 * hierarchy, add components in an order that differs from it, and compare the lists with the
 * hierarchy's order. They then switch, restore and destroy members to see that the lists follow.
 */
#include "engine/render/Drawables.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

namespace engine::test {
namespace {

// Turns renderers into their owners, so that an expected order can be written as a list of
// objects.
std::vector<const SceneObject*> objects_of(const std::vector<MeshRenderer*>& list) {
    std::vector<const SceneObject*> out;
    for (const MeshRenderer* r : list) out.push_back(&r->object());
    return out;
}

// The renderer draws these lists in order (blended surfaces show it), so they must follow the
// hierarchy however their members came and went.
TEST(Drawables, ListExactlyTheEnabledActiveOnesInHierarchyOrder) {
    World world;
    SceneObject& a = world.create("a");
    SceneObject& b = world.create("b");
    SceneObject& a_child = world.create("a child", &a);
    // Added in the order b, a child, a, so a list in order of adding would fail.
    MeshRenderer& rb = b.add_component<MeshRenderer>();
    MeshRenderer& rc = a_child.add_component<MeshRenderer>();
    MeshRenderer& ra = a.add_component<MeshRenderer>();  // added last, listed first
    Drawables& d = Drawables::of(world);
    EXPECT_EQ(objects_of(d.meshes()), (std::vector<const SceneObject*>{&a, &a_child, &b}));

    const uint64_t before = d.version();
    ra.set_enabled(false);
    // Two ways out of the list: the component is disabled above, the whole object is made inactive
    // here.
    a_child.set_active(false);
    EXPECT_EQ(objects_of(d.meshes()), (std::vector<const SceneObject*>{&b}));
    EXPECT_NE(d.version(), before) << "holders of derived lists learn of the change";

    a_child.set_active(true);
    ra.set_enabled(true);
    EXPECT_EQ(objects_of(d.meshes()), (std::vector<const SceneObject*>{&a, &a_child, &b}))
        << "back in their places, not at the end";

    world.destroy(b);
    // The list is checked after a step, not straight after destroy.
    world.step(1.0 / 60);
    EXPECT_EQ(objects_of(d.meshes()), (std::vector<const SceneObject*>{&a, &a_child}));
    EXPECT_TRUE(d.lights().empty()) << "each kind in its own list";
    (void)rb;
    (void)rc;
}

TEST(Drawables, AnObjectsComponentsComeBeforeItsChildren) {
    World world;
    SceneObject& parent = world.create("parent");
    SceneObject& child = world.create("child", &parent);
    child.add_component<Light>();
    parent.add_component<MeshRenderer>();
    // The child's light was added first, yet must come second.
    Light& second = parent.add_component<Light>();
    const std::vector<Light*>& lights = Drawables::of(world).lights();
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0], &second);
    EXPECT_EQ(&lights[1]->object(), &child);
}

}  // namespace
}  // namespace engine::test
