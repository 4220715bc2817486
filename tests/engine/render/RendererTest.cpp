/*
 * Checks how renderers share materials or take instances of their own, and how the parts of a body
 * follow its bones. A slot draws its shared material until material() or materials() is called.
 * From then on it draws that renderer's own copy, until the shared material in the slot is
 * swapped. A BodyRenderer places each part by the bone it names, looked up in the bone list or
 * below the root bone, and falls back to the body's own frame.
 */
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/content/StateDump.h"
#include "engine/core/World.h"
#include "engine/render/BodyRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/Log.h"
#include "tests/engine/math/MathTestPrint.h"
#include "tests/engine/render/RenderContent.h"

namespace engine::test {
namespace {

void expect_near(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

class Renderers : public ::testing::Test {
protected:
    MeshRenderer& renderer(const char* name) {
        auto& r = world.create(name).add_component<MeshRenderer>();
        r.mesh = Assets::load<Mesh>("cube");
        // Slot 0 is brick and slot 1 laser, the same two assets in each renderer, so a change that
        // leaked into an asset would show up in the others.
        r.sharedMaterials = {brick, laser};
        return r;
    }

    // Must stay above brick and laser: members are initialised in declaration order, and their
    // loads read from this root.
    ContentRoot root;
    World world;
    AssetRef<Material> brick = Assets::load<Material>("brick");
    AssetRef<Material> laser = Assets::load<Material>("laser");
};

TEST_F(Renderers, InstancesAreTheirOwnAndLeaveTheSharedMaterialAlone) {
    MeshRenderer& a = renderer("a");
    MeshRenderer& b = renderer("b");
    ASSERT_EQ(a.materials().size(), 2u);
    a.material(0)->set_color("_Color", Color::green());
    a.materials()[1]->set_float("Vector1_fill", 2);

    EXPECT_EQ(a.material(0)->get_color("_Color"), Color::green()) << "the same instance on every call";
    // b takes its instance only now, after a's was changed, so red shows that it was copied from
    // an untouched brick.
    EXPECT_EQ(b.material(0)->get_color("_Color"), Color::red());
    EXPECT_EQ(brick->get_color("_Color"), Color::red());
    EXPECT_FALSE(laser->has_property("Vector1_fill"));
    EXPECT_NE(a.material(0), b.material(0));
}

TEST_F(Renderers, TheStateDumpShowsOwnInstancesSlotBySlotAndNothingForSharedOnes) {
    MeshRenderer& own = renderer("own");
    renderer("plain");
    // Only slot 1 is asked for, so slot 0 has no instance and should appear as null.
    own.material(1)->set_vector("Vector4_rect", {0.1f, 0.2f, 0.3f, 0.4f});
    own.material(1)->set_int("Boolean_on", 1);
    const std::string dump = state_dump(world, nullptr, false);
    const size_t at = dump.find("\"materialInstances\"");
    ASSERT_NE(at, std::string::npos) << dump;
    EXPECT_EQ(dump.find("\"materialInstances\"", at + 1), std::string::npos) << "the plain renderer has none";
    // Cuts at the first "}]", where the object in the last slot and the array close. The cut
    // leaves both brackets out.
    const std::string instances = dump.substr(at, dump.find("}]", at) - at);
    // rfind with position 0 can match only at the start, which makes this a starts-with test.
    EXPECT_EQ(instances.rfind("\"materialInstances\":[null,{", 0), 0u) << instances;
    EXPECT_NE(instances.find("\"Vector4_rect\":[0.1,0.2,0.3,0.4]"), std::string::npos) << instances;
    EXPECT_NE(instances.find("\"Boolean_on\":1"), std::string::npos) << instances;
}

TEST_F(Renderers, DrawTheSharedMaterialUntilAskedForAnInstance) {
    MeshRenderer& plain = renderer("plain");
    MeshRenderer& own = renderer("own");
    own.material(0)->set_float("_Glossiness", 0.9f);
    EXPECT_EQ(plain.drawn_material(0), brick.get());
    EXPECT_EQ(own.drawn_material(0), own.material(0));
    EXPECT_EQ(own.drawn_material(1), laser.get()) << "only the slot asked for has an instance";

    // A theme changes the shared asset: renderers without an instance follow it.
    Material::edit_shared(brick)->set_color("_Color", Color::yellow());
    EXPECT_EQ(plain.drawn_material(0)->get_color("_Color"), Color::yellow());
    // This instance was copied before the edit and keeps brick's earlier red.
    EXPECT_EQ(own.drawn_material(0)->get_color("_Color"), Color::red());
}

TEST_F(Renderers, ASwappedSharedMaterialGetsAFreshInstance) {
    MeshRenderer& r = renderer("face");
    r.material(0)->set_int("Boolean_on", 1);
    // The instance was made from brick, so it no longer fits the slot. The next material(0) copies
    // laser instead.
    r.set_shared_material(0, laser);
    EXPECT_EQ(r.drawn_material(0), laser.get()) << "the old instance is not drawn any more";
    ASSERT_NE(r.material(0), nullptr);
    EXPECT_EQ(r.material(0)->shader, "beam");
    EXPECT_FALSE(r.material(0)->has_property("Boolean_on"));

    // Slot 3 lies past the two in use, so the list grows to four and slot 2 stays empty.
    r.set_shared_material(3, brick);
    ASSERT_EQ(r.materials().size(), 4u);
    EXPECT_EQ(r.materials()[2], nullptr) << "a slot without a material";
    EXPECT_EQ(r.material(3)->shader, "standard");
    // Reading past the last slot gives null.
    EXPECT_EQ(r.material(7), nullptr);
}

// Swapping a slot's material (a blinking face) remakes its instance in the old one's place, which
// no holder of the old instance may notice.
TEST_F(Renderers, ASwapRemakesTheInstanceAndMovesTheStampButSparesAHeldOldOne) {
    MeshRenderer& r = renderer("face");
    r.material(0)->set_int("Boolean_on", 1);
    // The new instance may take the old one's place in memory, so comparing pointers could miss
    // the swap. The stamp is what tells a holder of cached pointers.
    const uint64_t before = r.instances_stamp();
    r.set_shared_material(0, laser);
    Material* now = r.material(0);
    ASSERT_NE(now, nullptr);
    EXPECT_NE(r.instances_stamp(), before) << "cached instance pointers must be fetched again";
    EXPECT_EQ(now->name(), "laser (instance)");
    EXPECT_FALSE(now->has_property("Boolean_on"));
    EXPECT_EQ(r.drawn_material(0), now);

    // A second owner: from here on a swap has to make a new instance, because reusing this one
    // would change it under its holder.
    const std::shared_ptr<Material> held = r.materials()[0];
    held->set_int("Boolean_on", 1);
    r.set_shared_material(0, brick);
    ASSERT_NE(r.material(0), nullptr);
    EXPECT_NE(r.material(0), held.get());
    EXPECT_EQ(r.material(0)->shader, "standard");
    EXPECT_EQ(held->shader, "beam") << "the held instance keeps what it was";
    EXPECT_EQ(held->get_int("Boolean_on"), 1);
    EXPECT_EQ(brick->name() + " (instance)", r.material(0)->name());
}

TEST_F(Renderers, MeshBoundsFollowTheObject) {
    MeshRenderer& r = renderer("box");
    r.transform().set_position({1, 2, 3});
    r.transform().set_local_scale({2, 4, 2});
    expect_near(r.bounds().center, {1, 2, 3}, "centre");
    // The unit cube's half size of 0.5 times the scale (2, 4, 2).
    expect_near(r.bounds().extents, {1, 2, 1}, "extents");
}

// body (at 10, 0, 0) > Hips (0, 1, 0) > Spine (0, 0.5, 0) > Arm (0.3, 0, 0), turned 90 about y > Hand (0, -1, 0)
class Bodies : public Renderers {
protected:
    // Runs after the member initialisers below, so the objects and the component exist. World
    // positions come out as Hips (10, 1, 0), Spine (10, 1.5, 0), Arm (10.3, 1.5, 0) and Hand
    // (10.3, 0.5, 0).
    Bodies() {
        body.transform().set_position({10, 0, 0});
        hips.transform().set_local_position({0, 1, 0});
        spine.transform().set_local_position({0, 0.5f, 0});
        arm.transform().set_local_position({0.3f, 0, 0});
        arm.transform().set_local_rotation(Quat::euler(0, 90, 0));
        hand.transform().set_local_position({0, -1, 0});
        r.mesh = Assets::load<Mesh>("figure");
    }

    // Each object is declared after its parent, whose address it takes.
    SceneObject& body = world.create("body");
    SceneObject& hips = world.create("Hips", &body);
    SceneObject& spine = world.create("Spine", &hips);
    SceneObject& arm = world.create("Arm", &spine);
    SceneObject& hand = world.create("Hand", &arm);
    BodyRenderer& r = body.add_component<BodyRenderer>();
};

TEST_F(Bodies, PartsFollowTheirBones) {
    // Hand is left out on purpose, so that its part has to search below rootBone.
    r.bones = {Ref<SceneObject>(spine), Ref<SceneObject>(arm)};
    r.rootBone = hips;
    ASSERT_EQ(r.part_count(), 4u);
    EXPECT_EQ(r.part_bone(0), &spine);
    EXPECT_EQ(r.part_bone(2), &hand) << "not listed, found below the root bone";
    // Part 3 names no bone.
    EXPECT_EQ(r.part_bone(3), nullptr);

    expect_near(r.part_pose(0).translation(), {10, 2.5f, 0}, "spine (10, 1.5, 0) + (0, 1, 0)");
    // The arm is at (10.3, 1.5, 0); its turn takes the part's (0.9, 1.3, 0) to (0, 1.3, -0.9).
    expect_near(r.part_pose(1).translation(), {10.3f, 2.8f, -0.9f}, "upper arm");
    // The arm's turn about y leaves a point on the y axis where it is, so the hand's offset stays
    // straight down.
    expect_near(r.part_pose(2).translation(), {10.3f, -0.5f, 0}, "hand (10.3, 0.5, 0) + (0, -1, 0)");
    expect_near(r.part_pose(3).translation(), {10, 1.6f, -0.2f}, "no bone: the body's own frame");

    // Without the turn the part's offset simply adds up: 10.3 + 0.9 and 1.5 + 1.3.
    arm.transform().set_local_rotation(Quat::identity());
    expect_near(r.part_pose(1).translation(), {11.2f, 2.8f, 0}, "read live from the bones");
}

// Bones are looked up once, not every frame; what is kept must not outlive its bone.
TEST_F(Bodies, AKeptBoneIsDroppedWhenItGoesAndANewOneIsFound) {
    r.rootBone = hips;
    ASSERT_EQ(r.part_bone(2), &hand);
    LogCapture log;
    world.destroy(hand);
    world.step(1.0 / 60);
    EXPECT_EQ(r.part_bone(2), nullptr) << "gone: the part follows the body";
    // Same name and parent but another object. The failed lookup just before must not be kept as a
    // lasting answer.
    SceneObject& again = world.create("Hand", &arm);
    EXPECT_EQ(r.part_bone(2), &again) << "a bone made later is found";
    // The list is a plain field with no setter call to announce the change, so the next lookup has
    // to notice it.
    r.bones = {Ref<SceneObject>(spine)};
    EXPECT_EQ(r.part_bone(0), &spine) << "a changed bone list is read afresh";
}

TEST_F(Bodies, AMissingBoneLeavesThePartOnTheBodyWithOneWarning) {
    LogCapture log;
    // Neither bones nor rootBone is set, so there is nowhere to look for Spine.
    EXPECT_EQ(r.part_bone(0), nullptr);
    expect_near(r.part_pose(0).translation(), {10, 1, 0}, "the cube's own placement on the body");
    r.part_pose(0);
    // Three lookups of the same missing bone so far, one warning: a body drawn every frame must
    // not flood the log.
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.contains("no bone \"Spine\""));
}

}  // namespace
}  // namespace engine::test
