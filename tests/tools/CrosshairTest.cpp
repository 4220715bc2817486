// The aiming lines of an alien shooter: they follow its gun, and go away with the shooter's aim.
#include <gtest/gtest.h>

#include <string>

#include "characters/Character.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "tests/game/GameFixture.h"
#include "tools/Crosshair.h"

namespace zelk::test {
namespace {

using namespace engine;

// The gun hangs under the shooter's body, while the crosshair is an object of its own with no
// parent, so it has to find the gun through the shooter's references.
class Aim : public GameFixture {
protected:
    void SetUp() override {
        SceneObject& o = world().create("Shooter");
        shooter = &o.add_component<Character>();
        SceneObject& outside = world().create("Outside", &o);
        shooter->myOutside = &outside.add_component<CharacterBody>();
        weaponry = &world().create("Gun", &outside);
        // The turn of 90 degrees points the gun along +x, and the tip lies 0.95 ahead of its
        // origin.
        weaponry->transform().set_pose({1, 1, 0}, Quat::euler(0, 90, 0));  // tip at (1.95, 1, 0)
        shooter->myOutside->alienWeaponry = weaponry;

        SceneObject& c = world().create("Crosshair");
        c.transform().set_position({0, 1, 0});
        crosshair = &c.add_component<Crosshair>();
        crosshair->shooter = shooter;
        crosshair->gunDistance = 3;
        for (float y : {1.0f, 1.2f}) {
            SceneObject& l = world().create("Line", &c);
            l.transform().set_position({0, y, 0});
            crosshair->lines.push_back(&l.add_component<LineRenderer>());
        }
        crosshair->lines.push_back(nullptr);  // an empty slot is skipped
    }

    Character* shooter = nullptr;
    SceneObject* weaponry = nullptr;
    Crosshair* crosshair = nullptr;
};

TEST_F(Aim, EachLineRunsGunDistanceFromItselfTowardsTheGunTip) {
    frames(1);
    // The crosshair can remove itself, so its survival of the first frame, empty slot included, is
    // settled before its lines are read.
    ASSERT_TRUE(Ref<Crosshair>(crosshair));
    EXPECT_EQ(crosshair->lines[0]->get_position(0), (Vec3{0, 1, 0}));
    // From the crosshair at (0, 1, 0) to the tip the direction is +x, and gunDistance 3 along it
    // ends at x = 3, beyond the tip. The upper line takes the same direction, so it stays at
    // height 1.2 instead of sloping down to the tip.
    EXPECT_EQ(crosshair->lines[0]->get_position(1), (Vec3{3, 1, 0}));
    EXPECT_EQ(crosshair->lines[1]->get_position(1), (Vec3{3, 1.2f, 0})) << "parallel, from its own start";

    weaponry->transform().set_pose({0, 1, 1}, Quat::euler(0, 0, 0));  // tip at (0, 1, 1.95)
    frames(1);
    EXPECT_EQ(crosshair->lines[0]->get_position(1), (Vec3{0, 1, 3}));
}

enum class Loss { ShooterGone, NoWeaponry, NotZappable };
std::string name_of(Loss loss) {
    switch (loss) {
        case Loss::ShooterGone: return "ShooterGone";
        case Loss::NoWeaponry: return "NoWeaponry";
        case Loss::NotZappable: return "NotZappable";
    }
    return "?";
}

class AimLost : public Aim, public ::testing::WithParamInterface<Loss> {};

TEST_P(AimLost, RemovesTheCrosshair) {
    // One frame with a valid aim comes first, so the removal is caused by the loss that follows.
    frames(1);
    switch (GetParam()) {
        case Loss::ShooterGone: world().destroy(shooter->object()); break;
        case Loss::NoWeaponry: world().destroy(*weaponry); break;
        case Loss::NotZappable: shooter->start_routine(shooter->InvulnerableTimer()); break;
    }
    // The Ref is taken while the crosshair still exists, because its pointer must not be followed
    // after the frames below.
    const Ref<SceneObject> o = &crosshair->object();
    frames(2);
    EXPECT_FALSE(o);
}

INSTANTIATE_TEST_SUITE_P(Shooter, AimLost, ::testing::Values(Loss::ShooterGone, Loss::NoWeaponry, Loss::NotZappable),
                         [](const ::testing::TestParamInfo<Loss>& param) { return name_of(param.param); });

}  // namespace
}  // namespace zelk::test
