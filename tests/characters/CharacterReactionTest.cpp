// How a group answers a zap: cowering, ducking aliens, fleeing citizens, aliens turning on the
// player, and the alien's own attack.
#include <gtest/gtest.h>

#include "tests/characters/CrowdFixture.h"

namespace zelk::test {
namespace {

using namespace engine;

// Adds route points and a check for standing still to the crowd. The tests zap one member of a
// group and follow the others through the delay, the walk and the end.
class Reactions : public Crowd {
protected:
    SceneObject& waypoint(Vec3 at) {
        SceneObject& w = world().create("Waypoint");
        w.transform().set_position(at);
        return w;
    }
    // Allows a thousandth of a unit for rounding. It is a non-fatal check, so the test goes on and
    // reports the rest.
    static void expect_still(const Character& c, Vec3 at) {
        EXPECT_LT(length(c.transform().position() - at), 1e-3f) << c.object().name() << " has moved";
    }
};

TEST_F(Reactions, CitizensFleeOnlyOnceNoAlienOfTheirGroupLives) {
    Character& a1 = make_character("Alien 1", {0, 0, 5}, 180, true);
    Character& a2 = make_character("Alien 2", {2, 0, 5}, 180, true);
    Character& bold = make_character("Bold", {-2, 0, 5}, 180);
    Character& shy = make_character("Shy", {4, 0, 5}, 180);
    bold.escapeAfterFirstAlien = true;
    bold.escapeRoute = {&waypoint({-5, 0, 5})};
    shy.escapeRoute = {&waypoint({7, 0, 5}), &waypoint({7, 0, 9})};
    group({&a1, &a2, &bold, &shy});
    settle();
    // Both citizens are destroyed at the end of their routes. These refs turn empty then, while
    // the plain references above must not be used any more.
    const Ref<Character> boldRef = &bold, shyRef = &shy;

    a1.ZapAnimation();
    for (Character* c : {&a2, &bold, &shy}) {
        EXPECT_TRUE(c->IsCowering()) << c->object().name();
        EXPECT_EQ(anim_of(*c), Anim::Duck) << c->object().name();
        EXPECT_FALSE(c->IsAttacking()) << c->object().name();
    }
    EXPECT_TRUE(a2.IsZappable()) << "the other alien only ducks";
    EXPECT_TRUE(bold.IsEscaping()) << "escapes after the first alien";
    EXPECT_FALSE(shy.IsEscaping());
    EXPECT_TRUE(shy.IsZappable());

    // A fleeing citizen first stays ducked for about a second and a half: still in place at 1.4 s,
    // on the move at 1.6 s.
    seconds(1.4f);
    expect_still(bold, {-2, 0, 5});
    seconds(0.2f);
    EXPECT_EQ(anim_of(bold), Anim::Movement);
    EXPECT_FLOAT_EQ(bold.myOutside->anim->get_float(Character::kSpeed), bold.moveSpeed);
    EXPECT_LT(bold.transform().position().x, -2.01f);
    expect_still(shy, {4, 0, 5});

    // This takes the group's last living alien, which is what sets the shy citizen free. Its own
    // delay counts from here and not from the first zap.
    a2.ZapAnimation();
    EXPECT_TRUE(shy.IsEscaping());
    EXPECT_FALSE(shy.IsZappable());
    seconds(1.4f);
    expect_still(shy, {4, 0, 5});
    seconds(0.2f);
    EXPECT_GT(shy.transform().position().x, 4.01f);
    // 2.8 s after the second zap, bold has long finished its 3 units. Shy has 3 and then 4 units
    // to walk, so it is still there and needs the extra second.
    seconds(1.2f);
    EXPECT_FALSE(boldRef) << "gone in a puff at the end of its route";
    ASSERT_TRUE(shyRef);
    seconds(1);
    EXPECT_FALSE(shyRef);
}

TEST_F(Reactions, AZappedCitizenTurnsTheAliensOnThePlayerAndScaresTheOthers) {
    player->transform().set_position({0, 0, -10});
    Character& victim = make_character("Victim", {0, 0, 5}, 180);
    Character& alien = make_character("Alien", {3, 0, 5}, 0, true);
    Character& witness = make_character("Witness", {-3, 0, 5}, 180);
    alien.zapLocalPosition = {0, 0, 1};
    witness.escapeRoute = {&waypoint({-6, 0, 5})};
    group({&victim, &alien, &witness});
    settle();
    const Ref<Character> witnessRef = &witness;
    // Kept from before the zap, because the alien turns and steps at the same time and the
    // expected pose is worked out from where it began.
    const Vec3 at = alien.transform().position();
    // Straight at the player from the starting place, then 8.5 degrees further round to the left
    // about the vertical axis.
    const Quat facing = Quat::look_rotation(Vec3{0, 0, -10} - at) * Quat::euler(0, -8.5f, 0);

    victim.ZapAnimation();
    EXPECT_EQ(game->LevelMoney, 0);
    EXPECT_TRUE(alien.IsAttacking());
    EXPECT_FALSE(alien.IsZappable());
    EXPECT_EQ(anim_of(alien), Anim::DrawGun);
    EXPECT_TRUE(inside_in_plain_view(alien));
    EXPECT_FALSE(alien.IsCowering()) << "aliens do not cower when a citizen is zapped";
    EXPECT_TRUE(witness.IsCowering());
    EXPECT_TRUE(witness.IsEscaping());

    seconds(0.35f);
    EXPECT_FALSE(gun(*alien.inside()).active_self());
    seconds(0.1f);
    EXPECT_TRUE(gun(*alien.inside()).active_self()) << "the gun comes out about 0.41 s into the turn";
    seconds(1);
    EXPECT_GT(std::abs(dot(alien.transform().rotation(), facing)), 1 - 1e-5f);
    // The step is taken in the frame the alien had before turning. With yaw 0 that leads from z 5
    // to z 6, even though it ends up facing the player at z -10.
    const Vec3 stepped = at + Quat::identity() * Vec3{0, 0, 1};
    EXPECT_LT(length(alien.transform().position() - stepped), 1e-3f);
    EXPECT_FALSE(gun(*alien.myOutside).active_self()) << "only the inside body draws";

    seconds(2);
    EXPECT_FALSE(witnessRef) << "the witness fled";
    EXPECT_TRUE(alien.IsAttacking());
}

TEST_F(Reactions, CoweringWalksToItsPoseDropsWhatItHoldsAndWithoutARouteStaysDucked) {
    Character& alien = make_character("Alien", {0, 0, 5}, 0, true);
    Character& c = make_character("Citizen", {2, 0, 0}, 90);
    // The offset is in the citizen's own frame. At yaw 90 its back points to -x, so one unit back
    // leads from {2, 0, 0} to {1, 0, 0}, and the extra 180 degrees give a yaw of 270.
    c.cowerLocalPosition = {0, 0, -1};
    c.cowerLocalRotation = {0, 180, 0};
    SceneObject& cup = world().create("Cup", &c.object());
    Rigidbody& held = cup.add_component<Rigidbody>();
    c.heldObjectRB = &held;
    group({&alien, &c});
    settle();

    alien.ZapAnimation();
    // The cup is handed over to physics and detached, so it falls by itself instead of following
    // the citizen to the cowering pose.
    EXPECT_FALSE(held.isKinematic);
    EXPECT_TRUE(held.useGravity);
    EXPECT_EQ(cup.parent(), nullptr);
    EXPECT_FALSE(c.heldObjectRB);
    EXPECT_EQ(anim_of(c), Anim::Movement);
    frames(10);
    EXPECT_EQ(anim_of(c), Anim::Movement) << "still turning";
    // 35 frames in all, about 0.58 s, by which time the walk to the pose is over.
    frames(25);
    EXPECT_EQ(anim_of(c), Anim::Duck);
    EXPECT_LT(length(c.transform().position() - Vec3{1, 0, 0}), 1e-3f);
    EXPECT_GT(std::abs(dot(c.transform().rotation(), Quat::euler(0, 270, 0))), 1 - 1e-5f);
    // Having no route does not stop it counting as escaping; it simply has nowhere to go, so it
    // stays ducked and is not removed.
    EXPECT_TRUE(c.IsEscaping());
    seconds(3);
    EXPECT_EQ(anim_of(c), Anim::Duck);
    EXPECT_FALSE(c.object().destroy_pending());
}

TEST_F(Reactions, AnAlienAttackLosesTheLevelAndDrawsTheGun) {
    Character& alien = make_character("Alien", {0, 0, 5}, 180, true);
    settle();
    alien.AlienAttack();
    // The loss is decided at once, before the gun has come out.
    EXPECT_EQ(GameControl::currentMode(), GameMode::Waiting);
    EXPECT_TRUE(alien.IsAttacking());
    EXPECT_EQ(anim_of(alien), Anim::DrawGun);
    seconds(0.5f);
    EXPECT_TRUE(gun(*alien.inside()).active_self());
}

}  // namespace
}  // namespace zelk::test
