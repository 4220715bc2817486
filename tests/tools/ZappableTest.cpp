// Hit volumes: arming puts them on the zappable layer and registers their owner; disarming makes
// them unhittable while the registration stays; and the zap effect's jiggle.
#include <gtest/gtest.h>

#include "characters/Character.h"
#include "characters/Jammer.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "tests/game/GameFixture.h"
#include "tools/ZapAltAnimation.h"
#include "tools/Zappable.h"

namespace zelk::test {
namespace {

using namespace engine;

class HitVolumes : public GameFixture {
protected:
    void SetUp() override {
        make_game();
        level = &make_level();
        frames(2);
        ASSERT_EQ(GameControl::CurrentLevel(), level);
    }
    // A volume 5 units ahead of the origin.
    Zappable& volume(const std::string& name, bool solid = true) {
        SceneObject& o = world().create(name);
        o.transform().set_position({0, 0, 5});
        if (solid) o.add_component<SphereCollider>();
        return o.add_component<Zappable>();
    }
    // Fires along +z through the volumes and returns the object hit, or null. The mask holds the
    // zappable layer alone, and triggers are included because a volume's collider is turned into
    // one.
    SceneObject* shot() {
        RaycastHit hit;
        if (!Physics::raycast(world(), Ray{{0, 0, 0}, {0, 0, 1}}, 1000, 1u << Zappable::kZappableLayer,
                              QueryTriggers::Collide, &hit))
            return nullptr;
        return hit.object.get();
    }

    LevelControl* level = nullptr;
};

TEST_F(HitVolumes, ABodyArmedDisarmedAndArmedAgainIsHitAgainAsTheSameCharacter) {
    Character& citizen = world().create("Citizen").add_component<Character>();
    Zappable& hit = volume("Citizen Hit");
    frames(1);
    EXPECT_TRUE(hit.coll->isTrigger) << "an authored solid collider becomes a trigger";
    EXPECT_EQ(shot(), nullptr) << "not hittable before it is armed";
    hit.InitZappable(&citizen);
    EXPECT_EQ(hit.object().layer(), Zappable::kZappableLayer);
    EXPECT_EQ(shot(), &hit.object());
    hit.DisableZappable();
    EXPECT_EQ(shot(), nullptr);
    hit.InitZappable(&citizen);
    ASSERT_EQ(shot(), &hit.object());
    // Arming twice registers twice and disarming removes nothing, so one citizen gives two
    // entries. The hit must still resolve to that citizen.
    ASSERT_EQ(level->characters().size(), 2u);
    // No frame runs before the check below, so the hit has to take effect in the routine's first
    // step.
    level->start_routine(level->GunHitCR(shot()));
    EXPECT_FALSE(citizen.IsZappable()) << "the hit resolved to the citizen";
}

TEST_F(HitVolumes, AVolumeArmedBeforeItsFirstFrameStillFindsItsCollider) {
    Jammer& jammer = world().create("Jammer").add_component<Jammer>();
    Zappable& hit = volume("Jammer Hit");
    // Arming cannot count on the volume's own start having run, so it has to find the collider and
    // make it a trigger itself.
    hit.InitZappable(&jammer);  // the owner's first frame came first
    EXPECT_TRUE(hit.coll->isTrigger);
    // The owner's type decides the list: a jammer lands among the level's jammers, a character
    // among its characters.
    ASSERT_EQ(level->jammers().size(), 1u);
    EXPECT_EQ(level->jammers()[0].jammer.get(), &jammer);
    EXPECT_EQ(shot(), &hit.object());
}

TEST_F(HitVolumes, WithoutAColliderArmingDoesNothing) {
    Character& c = world().create("Citizen").add_component<Character>();
    Zappable& hit = volume("Empty", false);
    frames(1);
    hit.InitZappable(&c);
    // Disarming must cope with the missing collider too. The object stays on layer 0 and nothing
    // is registered.
    hit.DisableZappable();
    EXPECT_TRUE(level->characters().empty());
    EXPECT_EQ(hit.object().layer(), 0);
}

class Jiggle : public GameFixture {
protected:
    ZapAltAnimation& body(Vec3 scale) {
        SceneObject& o = world().create("Body");
        o.transform().set_local_scale(scale);
        return o.add_component<ZapAltAnimation>();
    }
};

TEST_F(Jiggle, TwoCallsJiggleTogetherWithinTheRangeUntilTheBodyGoes) {
    // A different size on each axis, so the range is checked per axis: y, at rest 2, has to stay
    // between 1.8 and 2.2.
    const Vec3 rest{1, 2, 0.5f};
    ZapAltAnimation& zap = body(rest);
    zap.Animate();
    // The second call comes before any frame, and both jiggles must keep to the same rest scale.
    // One that took an already stretched scale as its rest could reach 1.1 * 1.1 = 1.21 times the
    // size.
    zap.Animate();
    EXPECT_EQ(zap.routine_count(), 2u);
    int changed = 0;
    Vec3 last = zap.transform().local_scale();
    for (int i = 0; i < 90; ++i) {
        frames(1);
        const Vec3 s = zap.transform().local_scale();
        changed += s != last;
        last = s;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(s[axis], rest[axis] * 0.9f - 1e-5f);
            EXPECT_LE(s[axis], rest[axis] * 1.1f + 1e-5f);
        }
    }
    // Nearly all of the 90 frames must change the scale; the margin allows for a few that happen
    // to repeat it.
    EXPECT_GT(changed, 80);
    // Both routines are still running here, and neither may keep the body in the world.
    world().destroy(zap.object());
    frames(2);
    EXPECT_EQ(world().find("Body"), nullptr);
}

TEST_F(Jiggle, AZeroCycleTimeSnapsOncePerFrameInsteadOfSpinning) {
    ZapAltAnimation& zap = body({1, 1, 1});
    zap.lerpRange = {0, 0};
    zap.Animate();  // would never return if a cycle could pass without a wait
    Vec3 last = zap.transform().local_scale();
    for (int i = 0; i < 5; ++i) {
        frames(1);
        // Each frame brings a new scale, so a zero-length cycle still ends in a wait and picks its
        // next target on the following frame.
        EXPECT_NE(zap.transform().local_scale(), last);
        last = zap.transform().local_scale();
    }
}

}  // namespace
}  // namespace zelk::test
