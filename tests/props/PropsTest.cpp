// The self-running props: the falling ladder, the bird and the moving car, and people riding it.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "props/Bird.h"
#include "props/LadderFall.h"
#include "props/MovingCar.h"
#include "tests/characters/CrowdFixture.h"

namespace zelk::test {
namespace {

using namespace engine;

// Adds a ladder that falls a quarter turn and a way to measure its tilt; the bird and car fixtures
// build on it.
class Props : public Crowd {
protected:
    // The target is 90 degrees about z and the curve is a straight line, so the tilt is 90 times
    // the share of fallTime that has passed: 0.4 s of a 1 s fall gives 36 degrees. No holder or
    // trigger is set here; a test sets those it needs before running a frame.
    LadderFall& ladder(float fallTime, float triggerTime) {
        LadderFall& l = world().create("Ladder").add_component<LadderFall>();
        l.targetRotationVector = {0, 0, 90};
        l.fallTime = fallTime;
        l.triggerTime = triggerTime;
        l.fallCurve = Curve::linear(0, 0, 1, 1);
        return l;
    }
    // Measures the whole turn away from no rotation, whatever its axis, so it reads as the fall
    // angle because the ladder is created upright.
    float tilt(const LadderFall& l) const { return angle(l.transform().rotation(), Quat::identity()); }
};

TEST_F(Props, LadderFallsOnceItsHolderIsZappedAndFiresPartWay) {
    Character& holder = make_character("Holder", {}, 0, true);
    LadderFall& l = ladder(1, 0.5f);
    l.ladderHoldingCharacter = &holder;
    // The probe sits on a child of the ladder, so the test can also see that firing detaches the
    // object.
    SceneObject& top = world().create("Top", &l.object());
    Probe& fall = top.add_component<Probe>();
    l.fallCharacterTrigger = &fall;
    settle();
    // As long as the whole fall takes, so a ladder that ignored its holder would be lying flat by
    // now.
    seconds(1);
    EXPECT_LT(tilt(l), 0.01f) << "stands while held";

    holder.ZapAnimation();
    ASSERT_TRUE(holder.IsDead());
    // 0.4 s is short of the trigger at 0.5 s. The tilt should be 36 degrees, and the tolerance of
    // 3 covers two frames at 1.5 degrees a frame.
    seconds(0.4f);
    EXPECT_TRUE(fall.shots.empty());
    EXPECT_NEAR(tilt(l), 36, 3);
    // Now 0.55 s into the fall, just past the trigger time and well before the end.
    seconds(0.15f);
    ASSERT_EQ(fall.shots.size(), 1u);
    EXPECT_EQ(top.parent(), nullptr) << "the fired object leaves the ladder";
    // 1.15 s in all, past the end of the fall. The shot count is checked again because reaching
    // the end must not fire the trigger a second time.
    seconds(0.6f);
    EXPECT_TRUE(l.fallen);
    EXPECT_NEAR(tilt(l), 90, 0.01f);
    EXPECT_EQ(fall.shots.size(), 1u);
}

TEST_F(Props, LadderFallEdges) {
    struct Case {
        const char* what;
        float fallTime, triggerTime;
        bool holderDestroyed;
        float firedBy;  // seconds after the start
    };
    // The last two cases have no holder, so the ladder falls from the start. In the second, the
    // trigger time of 2 s lies beyond the 0.5 s fall, so the shot has to come at the end of the
    // fall; it is checked after 33 frames.
    const Case cases[] = {
        {"a destroyed holder lets go at once", 0.25f, 0.1f, true, 0.3f},
        {"a trigger time past the fall fires at its end", 0.5f, 2, false, 0.55f},
        {"a fall time of zero topples at once", 0, 0, false, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LadderFall& l = ladder(c.fallTime, c.triggerTime);
        Probe& fall = probe("Fall");
        l.fallCharacterTrigger = &fall;
        // The holder is set and then destroyed, which differs from never being set: the ladder
        // still has a reference, but to something that is gone, and must not wait for it.
        if (c.holderDestroyed) {
            SceneObject& gone = world().create("Gone");
            l.ladderHoldingCharacter = &gone.add_component<Character>();
            world().destroy(gone);
        }
        frames(static_cast<int>(c.firedBy * 60));
        EXPECT_EQ(fall.shots.size(), 1u);
        EXPECT_TRUE(l.fallen);
        EXPECT_NEAR(tilt(l), 90, 0.01f);
        // Taking the progress as elapsed time over a fall time of zero could give 0/0, and that
        // NaN would end up in the rotation.
        EXPECT_FALSE(std::isnan(l.transform().rotation().w));
    }
}

class Birds : public Props {
protected:
    // The bird starts at the origin and visits the spots in list order. The Animator goes on
    // before the Bird, since a bird without one does not move.
    Bird& bird(std::initializer_list<Vec3> spots) {
        SceneObject& o = world().create("Bird");
        o.add_component<Animator>().controller = body_controller();
        Bird& b = o.add_component<Bird>();
        b.animOveride = 3;
        for (Vec3 p : spots) {
            SceneObject& w = world().create("Spot");
            w.transform().set_position(p);
            b.waypoints.push_back(&w);
        }
        return b;
    }
};

TEST_F(Birds, FliesRoundItsWaypointsTurningTowardsEach) {
    // The spots are 1.5 apart and the bird is expected halfway, at 0.75, after about half a
    // second, so a leg takes about one second. The next check comes shortly after the first
    // arrival, and the last one leaves 0.6 s for the turn to face back along z.
    Bird& b = bird({{0, 0, 1.5f}, {0, 0, 0}});
    frames(1);
    EXPECT_EQ(b.anim->get_integer(Character::kAnimInt), 3);
    seconds(0.5f);
    EXPECT_NEAR(b.transform().position().z, 0.75f, 0.05f);
    seconds(0.55f);
    EXPECT_EQ(b.target, 1) << "reached the first spot and turned back";
    seconds(0.6f);
    EXPECT_NEAR(angle(b.transform().forward(), Vec3{0, 0, -1}), 0, 0.5f);
}

TEST_F(Birds, WaypointsOnOneSpotTakeAFrameEachVisit) {
    // All on the spot where it starts, one unset: the game must go on to the next frame.
    Bird& b = bird({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    // The unset entry goes in at index 1, which makes the list four long, so valid targets are 0
    // to 3. Nine frames are enough to go round the list twice at one visit a frame.
    b.waypoints.insert(b.waypoints.begin() + 1, Ref<SceneObject>{});
    frames(9);
    EXPECT_GE(b.target, 0);
    EXPECT_LT(b.target, 4);
}

// The waypoint is 5 units away, so any flight in that second would show in the position.
TEST_F(Birds, WithoutAnAnimatorItStaysPut) {
    SceneObject& o = world().create("Bird");
    Bird& b = o.add_component<Bird>();
    SceneObject& w = world().create("Spot");
    w.transform().set_position({5, 0, 0});
    b.waypoints = {&w};
    seconds(1);
    EXPECT_EQ(o.transform().position(), Vec3{});
}

class Cars : public Props {
protected:
    // The nodes are separate objects, not children of the car, so they stay put while it drives.
    // The car starts at the given position, which need not be the first waypoint.
    MovingCar& car(std::initializer_list<Vec3> route, Vec3 at = {}) {
        SceneObject& o = world().create("Car");
        o.transform().set_position(at);
        MovingCar& c = o.add_component<MovingCar>();
        c.bodyBob = Curve::linear(0, 0, 1, 1);
        for (Vec3 p : route) {
            SceneObject& node = world().create("Node");
            node.transform().set_position(p);
            Waypoint w;
            w.node = &node;
            c.waypoints.push_back(w);
        }
        return c;
    }
    // Makes the wheel a child of the car, so its local rotation is its spin alone, without the
    // car's own heading. The slot must be a valid index into the car's wheels.
    SceneObject& wheel(MovingCar& c, size_t slot) {
        SceneObject& w = world().create("Wheel", &c.object());
        c.wheels[slot] = &w;
        return w;
    }
};

TEST_F(Cars, ACarWithOneWaypointSpinsItsWheelsInPlace) {
    MovingCar& c = car({{10, 0, 0}});
    SceneObject& w = wheel(c, 2);  // the other slots stay empty
    SceneObject& body = world().create("Body", &c.object());
    c.carBody = &body;
    c.bobHeight = 1;
    // Six frames are 0.1 s, so the wheel turns 6 * 114.65 * 0.1 = 68.79 degrees, less than half a
    // turn, and the angle between the two rotations is not ambiguous.
    frames(6);  // it spins from its first frame
    // 6 units a second at 114.65 degrees a unit, for 0.1 s, about the wheel's left axis.
    const Quat expected = Quat::angle_axis(6 * 114.65f * 0.1f, Vec3::left());
    EXPECT_LT(angle(w.transform().local_rotation(), expected), 0.1f);
    EXPECT_EQ(c.transform().position(), Vec3{});
    EXPECT_GT(body.transform().position().y, 0) << "bobs with the one wheel";
}

TEST_F(Cars, FirstPassStartsWhereItStandsAndRepeatsJumpToTheStart) {
    // The car stands 3 units to the side of waypoint 1. At 6 units a second it moves 0.1 in one
    // frame, from x = 3 to 2.9, and needs 30 frames to arrive.
    MovingCar& c = car({{0, 0, 0}, {0, 0, 3}}, {3, 0, 3});
    c.repeat = true;
    Probe& start = probe("AtStart");
    // One probe takes the triggers of both waypoints, and the reset flag tells them apart: plain
    // from waypoint 0, reset from waypoint 1.
    c.waypoints[0].triggerable = &start;
    c.waypoints[1].moreTriggers = {PlayerTrigger{}};
    c.waypoints[1].moreTriggers[0].triggerable = &start;
    c.waypoints[1].moreTriggers[0].resetTrigger = true;
    // The delay is longer than the 31 frames this test runs, yet the shot is expected within them:
    // the car warns about the delay and fires without it.
    c.waypoints[1].moreTriggers[0].triggerDelay = 1;
    frames(1);
    EXPECT_NEAR(c.transform().position().x, 2.9f, 1e-3f) << "straight towards waypoint 1, not to waypoint 0";
    EXPECT_NEAR(c.transform().position().z, 3, 1e-3f);
    seconds(0.5f);
    ASSERT_GE(c.passes, 1);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "trigger delay not implemented on MovingCar"));
    ASSERT_GE(start.shots.size(), 3u);
    EXPECT_FALSE(start.shots[0].reset);
    EXPECT_TRUE(start.shots[1].reset);
    // The repeat jumped back to waypoint 0 and drives off to waypoint 1 again.
    EXPECT_LT(c.transform().position().z, 3);
    EXPECT_NEAR(c.transform().position().x, 0, 1e-3f);
}

// A route without length finishes its pass at once. If passes could follow each other within one
// frame, the loop would never end, so ten frames may give at most ten passes.
TEST_F(Cars, ARouteOnOneSpotTakesAFrameEachPass) {
    const struct {
        const char* what;
        bool unsetNodes;
    } cases[] = {{"waypoints that coincide", false}, {"waypoints without nodes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MovingCar& m = car({{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}, {1, 0, 1});
        m.repeat = true;
        m.teleportToStartPoint = true;
        if (c.unsetNodes)
            for (Waypoint& w : m.waypoints) w.node = {};
        frames(10);
        EXPECT_GE(m.passes, 1);
        EXPECT_LE(m.passes, 10);
        // Removes the car so that the next case does not run beside it.
        world().destroy(m.object());
        frames(1);
    }
}

TEST_F(Cars, WaitsForTheFirstTouchOfTheRunWhenAsked) {
    // There are 6 units to drive, so a car that did not wait would be 3 units on after half a
    // second.
    MovingCar& c = car({{0, 0, 0}, {0, 0, 6}});
    c.waitForInitialTouch = true;
    seconds(0.5f);
    EXPECT_EQ(c.transform().position(), Vec3{}) << "the run is on but nobody has touched yet";
}

// A car driving north for a second, then east, with a person riding on its body.
class Riders : public Cars {
protected:
    // The base set-up comes first because car() needs the world. At 6 units a second the first leg
    // takes one second and the eastward leg over three, so the car is still moving whenever these
    // tests look at it.
    void SetUp() override {
        Cars::SetUp();
        drive = &car({{0, 0, 0}, {0, 0, 6}, {20, 0, 6}});
        SceneObject& b = world().create("Body", &drive->object());
        drive->carBody = &b;
        body = &b;
    }
    // The seat is given relative to the body, so the pose is set after the parent. The rider faces
    // backwards, which shows whether later offsets follow the rider's own facing or the car's.
    Character& rider(const std::string& name, bool alien) {
        Character& c = make_character(name, {}, 0, alien);
        c.object().set_parent(body, false);
        c.transform().set_local_pose(kSeat, Quat::euler(0, 180, 0));
        return c;
    }
    // The rider's hit volume as the zap ray finds it: a ray across the car at the rider's height.
    SceneObject* hit_volume_at(const Character& c) {
        // The ray starts 5 units to the left and is 10 long, so it passes through the rider and 5
        // units beyond. It looks at layer 10 alone and counts trigger volumes too; null means
        // nothing was hit there.
        const Vec3 at = c.transform().position() + Vec3{0, 0.5f, 0};
        RaycastHit hit;
        if (!Physics::raycast(world(), Ray{at - Vec3{5, 0, 0}, Vec3::right()}, 10, 1u << 10, QueryTriggers::Collide, &hit))
            return nullptr;
        return hit.object.get();
    }
    static constexpr Vec3 kSeat{0, 0.9f, -1};

    MovingCar* drive = nullptr;
    SceneObject* body = nullptr;
};

TEST_F(Riders, AZappedRiderIsHitWhereTheCarTookItAndDiesOnTheCarAsItTurns) {
    Character& alien = rider("Rider", true);
    alien.deathLocalPosition = {0, 0, 0.5f};
    alien.deathLocalRotation = {-90, 0, 0};
    settle();
    // 0.8 s at 6 units a second is 4.8 units, still on the first leg and short of the corner at 6.
    seconds(0.8f);
    ASSERT_GT(drive->transform().position().z, 4) << "the car drove on";
    SceneObject* hit = hit_volume_at(alien);
    ASSERT_NE(hit, nullptr) << "the hit volume moved with the car";
    EXPECT_EQ(hit->get_component_in_parent<Character>(), &alien);
    level->GunHit(hit, hit->transform().position());
    ASSERT_TRUE(alien.IsDead());

    seconds(1.3f);  // the flicker, while the car turns the corner
    ASSERT_LT(angle(drive->transform().rotation(), Quat::euler(0, 90, 0)), 0.5f) << "the car faces east now";
    const Quat seated = Quat::euler(0, 180, 0);
    EXPECT_EQ(alien.object().parent(), body);
    // The death pose is applied on top of the seated one, in the rider's own frame. Facing
    // backwards turns the offset of +0.5 into -0.5, so the rider should lie at (0, 0.9, -1.5) on
    // the body.
    EXPECT_LT(angle(alien.transform().local_rotation(), seated * Quat::euler(-90, 0, 0)), 0.5f)
        << "the death pose turned with the car";
    EXPECT_LT(length(alien.transform().local_position() - (kSeat + seated * Vec3{0, 0, 0.5f})), 1e-3f);
    const Vec3 before = alien.transform().position();
    // Ten frames carry the car about 1 unit east, so half a unit is a safe lower bound.
    frames(10);
    EXPECT_GT(alien.transform().position().x, before.x + 0.5f) << "carried along while it lies there";
}

TEST_F(Riders, AFrightenedRiderDucksOnTheCarThenStepsOffToFlee) {
    Character& citizen = rider("Rider", false);
    citizen.cowerLocalPosition = {0, 0, 0.5f};
    citizen.moveSpeed = 20;
    SceneObject& exit = world().create("Exit");
    exit.transform().set_position({-3, 0, 8});
    citizen.escapeRoute = {&exit};
    // The alien stands in the street, not on the car; grouped with the citizen, its zapping is
    // what frightens the rider.
    Character& alien = make_character("Alien", {3, 0, 3}, 0, true);
    group({&citizen, &alien});
    settle();
    alien.ZapAnimation();
    seconds(0.5f);
    ASSERT_TRUE(citizen.IsCowering());
    EXPECT_EQ(citizen.object().parent(), body);
    EXPECT_LT(length(citizen.transform().local_position() - (kSeat + Quat::euler(0, 180, 0) * Vec3{0, 0, 0.5f})), 1e-3f)
        << "ducks on the car, not at a spot of the street";

    bool reached = false;
    // Looks after each frame, for up to 4 s, and stops at the first one that finds the citizen on
    // the exit, since the moment it steps off is not fixed.
    for (int i = 0; i < 60 * 4 && !reached; ++i) {
        frames(1);
        reached = length(citizen.transform().position() - exit.transform().position()) < 1e-3f;
    }
    EXPECT_TRUE(reached) << "stepped off the car and ran to the exit";
    EXPECT_EQ(citizen.object().parent(), nullptr) << "off the car, beside it";
}

TEST_F(Riders, AnAlienRiderTurningOnThePlayerStepsForwardOnTheCar) {
    // The car is turned east so that its forward differs from the street's. A step along the
    // rider's facing ends at (0, 0.9, 0) on the deck; the same step along the street's z would end
    // at (-1, 0.9, -1).
    MovingCar& parked = car({{5, 0, 5}}, {5, 0, 5});  // one waypoint: it stays where it is
    parked.transform().set_rotation(Quat::euler(0, 90, 0));
    SceneObject& deck = world().create("Deck", &parked.object());
    parked.carBody = &deck;
    Character& alien = make_character("Rider", {}, 0, true);
    alien.object().set_parent(&deck, false);
    alien.transform().set_local_position(kSeat);
    alien.zapLocalPosition = {0, 0, 1};
    settle();
    alien.AlienAttack();
    seconds(1.5f);
    EXPECT_LT(length(alien.transform().local_position() - (kSeat + Vec3{0, 0, 1})), 1e-3f)
        << "one step along its own facing on the car, not the street's";
}

}  // namespace
}  // namespace zelk::test
