// The alien king: hits that knock him back (or not, inside a no-move zone) until his hit points are
// gone, the rant line by line in the talk bubble with its camera fly-in and fly-out, and his three
// ways out.
#include <gtest/gtest.h>

#include <string>

#include "characters/AlienKing.h"
#include "engine/ui/Text.h"
#include "presentation/UITalkText.h"
#include "tests/characters/CrowdFixture.h"

namespace zelk::test {
namespace {

using namespace engine;
using Escape = AlienKing::EscapeMethod;
using Anim = Character::Anim;
using Expr = FaceControl::FacialExpressions;

// The world shared by the king tests: he stands at {0, 0, 6} turned 180 degrees, so he faces -z,
// with three hit points and an empty rant. Each test adds the lines, zones or escape it needs
// before it starts a routine on him.
class King : public Crowd {
protected:
    void SetUp() override {
        Crowd::SetUp();
        ui = &make_ui();
        // The talk bubble as the interface builds it: a panel with the label inside.
        kingUI = &panel("Alien King", 0.2f);
        SceneObject& talk = world().create("Talk", &kingUI->object());
        talk.add_component<UIRect>();
        label = &talk.add_component<Text>();
        bubble = &talk.add_component<UITalkText>();
        ui->AlienKingUI = kingUI;
        ui->AlienKingTalkText = label;

        rig = &world().create("Rig", &player->object());
        rig->transform().set_local_position({0, 1.7f, 0});
        GameControl::activeCameraWrapper = rig;

        character = &make_character("King", {0, 0, 6}, 180, true);
        // The body made for the override becomes the king's own: the override is cleared and the
        // AlienKing component goes on that same object. This has to happen before settle(),
        // because the character picks its inside body while it sets up.
        CharacterBody& body = *character->overrideInside;
        character->overrideInside.reset();
        king = &body.object().add_component<AlienKing>();
        king->hitPoints = 3;
        character->alienKingScript = king;
        settle();
    }
    // Steps a frame at a time and tests the condition first, so one that already holds costs no
    // frame. Running into the limit is silent, 1200 frames being 20 s at 60 a second, so callers
    // check the condition again where it matters.
    void until(auto done, int limit = 1200) {
        for (int f = 0; f < limit && !done(); ++f) frames(1);
    }
    // Appends numbered lines, so rant_lines(2, 4) gives "第1句" and "第2句", each with a wait of 4 s.
    // Tests can then tell from the label alone which line is up.
    void rant_lines(int count, float wait) {
        for (int i = 0; i < count; ++i) king->rant.push_back({"第" + std::to_string(i + 1) + "句", Anim::StandTalk, Expr::Smug, wait});
    }
    // Runs the rant up to its first line.
    void to_first_line() {
        king->start_routine(king->Rant());
        until([&] { return king->rant_line() == 0; });
        // A fatal failure here leaves only this helper, not the test that called it, so the
        // caller's own checks still run.
        ASSERT_EQ(king->rant_line(), 0);
    }

    UIControl* ui = nullptr;
    UITransition* kingUI = nullptr;
    Text* label = nullptr;
    UITalkText* bubble = nullptr;
    SceneObject* rig = nullptr;
    Character* character = nullptr;
    AlienKing* king = nullptr;
};

TEST_F(King, ThreeHitsEachKnockHimBackPayAndOnlyTheLastCountsTheAlien) {
    ASSERT_EQ(level->aliensLeft, 1);
    Zappable& hit = *character->myOutside->zappables[0];
    for (int n = 1; n <= 3; ++n) {
        // Passes at once for the first hit. For the later ones it waits until he is back on his
        // feet and can be hit again.
        until([&] { return character->IsZappable(); });
        ASSERT_TRUE(character->IsZappable()) << n;
        const float zBefore = character->transform().position().z;
        level->start_routine(level->GunHitCR(&hit.object()));
        // The money is there as soon as the hit's routine has started, before the flicker and
        // before the hit point is taken: 20, 40, then 60.
        EXPECT_EQ(game->LevelMoney, 20 * n);
        past_flicker();  // 1 s of flicker, then the hit itself
        EXPECT_EQ(king->hitPoints, 3 - n);
        EXPECT_EQ(anim_of(*character), Anim::Knock_Back);
        // The gun's hit is decided a second after it lands: only the last one counts the alien.
        EXPECT_EQ(level->aliensLeft, n < 3 ? 1 : 0) << n;
        EXPECT_EQ(GameControl::currentMode() == GameMode::Waiting, n == 3) << "the level is won by the last hit";
        seconds(1.3f);
        // He faces -z: knocked back is +z, at one unit a second for 1.3 s.
        EXPECT_NEAR(character->transform().position().z - zBefore, 1.3f, 0.05f) << n;
        // 1.3 s and 1.4 s make 2.7 s since the hit landed, so he is still down. The next 0.3 s
        // brings it to three seconds, where getting up starts.
        seconds(1.4f);
        EXPECT_TRUE(king->beingZapped);
        seconds(0.3f);
        // After the last hit the victory's rant takes him over, so only the earlier ones get up here.
        if (n < 3) {
            EXPECT_EQ(anim_of(*character), Anim::Kip_Up) << n;
        }
        // Getting up is still part of the hit: beingZapped stays true while Kip_Up plays, so the
        // flag cannot be read as "lying down".
        EXPECT_EQ(king->beingZapped, n < 3) << "the last hit leaves him down at three seconds";
    }
    EXPECT_TRUE(character->IsDead());
    EXPECT_FALSE(character->IsZappable());
}

// One set of no-move zones, and whether a hit taken among them should still push him back.
struct ZoneCase {
    const char* name;
    std::vector<Vec4> zones;
    bool slides;
};

class KingZones : public King, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(KingZones, AHitInsideAZonePausesThreeSecondsWithoutSliding) {
    king->noZapMoveZone = GetParam().zones;
    const Vec3 before = character->transform().position();
    // Runs the knock-back routine directly, without gun or flicker, so the times below count from
    // the knock-back itself.
    king->start_routine(king->Zapped());
    // The checks straddle both limits of the hit: 2.9 s is still down, 3.1 s is getting up, and
    // 4.1 s is past the end at about four seconds.
    seconds(2.9f);
    EXPECT_EQ(character->transform().position() != before, GetParam().slides);
    EXPECT_TRUE(king->beingZapped);
    seconds(0.2f);
    EXPECT_EQ(anim_of(*character), Anim::Kip_Up) << "the same getting-up after three seconds";
    seconds(1);
    EXPECT_FALSE(king->beingZapped);
}

// A zone reads as least x, least z, greatest x, greatest z. The king at x 0, z 6 is inside {-1, 5,
// 1, 7}, but on the x edge of {0, 5, 1, 7}, which counts as outside. The case with two zones shows
// that the search goes on past a first zone that misses him.
INSTANTIATE_TEST_SUITE_P(
    Zones, KingZones,
    ::testing::Values(ZoneCase{"NoZones", {}, true}, ZoneCase{"Inside", {{-1, 5, 1, 7}}, false},
                      ZoneCase{"InsideTheSecond", {{10, 10, 12, 12}, {-1, 5, 1, 7}}, false},
                      ZoneCase{"OnTheEdgeIsOutside", {{0, 5, 1, 7}}, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(King, TheRantWaitsForTheHitThenGetsUpFliesInAndShowsEachLineForItsWaitTime) {
    rant_lines(3, 4);
    king->start_routine(king->Zapped());
    seconds(1);
    king->start_routine(king->Rant());
    // The rant counts as running from the moment it starts, even though it is still waiting for
    // the hit to finish.
    EXPECT_TRUE(king->is_ranting());
    seconds(3.1f);  // the hit's 4 s are over
    EXPECT_FALSE(king->beingZapped);
    EXPECT_EQ(anim_of(*character), Anim::Get_Up_Stand);
    EXPECT_FALSE(kingUI->object().active_self());
    // The panel is still hidden as he begins to get up and is shown by 2.8 s later. The first line
    // follows within another quarter of a second, when the camera has arrived.
    seconds(2.8f);
    EXPECT_TRUE(kingUI->object().active_self()) << "the king's panel comes with the fly-in";
    seconds(0.25f);
    EXPECT_EQ(king->rant_line(), 0);
    EXPECT_EQ(label->text, "第1句");
    // The rig sits at the rant pose: in front of the king, turned to face him.
    const Vec3 pose = character->transform().position() + character->transform().rotation() * Vec3{0, 2, 2.45f};
    // The pose is taken in the king's own frame, 2 up and 2.45 ahead of him, so it follows
    // wherever the knock-back has left him.
    EXPECT_LT(distance(rig->transform().position(), pose), 1e-3f);
    seconds(3.8f);  // the line came up about 0.1 s ago
    EXPECT_EQ(label->text, "第1句");
    seconds(0.2f);
    EXPECT_EQ(label->text, "第2句");
    seconds(4);
    EXPECT_EQ(label->text, "第3句");
    // The third line's 4 s ran out about 0.1 s ago. The rant still counts as running while the
    // camera flies back, and is over by 0.6 s later.
    seconds(4);
    EXPECT_TRUE(king->is_ranting()) << "the fly-out";
    seconds(0.6f);
    EXPECT_FALSE(king->is_ranting());
    EXPECT_EQ(label->text, "") << "hiding the panel empties the bubble";
}

struct TapCase {
    const char* name;
    std::vector<float> taps;  // seconds into the line
    float lineEnds;           // seconds into the line when the next shows
};

class KingTaps : public King, public ::testing::WithParamInterface<TapCase> {};

TEST_P(KingTaps, AFirstTapInTheFirstHalfSecondIsSwallowed) {
    rant_lines(2, 4);
    to_first_line();
    // Tap times and the expected end are both measured from the frame in which the first line was
    // seen.
    const float start = Time::time();
    for (float at : GetParam().taps) {
        // Waits for a moment, not for a length of time, so the taps of a case must be listed in
        // rising order.
        until([&] { return Time::time() - start >= at; });
        tap();
    }
    until([&] { return king->rant_line() == 1; });
    // 0.05 s is three frames at 60 a second, room for the tap and the change of line to fall on
    // separate frames.
    EXPECT_NEAR(Time::time() - start, GetParam().lineEnds, 0.05f);
    EXPECT_EQ(label->text, "第2句");
}

// One tap at 0.3 s is swallowed, so the line lasts its full 4 s. Of taps at 0.2 and 0.35 s the
// first is swallowed and the second ends the line. A first tap at 1 s is past the half second and
// works at once. After a swallowed tap at 0.3 s, the tap at 2 s ends the line.
INSTANTIATE_TEST_SUITE_P(Taps, KingTaps,
                         ::testing::Values(TapCase{"Untouched", {}, 4}, TapCase{"OneEarlyTap", {0.3f}, 4},
                                           TapCase{"TwoEarlyTaps", {0.2f, 0.35f}, 0.37f},
                                           TapCase{"OneLateTap", {1}, 1.03f},
                                           TapCase{"EarlyThenLate", {0.3f, 2}, 2.03f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(King, WithoutAKingPanelTheCameraIsAtTheRantPoseAtOnce) {
    // With no panel there is nothing to fly in with, so the rig has to be at its pose as soon as
    // getting up is over.
    ui->AlienKingUI.reset();
    rant_lines(1, 4);
    king->start_routine(king->Rant());
    seconds(2.8f);
    frames(1);
    const Vec3 pose = character->transform().position() + character->transform().rotation() * Vec3{0, 2, 2.45f};
    EXPECT_LT(distance(rig->transform().position(), pose), 1e-3f);
    // Turned half a circle from the king's own heading, so that the camera looks back at him, with
    // a 12 degree tilt about its x axis.
    const Quat turned = character->transform().rotation() * Quat::euler(12, 180, 0);
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared and its sign is dropped.
    EXPECT_GT(std::abs(dot(rig->transform().rotation(), turned)), 1 - 1e-5f);
}

TEST_F(King, AShockedLineShakesTheCamera) {
    king->rant.push_back({"什么?!", Anim::StandTalk, Expr::Shocked, 2});
    // Checked before the rant, so the shake seen afterwards can only have come with the line.
    EXPECT_FALSE(level->camera_shaking());
    to_first_line();
    EXPECT_TRUE(level->camera_shaking());
    EXPECT_FLOAT_EQ(level->shake_duration(), 0.5f);
}

TEST_F(King, ALineGivenWhileTheBubbleIsHiddenWaitsForItAndHidingEmptiesIt) {
    // Both lines arrive while the panel is hidden. They are held back and not queued: only the
    // latest is kept for when it opens.
    bubble->SpeakNewText("一");
    bubble->SpeakNewText("二");
    EXPECT_EQ(label->text, "");
    kingUI->object().set_active(true);
    EXPECT_EQ(label->text, "二") << "the later line replaces the first";
    bubble->SpeakNewText("三");
    EXPECT_EQ(label->text, "三");
    kingUI->object().set_active(false);
    EXPECT_EQ(label->text, "");
    // Opening the panel again brings back neither the line that was on show nor the one held
    // earlier.
    kingUI->object().set_active(true);
    EXPECT_EQ(label->text, "") << "nothing until a new line";
}

TEST_F(King, ABubbleWithoutItsTalkComponentStillShowsTheLinesAndSaysSo) {
    // Only the talk component goes; the label stays on the same object, so the rant has to write
    // its lines to the label directly.
    world().destroy(*bubble);
    frames(1);
    rant_lines(1, 4);
    to_first_line();
    EXPECT_EQ(label->text, "第1句");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "AlienKingTalkText has no UITalkText"));
}

// One way out, with the pose it should end in. Mood is a separate field because it changes the
// pose and not the route.
struct EscapeCase {
    const char* name;
    Escape method;
    bool badMood;
    Anim pose;      // a moment after the fly-out
    bool vanishes;  // the king's object deactivated in the end
};

class KingEscapes : public King, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(KingEscapes, AfterTheRantHeLeavesHisWay) {
    const EscapeCase& c = GetParam();
    king->escapeMethod = c.method;
    king->badMood = c.badMood;
    king->rant.push_back({"你们赢不了的!", Anim::Stand_Arguing, Expr::Grinning, 1});
    SceneObject& smoke = world().create("Smoke", &character->object());
    // Both effects start switched off, so whichever is active afterwards was switched on by the
    // escape.
    smoke.set_active(false);
    SceneObject& beam = world().create("Beam", &character->object());
    beam.set_active(false);
    SceneObject& stop = world().create("Sneak Stop");
    stop.transform().set_position({0, 0, 7});
    king->smokeBomb = &smoke;
    king->teleportObject = &beam;
    king->sneakRoute = {Ref<SceneObject>(), &stop};  // an unset stop is passed over
    // The stop is one unit beyond him, from z 6 to z 7, so at 2 units a second the sneak takes
    // half a second and is done well within the 1.3 s allowed below.
    king->sneakSpeed = 2;

    to_first_line();
    EXPECT_EQ(anim_of(*character), c.method == Escape::Death ? Anim::Get_Up_Fail : Anim::Stand_Arguing)
        << "the dying king keeps his pose through the lines";
    until([&] { return !king->is_ranting(); });
    // Two frames let the escape that follows the rant start and set its pose.
    frames(2);
    EXPECT_EQ(anim_of(*character), c.pose);
    EXPECT_EQ(smoke.active_self(), c.method == Escape::SmokeAndSneak);
    EXPECT_EQ(beam.active_self(), c.method == Escape::Teleport);
    EXPECT_EQ(smoke.parent() == nullptr, c.method == Escape::SmokeAndSneak) << "the effect stays in the world";
    seconds(1.3f);
    EXPECT_EQ(!character->object().active_self(), c.vanishes);
    if (c.method == Escape::SmokeAndSneak) {
        // Compared exactly: he must land on the stop itself, not merely close to it.
        EXPECT_EQ(character->transform().position(), (Vec3{0, 0, 7})) << "sneaked to the last stop";
    }
}

// Smoke appears in both moods to show that a bad mood swaps the laugh for the angry stance. Death
// is the one way out that leaves his object active.
INSTANTIATE_TEST_SUITE_P(
    Ways, KingEscapes,
    ::testing::Values(EscapeCase{"SmokeAndSneak", Escape::SmokeAndSneak, false, Anim::Stand_Laugh_Still, true},
                      EscapeCase{"SmokeAndSneakInABadMood", Escape::SmokeAndSneak, true, Anim::StandAngry, true},
                      EscapeCase{"Teleport", Escape::Teleport, false, Anim::Stand_Laugh_Still, true},
                      EscapeCase{"Death", Escape::Death, false, Anim::Die_Knees, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(King, ASneakSpeedOfZeroOrBelowHoldsHimStill) {
    SceneObject& stop = world().create("Sneak Stop");
    stop.transform().set_position({0, 0, 9});
    king->sneakRoute = {&stop};
    // Zero alone would not be enough: a negative speed could also carry him backwards, away from
    // the stop.
    for (float speed : {0.0f, -1.0f}) {
        king->sneakSpeed = speed;
        const Vec3 before = character->transform().position();
        king->start_routine(king->SmokeAndSneak());
        seconds(1);
        EXPECT_EQ(character->transform().position(), before) << speed;
        // The sneak never arrives at these speeds, so its routine is stopped before the next speed
        // starts another.
        king->stop_all_routines();
    }
}

}  // namespace
}  // namespace zelk::test
