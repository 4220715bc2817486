// The player character: walking routes with their waypoint triggers, turning the view within the
// route's yaw range, and the rescue walk that ends an action level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "characters/AlienKing.h"
#include "characters/ChangeMoveSpeed.h"
#include "tests/characters/CharacterFixture.h"

namespace zelk::test {
namespace {

using namespace engine;

using PlayerWalk = LevelWithPlayer;

// Matches by substring, so an event counts whatever else its text holds. The tests use it to tell
// one report from a repeated one, which a plain "contains" check could not.
size_t count_events(const std::vector<std::string>& events, std::string_view text) {
    return static_cast<size_t>(std::count_if(events.begin(), events.end(),
                                             [&](const std::string& e) { return e.find(text) != std::string::npos; }));
}

// The route is filled in before the first frame runs, because that frame is when the player is put
// on its first stop. The second stop differs in place and yaw, so starting on the wrong one would
// show.
TEST_F(PlayerWalk, StartsOnTheEntryRoutesFirstStop) {
    SceneObject& o = world().create("Second Player");
    PlayerCharacter& second = o.add_component<PlayerCharacter>();
    second.entryRoute.waypoints = {stop({2, 0, 3}, 40), stop({9, 0, 9})};
    frames(1);
    EXPECT_EQ(second.transform().position(), (Vec3{2, 0, 3}));
    EXPECT_NEAR(second.transform().rotation().to_euler().y, 40, 1e-3);
}

// Each leg is 5 units long and takes 60 frames, one second. The first stop's one-second delay
// comes between the legs, so the whole walk lasts about three seconds.
TEST_F(PlayerWalk, WalksEachLegAtItsSpeedEasingIntoTheStopsFacing) {
    player->entryRoute.waypoints = {stop({0, 0, 5}, 90), stop({5, 0, 5}, 180)};
    player->entryRoute.waypoints[0].moveDelay = 1;
    RoutineHandle walk = player->start_routine(player->MoveRoute(&player->entryRoute));
    EXPECT_EQ(player->current_route(), &player->entryRoute);

    frames(30);  // the walk's first wait ends in the first frame, which already moves
    EXPECT_NEAR(player->transform().position().z, 2.5f, 0.01f);
    EXPECT_NEAR(yaw(), 45, 0.5f) << "half way the smoothed blend is half way";
    frames(30);
    EXPECT_EQ(player->transform().position(), (Vec3{0, 0, 5}));
    EXPECT_NEAR(yaw(), 90, 1e-3);
    // At 0.9 s the one-second delay still holds. The next 1.2 s cover its last 0.1 s and the
    // one-second leg, with 0.1 s to spare.
    seconds(0.9f);
    EXPECT_EQ(player->transform().position(), (Vec3{0, 0, 5})) << "stands for the move delay";
    seconds(1.2f);
    EXPECT_EQ(player->transform().position(), (Vec3{5, 0, 5}));
    EXPECT_NEAR(yaw(), 180, 1e-3);
    EXPECT_FALSE(walk.running());
    EXPECT_EQ(player->current_route(), &player->entryRoute) << "the route stays current";
}

// No frame is run here: MoveRoute has to report the null route and finish inside start_routine,
// leaving the current route unset.
TEST_F(PlayerWalk, AMissingRouteIsReportedAndTheWalkEndsAtOnce) {
    RoutineHandle walk = player->start_routine(player->MoveRoute(nullptr));
    EXPECT_FALSE(walk.running());
    EXPECT_TRUE(log.contains(LogLevel::Error, "Route Error"));
    EXPECT_EQ(count_events(error_events(), "Route Error Player"), 1u);
    EXPECT_EQ(player->current_route(), nullptr);
}

// A route that has no stops is walked at once, and its yaw range limits the view from then on.
TEST_F(PlayerWalk, ARouteWithoutStopsBecomesCurrentAndItsYawRangeHolds) {
    Route standing;
    standing.leftYRotationRange = 300;
    standing.rightYRotationRange = 60;
    player->transform().set_position({1, 0, 2});
    RoutineHandle walk = player->start_routine(player->MoveRoute(&standing));
    // Checked before any frame passes, so the route must become current ahead of the routine's
    // first wait. The routine itself ends within the next frame.
    EXPECT_EQ(player->current_route(), &standing);
    frames(1);
    EXPECT_FALSE(walk.running());
    EXPECT_EQ(player->transform().position(), (Vec3{1, 0, 2}));
    EXPECT_TRUE(log.contains(LogLevel::Error, "routeToFollow.waypoints.Length0"));
    EXPECT_FALSE(log.contains(LogLevel::Error, "Route Error"));
    EXPECT_TRUE(error_events().empty());

    // 59 is one degree short of the right edge at 60. A full turn step would overshoot it, and the
    // step is refused as a whole, not shortened to end on 60.
    set_yaw(59);
    player->RotateViewEdge(1, 0.1f);
    EXPECT_NEAR(yaw(), 59, 1e-3) << "turned past the range's edge";
    set_yaw(10);
    // An x of 0 is the far left of the edge band, so this is a full-speed turn to the left, down
    // from 10 and well inside 300..60.
    player->RotateViewEdge(0, 0.1f);
    EXPECT_NEAR(yaw(), 10 - player->rotationSpeedPlayer * Time::delta(), 1e-2) << "did not turn inside the range";
}

TEST_F(PlayerWalk, AStopWithoutANodeKeepsThePlayerInPlaceButFiresItsTrigger) {
    Probe& door = probe("Door");
    // Its node is left unset. The walk must report that once, stay at the previous stop and still
    // go through the waypoint's trigger step.
    Waypoint broken;
    broken.triggerable = &door;
    player->entryRoute.waypoints = {stop({0, 0, 1}), broken};
    player->start_routine(player->MoveRoute(&player->entryRoute));
    seconds(1);
    EXPECT_EQ(player->transform().position(), (Vec3{0, 0, 1}));
    EXPECT_EQ(door.shots.size(), 1u);
    EXPECT_EQ(count_events(error_events(), "Waypoint has no node"), 1u);
}

// Arrival is one frame after the walk starts: the stop is where the player stands.
class WaypointTriggers : public PlayerWalk {
protected:
    void SetUp() override {
        PlayerWalk::SetUp();
        // The stop lies where the player already stands, so arrival needs no walking and the
        // delays can be counted from a known frame.
        Waypoint w = stop({0, 0, 0}, 30);
        w.triggerable = main;
        // Each entry holds a probe, its delay in seconds and its reset choice. The empty entry in
        // the middle has to be skipped without stopping the third from firing.
        w.moreTriggers = {{second, 2, true}, {}, {third, 3, false}};
        player->entryRoute.waypoints = {w};
    }
    // Returns the arrival frame, so that tests can compare it with the frame noted in each shot.
    uint64_t arrive() {
        player->start_routine(player->MoveRoute(&player->entryRoute));
        frames(1);
        return Time::frame_count();
    }
    Waypoint& waypoint() { return player->entryRoute.waypoints[0]; }
    // These initializers run while the fixture is constructed, before SetUp, so probe() has to
    // work by then. SetUp relies on the pointers being set.
    Probe* main = &probe("Main");
    Probe* second = &probe("Second");
    Probe* third = &probe("Third");
};

// With no triggerDelay the entries' own settings are ignored: the third asks for 3 s and no reset,
// yet fires on arrival with the waypoint's reset. Waiting 4 s outlasts the longest delay, so a
// second, late shot would be caught by the size check.
TEST_F(WaypointTriggers, WithoutADelayAllFireOnArrivalWithTheWaypointsResetChoice) {
    waypoint().resetTrigger = true;
    const uint64_t arrival = arrive();
    EXPECT_NEAR(yaw(), 30, 1e-3) << "the rotation snaps on arrival";
    seconds(4);
    for (Probe* p : {main, second, third}) {
        ASSERT_EQ(p->shots.size(), 1u) << p->object().name();
        EXPECT_EQ(p->shots[0].frame, arrival) << p->object().name();
        EXPECT_TRUE(p->shots[0].reset) << p->object().name();
    }
}

// All delays count from arrival and do not add up. At 60 frames a second, 0.5 s is 30 frames, 2 s
// is 120 and 3 s is 180; if the second waited for the main one first, it would fire at 150.
TEST_F(WaypointTriggers, WithADelayEachFiresAfterItsOwnDelayWithItsOwnResetChoice) {
    waypoint().triggerDelay = 0.5f;
    const uint64_t arrival = arrive();
    seconds(4);
    struct Case {
        Probe* probe;
        uint64_t frames;
        bool reset;
    };
    for (const Case& c : {Case{main, 30, false}, Case{second, 120, true}, Case{third, 180, false}}) {
        ASSERT_EQ(c.probe->shots.size(), 1u) << c.probe->object().name();
        EXPECT_EQ(c.probe->shots[0].frame - arrival, c.frames) << c.probe->object().name();
        EXPECT_EQ(c.probe->shots[0].reset, c.reset) << c.probe->object().name();
    }
}

// Clearing the main trigger silences the whole list. The 4 s wait is longer than the largest delay
// of 3 s, so an empty shot list means that the entry was dropped and is not just pending.
TEST_F(WaypointTriggers, FurtherTriggersNeedTheMainOne) {
    waypoint().triggerable = {};
    arrive();
    seconds(4);
    EXPECT_TRUE(second->shots.empty());
    EXPECT_TRUE(third->shots.empty());
}

TEST_F(PlayerWalk, ASpeedChangeHoldsBetweenItsTriggerAndItsReset) {
    SceneObject& o = world().create("Slow Down");
    ChangeMoveSpeed& slow = o.add_component<ChangeMoveSpeed>();
    player->moveSpeed = 6;
    Waypoint a = stop({0, 0, 0});
    a.triggerable = &slow;
    Waypoint b = stop({0, 0, 3});
    b.triggerable = &slow;
    b.resetTrigger = true;
    // The first stop is at the player's feet and slows the walk at once; the second, 3 units on,
    // undoes that; the last leaves room to measure the restored speed.
    player->entryRoute.waypoints = {a, b, stop({0, 0, 9})};
    player->start_routine(player->MoveRoute(&player->entryRoute));
    frames(30);
    EXPECT_NEAR(player->transform().position().z, 1.5f, 0.01f) << "3 units a second after the first stop";
    EXPECT_EQ(player->moveSpeed, 3);
    // At 3 units a second the stop at z 3 is reached about 60 frames in, so by frame 70 the reset
    // has happened and the next 10 frames run wholly at 6.
    frames(40);
    EXPECT_EQ(player->moveSpeed, 6);
    const float z = player->transform().position().z;
    frames(10);
    EXPECT_NEAR(player->transform().position().z - z, 1.0f, 1e-3) << "6 units a second after the reset";
}

// Yaw ranges: [left, right], or wrapping through 0 when left > right.
TEST(RouteRange, AllowsYawsWithinPlainAndWrappingRanges) {
    struct Case {
        float left, right, yaw;
        bool allowed;
    };
    // Both edges belong to the range: 30 and 90 pass, 29 and 91 do not. For 300..60 a yaw passes
    // from 300 upwards or up to 60, so 350 and 0 are in, while 299, 61 and 90 are out.
    const Case cases[] = {
        {30, 90, 30, true},  {30, 90, 60, true},   {30, 90, 90, true},  {30, 90, 29, false},
        {30, 90, 91, false}, {300, 60, 350, true}, {300, 60, 30, true}, {300, 60, 0, true},
        {300, 60, 90, false}, {300, 60, 299, false}, {300, 60, 61, false},
    };
    for (const Case& c : cases) {
        Route r;
        r.leftYRotationRange = c.left;
        r.rightYRotationRange = c.right;
        EXPECT_EQ(r.YawAllowed(c.yaw), c.allowed) << c.left << ".." << c.right << " yaw " << c.yaw;
    }
}

class ViewTurning : public PlayerWalk {
protected:
    // The single stop makes the route current with the range 300..60, and two frames let its walk
    // finish, so that it does not set the yaw while a test is turning the view.
    void SetUp() override {
        PlayerWalk::SetUp();
        player->entryRoute.leftYRotationRange = 300;
        player->entryRoute.rightYRotationRange = 60;
        player->entryRoute.waypoints = {stop({0, 0, 0})};
        player->start_routine(player->MoveRoute(&player->entryRoute));
        frames(2);
        ASSERT_EQ(player->current_route(), &player->entryRoute);
        step = player->rotationSpeedPlayer * dt();  // 3 degrees a frame at full speed
    }
    // Runs a turn inside a frame, where the frame time is set.
    void in_frame(void (*turn)(PlayerCharacter&)) {
        turner->player = player;
        turner->turn = turn;
        frames(1);
        // Cleared after the one frame, otherwise later frames would go on turning the player.
        turner->turn = nullptr;
    }
    struct Turner : Behaviour {
        ZELK_COMPONENT(Turner)
        PlayerCharacter* player = nullptr;
        // A plain function pointer takes only lambdas without captures. That is why the tests pass
        // their inputs and results through static locals.
        void (*turn)(PlayerCharacter&) = nullptr;
        void update() override {
            if (turn) turn(*player);
        }
    };
    Turner* turner = &world().create("Turner").add_component<Turner>();
    float step = 0;
};
void ViewTurning::Turner::reflect(Fields<Turner>&) {}

TEST_F(ViewTurning, EdgeTurningScalesWithTheDepthIntoTheEdgeBand) {
    struct Case {
        float x, turn;
    };
    // With a band of 0.1, turning starts beyond 0.9 or below 0.1. An x of 0.95 is half way into
    // the band and gives half a step, 1.5 degrees; -1 lies outside the screen and is held to one
    // full step left.
    for (const Case& c : {Case{0.5f, 0}, Case{0.9f, 0}, Case{0.95f, 0.5f}, Case{1.0f, 1}, Case{0.05f, -0.5f},
                          Case{-1.0f, -1}}) {
        set_yaw(0);
        static float x;
        // Assigned separately because a static's initializer would run just once and keep the
        // first case's value.
        x = c.x;
        in_frame([](PlayerCharacter& p) { p.RotateViewEdge(x, 0.1f); });
        EXPECT_NEAR(delta_angle(0, yaw()), c.turn * step, 1e-3) << "x " << c.x;
    }
}

TEST_F(ViewTurning, PanTurningHasADeadZoneAndReachesFullSpeed) {
    struct Case {
        float x, turn;
    };
    // Input up to 0.1 either way does nothing, and the rest is rescaled to start from zero: 0.55
    // gives (0.55 - 0.1) / 0.9 = 0.5. An input of -3 is limited to -1.
    for (const Case& c : {Case{0.05f, 0}, Case{-0.1f, 0}, Case{1, 1}, Case{0.55f, 0.5f}, Case{-0.55f, -0.5f},
                          Case{-3, -1}}) {
        set_yaw(0);
        static float x;
        x = c.x;
        in_frame([](PlayerCharacter& p) { p.RotateViewPan(x); });
        EXPECT_NEAR(delta_angle(0, yaw()), c.turn * step, 1e-3) << "x " << c.x;
    }
}

TEST_F(ViewTurning, TouchTurningStopsAtAWrappingRangesEdgeAndCrossesZeroInside) {
    set_yaw(59);
    in_frame([](PlayerCharacter& p) { p.RotateViewPan(1); });  // would reach 62
    EXPECT_NEAR(yaw(), 59, 1e-3);
    in_frame([](PlayerCharacter& p) { p.RotateViewEdge(1, 0.1f); });
    EXPECT_NEAR(yaw(), 59, 1e-3);

    set_yaw(1);
    // 1 - 3 is -2, which must be wrapped to 358 before the range check to count as inside 300..60.
    // The pitch and roll checks below make sure that the turn is about the vertical axis alone.
    in_frame([](PlayerCharacter& p) { p.RotateViewPan(-1); });
    EXPECT_NEAR(yaw(), 358, 1e-3) << "through 0 inside the range";
    EXPECT_NEAR(player->transform().rotation().to_euler().x, 0, 1e-3);
    EXPECT_NEAR(player->transform().rotation().to_euler().z, 0, 1e-3);
}

TEST_F(ViewTurning, KeyboardTurningClampsToTheNearerEdge) {
    struct Case {
        float left, right, from, axis, to;
        bool clamped;
    };
    // Unlike touch turning, a step past the edge is cut to the edge and reported: 59 + 3 gives 60.
    // An axis of 5 counts as 1, so 359 goes to 2. In the last case 358 is 2 degrees from 0 but 92
    // from 90, so it returns to 0.
    const Case cases[] = {
        {300, 60, 59, 1, 60, true},    {300, 60, 301, -1, 300, true}, {300, 60, 10, 1, 13, false},
        {300, 60, 359, 5, 2, false},   {20, 90, 21, -1, 20, true},    {20, 90, 89, 1, 90, true},
        {0, 90, 1, -1, 0, true},  // across the seam: back to 0, not over to 90
    };
    for (const Case& c : cases) {
        player->entryRoute.leftYRotationRange = c.left;
        player->entryRoute.rightYRotationRange = c.right;
        set_yaw(c.from);
        static float axis;
        static bool clamped;
        axis = c.axis;
        in_frame([](PlayerCharacter& p) { clamped = p.RotateViewKeyboard(axis); });
        EXPECT_NEAR(delta_angle(c.to, yaw()), 0, 1e-3) << c.left << ".." << c.right << " from " << c.from;
        EXPECT_EQ(clamped, c.clamped) << c.left << ".." << c.right << " from " << c.from;
    }
}

// Both turning methods take their full 3 degrees here, 59 to 62 to 65, and the keyboard one
// reports no clamping even though 60 is the edge.
TEST_F(ViewTurning, NoRotationLimitTurnsPastTheRange) {
    player->noRotationLimit = true;
    set_yaw(59);
    in_frame([](PlayerCharacter& p) { p.RotateViewEdge(1, 0.1f); });
    EXPECT_NEAR(yaw(), 62, 1e-3);
    static bool clamped;
    in_frame([](PlayerCharacter& p) { clamped = p.RotateViewKeyboard(1); });
    EXPECT_NEAR(yaw(), 65, 1e-3);
    EXPECT_FALSE(clamped);
}

// This player has walked no route, so there is no range to check against: all three turns apply,
// while the missing route is reported for the first alone.
TEST_F(PlayerWalk, EdgeTurningWithoutARouteIsReportedOnceAndUnlimited) {
    SceneObject& o = world().create("Unwalked");
    PlayerCharacter& p = o.add_component<PlayerCharacter>();
    frames(1);
    for (int i = 0; i < 3; ++i) p.RotateViewEdge(1, 0.1f);
    EXPECT_NEAR(p.transform().rotation().to_euler().y, 3 * p.rotationSpeedPlayer * dt(), 1e-2);
    EXPECT_EQ(count_events(error_events(), "Current Route is null Unwalked"), 1u);
}

class Rescue : public PlayerWalk {
protected:
    void SetUp() override {
        PlayerWalk::SetUp();
        GameControl::SetMode(GameMode::Shooting);
        level->isActionLevel = true;  // the rescue walk ends action levels
        // The two scores make the total tell victories apart: 0 if the level is not won, 100 if it
        // is counted once, and 200, which also fails won(), if it is counted twice.
        level->scoreThisLevel = 100;
        game->totalScore = 0;
    }
    // Only the victory flow counts the level's score.
    bool won() const { return GameControl::currentMode() == GameMode::Waiting && game->totalScore == 100; }
};

// A route without stops leaves nothing to walk, so the 1.5 s pause starts almost at once: 1.4 s is
// too early and 1.6 s is enough. The route exists, hence no "Route Error".
TEST_F(Rescue, WithoutRescueStopsTheLevelIsWonAfterTheUsualPause) {
    player->RescueAbductees();
    EXPECT_EQ(player->current_route(), &player->rescueRoute);
    seconds(1.4f);
    EXPECT_FALSE(won());
    seconds(0.2f);
    EXPECT_TRUE(won());
    EXPECT_FALSE(log.contains(LogLevel::Error, "Route Error"));
}

TEST_F(Rescue, WalksTheRescueRouteThenWinsOneAndAHalfSecondsLater) {
    player->rescueRoute.waypoints = {stop({0, 0, 5})};
    player->RescueAbductees();
    // The 5 units take 60 frames; the extra one covers the start of the walk.
    frames(1 + 60);
    EXPECT_EQ(player->transform().position(), (Vec3{0, 0, 5}));
    EXPECT_EQ(player->current_route(), &player->rescueRoute);
    seconds(1.4f);
    EXPECT_FALSE(won());
    seconds(0.2f);
    EXPECT_TRUE(won());
}

// The steps must follow one another: rant, the king's one-second delay, camera tilt, walk, the
// usual pause, victory. The player's position is checked between them to show that the walk has
// not begun early.
TEST_F(Rescue, AfterTheKingsRantWaitsHisDelayAndTiltsTheCameraRigBack) {
    SceneObject& kingObject = world().create("King");
    kingObject.transform().set_position({10, 0, 0});  // the rant leaves the rig facing him
    AlienKing& king = kingObject.add_component<AlienKing>();
    king.rescueDelay = 1;
    level->alienKingScript = &king;
    SceneObject& rig = world().create("Rig");
    GameControl::activeCameraWrapper = &rig;
    player->rescueRoute.waypoints = {stop({0, 0, 5})};

    player->RescueAbductees();
    EXPECT_TRUE(king.is_ranting());
    // The limit of 600 frames makes a rant that does not end fail at the assertion below and not
    // hang the test.
    for (int f = 0; f < 600 && king.is_ranting(); ++f) frames(1);
    ASSERT_FALSE(king.is_ranting());
    EXPECT_EQ(player->transform().position(), (Vec3{})) << "the rescue waits for the rant";
    seconds(0.9f);
    EXPECT_EQ(player->transform().position(), (Vec3{}));
    EXPECT_NEAR(rig.transform().local_euler_angles().y, 90, 1e-3);
    // The first 0.1 s completes the king's delay, and the tilt has 0.25 s to bring the rig from
    // yaw 90 to yaw 0 with a pitch of 12.
    seconds(0.1f + 0.25f);
    const Vec3 tilt = rig.transform().local_euler_angles();
    EXPECT_NEAR(tilt.x, 12, 1e-3);
    EXPECT_NEAR(delta_angle(0, tilt.y), 0, 1e-3);
    EXPECT_EQ(player->transform().position(), (Vec3{})) << "the walk starts after the tilt";
    seconds(1.1f + 1.5f);
    EXPECT_TRUE(won());
}

TEST_F(Rescue, TakesOverFromAnEntryWalkStillUnderWay) {
    // 50 units would take ten seconds, so the entry walk is surely unfinished when the rescue
    // begins. It must be stopped, or both routines would move the player at once.
    player->entryRoute.waypoints = {stop({0, 0, -50})};
    player->rescueRoute.waypoints = {stop({5, 0, 0})};
    RoutineHandle entry = player->start_routine(player->MoveRoute(&player->entryRoute));
    seconds(0.5f);
    player->RescueAbductees();
    seconds(2);
    EXPECT_FALSE(entry.running());
    EXPECT_EQ(player->transform().position(), (Vec3{5, 0, 0}));
}

}  // namespace
}  // namespace zelk::test
