/*
 * Steps a small skeleton through fixed frames and checks the state an Animator is in, its time in
 * that state and the pose it writes to the bones. Parameters set by a test take effect on the next
 * step, which picks the state, advances it and poses the objects named by the clip's tracks. Since
 * a newly entered state already advances in its first frame, n frames after the change mean n/16 s
 * played. Most expected angles and heights follow from that count.
 */
#include "engine/animation/Animator.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/assets/Assets.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "tests/engine/math/MathTestPrint.h"
#include "tests/engine/render/RenderContent.h"

namespace engine::test {
namespace {

// A sixteenth of a second is exact in binary, so adding up frames brings no rounding: 8 frames are
// exactly 0.5 s.
constexpr double kFrame = 1.0 / 16;

// Runs a function in update() or late_update(), to see where in the frame the pose lands.
class Probe : public Behaviour {
public:
    std::function<void()> on_update, on_late;

protected:
    void update() override {
        if (on_update) on_update();
    }
    void late_update() override {
        if (on_late) on_late();
    }
};

// body (Animator) > Hips > Spine > Arm > Hand, on controllers/body.json:
// AnimInt 0 Idle (no clip), 1 Wave (loops over 2 s: Arm turns 0-90-0 about z, Hips rise 1 to 1.4),
// 5 Duck (0.5 s: Hips sink 1 to 0.5); the trigger "Duck" enters Duck from Idle or Wave.
class Animators : public ::testing::Test {
protected:
    // The members below are built before this body runs, so the content root is already in place
    // when the controller is loaded.
    Animators() {
        world.set_fixed_frame_time(kFrame);
        anim.controller = Assets::load<AnimatorController>("body");
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step();
    }
    float arm_z() const { return arm.transform().local_euler_angles().z; }
    float hips_y() const { return hips.transform().local_position().y; }

    ContentRoot root;
    World world;
    // Order matters from here on: the world must exist before its objects, and each parent before
    // the child created under it.
    SceneObject& body = world.create("body");
    SceneObject& hips = world.create("Hips", &body);
    SceneObject& spine = world.create("Spine", &hips);
    SceneObject& arm = world.create("Arm", &spine);
    SceneObject& hand = world.create("Hand", &arm);
    Animator& anim = body.add_component<Animator>();
};

TEST_F(Animators, ParametersByNameAndIdAreOneAndStartAtTheirDefaults) {
    EXPECT_EQ(Animator::string_to_hash("AnimInt"), -923264799) << "FNV-1a of the name: the same on every run";
    EXPECT_FLOAT_EQ(anim.get_float("Speed"), 1) << "the controller's default";
    anim.set_integer("AnimInt", 4);
    EXPECT_EQ(anim.get_integer(Animator::string_to_hash("AnimInt")), 4);
    anim.set_float(Animator::string_to_hash("Offset"), 0.25f);
    EXPECT_FLOAT_EQ(anim.get_float("Offset"), 0.25f);
    anim.set_bool("Force Run", true);
    EXPECT_TRUE(anim.get_bool("Force Run"));
    anim.set_trigger("Duck");
    EXPECT_TRUE(anim.get_bool("Duck")) << "a trigger reads as a bool";
    anim.reset_trigger(Animator::string_to_hash("Duck"));
    EXPECT_FALSE(anim.get_bool("Duck"));
    EXPECT_TRUE(anim.has_parameter("Force Run"));
    EXPECT_FALSE(anim.has_parameter("Jump"));
}

TEST_F(Animators, ParametersComeFromTheController) {
    Animator& bare = world.create("bare").add_component<Animator>();
    LogCapture log;
    bare.set_integer("AnimInt", 1);
    EXPECT_EQ(bare.get_integer("AnimInt"), 0);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "bare (Animator): no controller, so no parameter \"AnimInt\""));
    bare.controller = anim.controller;
    bare.set_integer("AnimInt", 3);
    bare.controller = Assets::load<AnimatorController>("fade");
    EXPECT_FALSE(bare.has_parameter("AnimInt")) << "another controller, other parameters";
    // The 3 set earlier is not kept for this controller. Its parameters start afresh when it comes
    // back.
    bare.controller = anim.controller;
    EXPECT_EQ(bare.get_integer("AnimInt"), 0) << "back to the default";
}

TEST_F(Animators, UnknownNamesAndWrongKindsAreIgnoredWithOneWarningEach) {
    LogCapture log;
    anim.set_float("Sped", 2);
    anim.set_float("Sped", 3);
    EXPECT_EQ(anim.get_float("Sped"), 0);
    anim.set_integer("Speed", 2);  // a float
    anim.set_integer("Speed", 3);
    anim.set_trigger("Force Run");  // a bool
    EXPECT_FLOAT_EQ(anim.get_float("Speed"), 1) << "untouched";
    EXPECT_FALSE(anim.get_bool("Force Run"));
    // Six calls went wrong but there are three warnings: one for "Sped", whether set or read, one
    // for setting "Speed" as an int, and one for "Force Run".
    ASSERT_EQ(log.count(LogLevel::Warning), 3u);
    EXPECT_TRUE(log.contains("body (Animator): controller \"body\" has no parameter \"Sped\""));
    EXPECT_TRUE(log.contains("cannot set \"Speed\" as int: it is float"));
    EXPECT_TRUE(log.contains("cannot set \"Force Run\" as trigger: it is bool"));
}

TEST_F(Animators, TheIntegerSelectsTheState) {
    frames(1);
    EXPECT_EQ(anim.current_state_name(), "Idle");
    // The 9 comes right after the 5 on purpose: staying in Duck shows that an unknown value keeps
    // the current state and does not fall back to Idle.
    const struct {
        int value;
        const char* state;
    } steps[] = {{1, "Wave"}, {5, "Duck"}, {9, "Duck"}, {0, "Idle"}, {1, "Wave"}};
    LogCapture log;
    for (auto s : steps) {
        anim.set_integer("AnimInt", s.value);
        frames(1);
        EXPECT_EQ(anim.current_state_name(), s.state) << "AnimInt " << s.value;
    }
    EXPECT_TRUE(log.contains(LogLevel::Warning, "no state for AnimInt = 9")) << "a value no state has keeps the state";
}

TEST_F(Animators, TheClipPosesTheBonesAtTheStatesTime) {
    // Wave only turns the arm, so this offset must survive every pose.
    arm.transform().set_local_position({0.3f, 0, 0});
    anim.set_integer("AnimInt", 1);
    frames(8);  // the state has played 8/16 s
    EXPECT_FLOAT_EQ(anim.state_time(), 0.5f);
    EXPECT_NEAR(arm_z(), 45, 1e-3f);
    EXPECT_NEAR(hips_y(), 1.1f, 1e-5f);
    EXPECT_EQ(arm.transform().local_position(), (Vec3{0.3f, 0, 0})) << "not keyed: left alone";
    frames(8);
    EXPECT_NEAR(arm_z(), 90, 1e-3f);
    // 8 + 8 + 24 frames are 2.5 s. The pose wraps to clip time 0.5, but normalized_time() keeps
    // counting the rounds: 2.5 / 2 = 1.25.
    frames(24);  // 2.5 s: the loop has gone round once
    EXPECT_NEAR(arm_z(), 45, 1e-3f);
    EXPECT_NEAR(hips_y(), 1.1f, 1e-5f);
    EXPECT_FLOAT_EQ(anim.normalized_time(), 1.25f);
}

TEST_F(Animators, SpeedsAndOffsetMoveTheClipTime) {
    // Clip time is 0.5 s times both speeds, plus the offset times the clip's 2 s. "both" gives 0.5
    // * 0.5 * 4 = 1 s, and a quarter offset gives 0.5 + 0.5 = 1 s, which is the 90 degree key in
    // each case.
    const struct {
        const char* what;
        float speed, speed_parameter, offset;
        float arm_z;  // after 8 frames (0.5 s)
    } cases[] = {
        {"plain", 1, 1, 0, 45},
        {"animator speed", 0.5f, 1, 0, 22.5f},
        {"speed parameter", 1, 2, 0, 90},
        {"both", 0.5f, 4, 0, 90},
        {"offset of a quarter of the clip", 1, 1, 0.25f, 90},
        {"frozen", 0, 1, 0, 0},
    };
    for (auto c : cases) {
        // A world for each case, so that no state time or parameter carries over from the one
        // before.
        World w;
        w.set_fixed_frame_time(kFrame);
        SceneObject& b = w.create("body");
        SceneObject& a = w.create("Arm", &b);
        w.create("Hips", &b);
        Animator& an = b.add_component<Animator>();
        // The controller has to be set before the parameters, since without one the setters are
        // ignored.
        an.controller = anim.controller;
        an.speed = c.speed;
        an.set_float("Speed", c.speed_parameter);
        an.set_float("Offset", c.offset);
        an.set_integer("AnimInt", 1);
        for (int i = 0; i < 8; ++i) w.step();
        EXPECT_NEAR(a.transform().local_euler_angles().z, c.arm_z, 1e-3f) << c.what;
    }
}

TEST_F(Animators, ATriggerPlaysItsStateToTheEndAndHandsBackToTheInteger) {
    anim.set_integer("AnimInt", 1);
    frames(4);
    anim.set_trigger("Duck");
    frames(1);
    EXPECT_EQ(anim.current_state_name(), "Duck");
    EXPECT_FALSE(anim.get_bool("Duck")) << "used up by the transition";
    // Duck sinks the hips by 0.5 in 0.5 s, so its first frame lowers them by 1/16.
    EXPECT_NEAR(hips_y(), 1 - 1.0f / 16, 1e-5f);

    anim.set_trigger("Duck");  // no transition leaves Duck on it: it waits
    // With the frame above this makes 8 frames, exactly Duck's 0.5 s. The state still shows its
    // last pose here and is left on the next frame.
    frames(7);
    EXPECT_EQ(anim.current_state_name(), "Duck");
    EXPECT_NEAR(hips_y(), 0.5f, 1e-5f) << "the clip's end";
    frames(1);
    EXPECT_EQ(anim.current_state_name(), "Wave") << "the clip has ended: back to what AnimInt selects";
    EXPECT_FLOAT_EQ(anim.state_time(), 1.0f / 16) << "from its start";
    EXPECT_TRUE(anim.get_bool("Duck"));
    // Wave gets a single frame before the trigger set during Duck is used, so a waiting trigger
    // outlasts the state it was set in.
    frames(1);
    EXPECT_EQ(anim.current_state_name(), "Duck") << "the waiting trigger fires from Wave";
    EXPECT_FALSE(anim.get_bool("Duck"));
}

TEST_F(Animators, AChangedIntegerEndsATriggeredState) {
    anim.set_trigger("Duck");
    // Two of Duck's eight frames, so the switch below comes from the new integer and not from the
    // clip's end.
    frames(2);
    EXPECT_EQ(anim.current_state_name(), "Duck");
    anim.set_integer("AnimInt", 1);
    frames(1);
    EXPECT_EQ(anim.current_state_name(), "Wave");
}

TEST_F(Animators, PosesAfterUpdatesAndRoutinesAndBeforeLateUpdate) {
    auto& probe = world.create("probe").add_component<Probe>();
    float seen_in_late = -1;
    // Sets the value once, during the only frame this test runs.
    probe.on_update = [&] {
        if (world.frame_count() == 1) anim.set_integer("AnimInt", 1);
    };
    probe.on_late = [&] {
        seen_in_late = arm_z();
        arm.transform().set_local_euler_angles({0, 0, 10});  // late_update may adjust the pose
    };
    frames(1);
    EXPECT_EQ(anim.current_state_name(), "Wave") << "a value set in update() counts in the same frame";
    // The arm turns 90 degrees in the first second, so one frame gives 90 / 16 = 5.625. Seeing
    // that in late_update() means the pose was already written.
    EXPECT_NEAR(seen_in_late, 90.0f / 16, 1e-3f);
    // Still 10 after the frame, so the Animator writes nothing after late_update().
    EXPECT_NEAR(arm_z(), 10, 1e-3f);
}

TEST_F(Animators, DisabledOrInactiveAnimatorsHoldStill) {
    anim.set_integer("AnimInt", 1);
    frames(4);
    anim.set_enabled(false);
    frames(4);
    EXPECT_FLOAT_EQ(anim.state_time(), 0.25f);
    anim.set_enabled(true);
    body.set_active(false);
    frames(4);
    body.set_active(true);
    frames(4);
    // Of the 16 frames only the 4 before and the 4 after the pauses count: 8/16 s. Neither pause
    // restarts the state.
    EXPECT_FLOAT_EQ(anim.state_time(), 0.5f);
    EXPECT_NEAR(arm_z(), 45, 1e-3f);
}

TEST_F(Animators, CrossfadeBlendsFromThePoseTheStateBeganWith) {
    anim.controller = Assets::load<AnimatorController>("fade");  // Low holds Hips at y 0, High at 2; 0.25 s fades
    frames(1);
    EXPECT_EQ(hips_y(), 0);
    anim.set_integer("Pose", 1);
    // The 0.25 s fade lasts four frames, each moving the hips a quarter of the way from 0 to 2.
    // The fifth value checks that they stay there.
    const float expected[] = {0.5f, 1, 1.5f, 2, 2};
    for (float y : expected) {
        frames(1);
        EXPECT_NEAR(hips_y(), y, 1e-5f);
    }
    EXPECT_FALSE(anim.in_crossfade());
}

TEST_F(Animators, TracksNameTheOwnObjectAPathOrTheFirstNamesakeBelow) {
    // A second "Arm" further down, so that the bare name in the last track has two candidates.
    SceneObject& deeper_arm = world.create("Arm", &hand);
    auto clip = std::make_shared<AnimationClip>();
    clip->length = 1;
    const auto at = [](Vec3 v) {
        return Vec3Curve{{Curve::constant(v.x), Curve::constant(v.y), Curve::constant(v.z)}};
    };
    // Each track drives its own object with a constant, so a track bound to the wrong one shows up
    // in the checks below.
    clip->tracks = {{"", at({0, 0, 7}), {}, {}}, {"Hips/Spine", at({0, 3, 0}), {}, {}}, {"Arm", {}, {}, at({2, 2, 2})}};
    auto controller = std::make_shared<AnimatorController>();
    AnimatorState only;
    only.name = "Only";
    only.clip = AssetRef<AnimationClip>(clip);
    controller->states.push_back(only);
    anim.controller = AssetRef<AnimatorController>(controller);
    frames(1);
    EXPECT_EQ(body.transform().local_position(), (Vec3{0, 0, 7}));
    EXPECT_EQ(spine.transform().local_position(), (Vec3{0, 3, 0}));
    EXPECT_EQ(arm.transform().local_scale(), (Vec3{2, 2, 2})) << "the first namesake in hierarchy order";
    EXPECT_EQ(deeper_arm.transform().local_scale(), Vec3::one());
}

TEST_F(Animators, ATrackWithoutItsBoneWarnsOnceUntilRebound) {
    anim.controller = Assets::load<AnimatorController>("fade");
    // Renamed before the first frame, so the track finds no "Hips" when the animator first looks
    // for its bones.
    hips.set_name("Pelvis");
    hips.transform().set_local_position({0, 5, 0});
    LogCapture log;
    // Two frames, to show that the missing bone is reported once and not on each frame.
    frames(2);
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.contains("clip \"low\" moves \"Hips\", which is not below it"));
    EXPECT_EQ(hips_y(), 5);
    hips.set_name("Hips");
    // Makes the animator look its bones up again; the next frame then pulls the hips from 5 to the
    // clip's 0.
    anim.rebind();
    frames(1);
    EXPECT_EQ(hips_y(), 0);
}

TEST_F(Animators, ADestroyedBoneIsLeftOutAndTheOthersGoOn) {
    anim.set_integer("AnimInt", 1);
    frames(2);
    world.destroy(arm);  // Wave turns the arm and lifts the hips
    // Eight frames in all, so the hips must stand where an undisturbed Wave puts them at 0.5 s: 1
    // + 0.4 / 4 = 1.1.
    frames(6);
    EXPECT_NEAR(hips_y(), 1.1f, 1e-5f);
    EXPECT_EQ(world.find("body/Hips/Spine/Arm"), nullptr);
}

}  // namespace
}  // namespace engine::test
