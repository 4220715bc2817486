// Jammers: their hit volumes registered once a level runs, the scanner jammed while any of them
// jams, and a zapped one exploding, leaving its explosions with its parent and vanishing a second
// later.
#include <gtest/gtest.h>

#include "characters/Jammer.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "tests/game/GameFixture.h"
#include "tools/ZapAltAnimation.h"
#include "tools/Zappable.h"

namespace zelk::test {
namespace {

using namespace engine;

// Gives each test a game, a level and a car that the jammers hang from, so that what a destroyed
// jammer leaves behind can be counted among the car's children.
class Jammers : public GameFixture {
protected:
    void SetUp() override {
        game = &make_game();
        level = &make_level();
        car = &world().create("Car");
    }
    // Plain pointers to the parts of one jammer. The jammer, its hit object and its waves go when
    // it is removed, so they must not be followed after that; the blasts outlive it because they
    // move to another parent.
    struct Device {
        Jammer* jammer;
        SceneObject* hit;
        ParticleSystem* waves;
        SceneObject* blasts[2];
    };
    Device make_jammer(const std::string& name, Vec3 at) {
        Device d{};
        SceneObject& root = world().create(name, car);
        root.transform().set_position(at);
        d.jammer = &root.add_component<Jammer>();
        root.add_component<ZapAltAnimation>();
        d.jammer->zapAltAnim = root.get_component<ZapAltAnimation>();
        d.hit = &world().create("Hit", &root);
        // Disabled here, so finding it enabled after two frames proves that the running level
        // switched it on.
        d.hit->add_component<BoxCollider>().set_enabled(false);
        // An unset entry among the volumes and the explosions is passed over.
        d.jammer->zappables = {Ref<Zappable>(), &d.hit->add_component<Zappable>()};
        d.waves = &world().create("Waves", &root).add_component<ParticleSystem>();
        d.jammer->particle = d.waves;
        d.jammer->explosions.push_back({});
        for (SceneObject*& b : d.blasts) {
            b = &world().create("Blast", &root);
            // Hidden at first, so an active blast later on means that the jammer exploded.
            b->set_active(false);
            d.jammer->explosions.push_back(b);
        }
        return d;
    }

    GameControl* game = nullptr;
    LevelControl* level = nullptr;
    SceneObject* car = nullptr;
};

TEST_F(Jammers, TwoJamUntilBothAreZappedAndEachLeavesItsExplosionsBehind) {
    Device a = make_jammer("Jammer A", {-2, 0, 6});
    Device b = make_jammer("Jammer B", {2, 0, 6});
    frames(2);
    ASSERT_EQ(level->jammers().size(), 2u);
    EXPECT_EQ(level->jammers()[0].collider.get(), a.hit);
    EXPECT_EQ(a.hit->layer(), Zappable::kZappableLayer);
    EXPECT_TRUE(a.hit->get_component<BoxCollider>()->enabled());
    EXPECT_TRUE(level->ScannerJammed());

    // A Ref turns false once its object is destroyed, whereas a.jammer would be left dangling.
    Ref<Jammer> first = a.jammer;
    // No frame passes before the checks below, so the hit must take effect in the part of the
    // routine that runs as soon as it is started.
    level->start_routine(level->GunHitCR(a.hit));
    EXPECT_FALSE(first->isJamming);
    EXPECT_FALSE(a.waves->is_emitting());
    EXPECT_TRUE(level->ScannerJammed()) << "the other one still jams";
    for (SceneObject* blast : a.blasts) {
        EXPECT_TRUE(blast->active_self());
        EXPECT_EQ(blast->parent(), car) << "kept by the jammer's parent";
    }
    seconds(0.5f);
    first->JammerZapped();  // a second hit does nothing more
    EXPECT_TRUE(first);
    // This comes 1.05 s after the first hit. Had the second hit at 0.5 s started the wait again,
    // the jammer would still exist until 1.5 s.
    seconds(0.55f);
    EXPECT_FALSE(first) << "removed a second after the hit";
    for (SceneObject* blast : a.blasts) EXPECT_TRUE(blast->active_self());

    level->start_routine(level->GunHitCR(b.hit));
    EXPECT_FALSE(level->ScannerJammed());
    seconds(1.1f);
    // Two blasts from each of two jammers; the jammers' own objects must no longer be children of
    // the car.
    EXPECT_EQ(car->children().size(), 4u) << "only the four explosions are left";
}

TEST_F(Jammers, AJammerWithoutAParentLeavesItsExplosionsInTheWorld) {
    Device d = make_jammer("Loose", {0, 0, 5});
    // Detached before the hit, so there is no parent to hand the blasts to and they must end up at
    // the top level.
    d.jammer->object().set_parent(nullptr);
    d.jammer->particle.reset();  // an unset effect is not touched
    frames(2);
    d.jammer->JammerZapped();
    for (SceneObject* blast : d.blasts) EXPECT_EQ(blast->parent(), nullptr);
    seconds(1.1f);
    // By now the second is over, so the blasts must have outlasted the jammer they were made
    // under.
    for (SceneObject* blast : d.blasts) EXPECT_TRUE(blast->active_self());
}

}  // namespace
}  // namespace zelk::test
