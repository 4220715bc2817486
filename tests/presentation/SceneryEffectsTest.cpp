/*
 * Checks the motion, lights, speakers, beam and camera of the scenery by stepping the simulated
 * clock and comparing positions, scales and intensities with values worked out by hand. The tests
 * build their own objects, often with straight or constant curves so that the expected value is
 * plain arithmetic. Fields are set before a component's first frame, or while its object is
 * inactive, so that it starts with them in place. A table of incomplete set-ups checks that each
 * warns once and leaves the object's transform finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Curve.h"
#include "engine/render/Light.h"
#include "presentation/SceneSetup.h"
#include "presentation/SceneryLights.h"
#include "presentation/SceneryMotion.h"
#include "presentation/SpeakerControl.h"
#include "presentation/TeleportEffect.h"
#include "presentation/UFOLightJiggle.h"
#include "tests/game/GameFixture.h"

namespace zelk::test {
namespace {

using engine::Curve;
using engine::Keyframe;
using engine::LogLevel;
using engine::SceneObject;
using engine::Vec3;

class SceneryTest : public GameFixture {
public:
    // Public so that the lambdas in the table of incomplete set-ups can call it through a
    // SceneryTest reference, which protected access would not allow.
    SceneObject& make(const std::string& name, SceneObject* parent = nullptr) { return world().create(name, parent); }
    // A straight 0 → 1 → 0 over the unit interval.
    static Curve tent() { return Curve({Keyframe{0, 0, 2, 2}, Keyframe{0.5f, 1, 2, -2}, Keyframe{1, 0, -2, -2}}); }
    // Counts by substring, so a case names only the telling part of a message; repeats count
    // separately, which is how a warning given twice is caught.
    int warnings_with(const std::string& text) const {
        int n = 0;
        for (const auto& e : log.entries())
            if (e.level == LogLevel::Warning && e.text.find(text) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(SceneryTest, SpinnersTurnByTheirRatePerSecond) {
    auto& a = make("Spinner");
    a.add_component<Spinner>().rotationVector = {0, 90, 0};
    auto& b = make("God ray");
    b.add_component<GodRay>();  // (0, 0, 45) by default
    seconds(1);
    // A frame turns it by 90 / 60 = 1.5 degrees, so the 0.5 tolerance leaves no room for a missed
    // frame.
    EXPECT_NEAR(a.transform().local_euler_angles().y, 90, 0.5f);
    EXPECT_NEAR(b.transform().local_euler_angles().z, 45, 0.5f);
}

TEST_F(SceneryTest, ObjectBlinkWithDefaultsShowsAtZeroHidesAtHalfAndShowsAgainAtOneAndAHalf) {
    auto& target = make("Lamp");
    target.set_active(false);
    make("Blinker").add_component<ObjectBlink>().objectToBlink = &target;
    struct Check { float at; bool shown; };
    // The later times lie just either side of the changes at 0.5, 1.5 and 2 s: half a second
    // shown, one second hidden, then round again.
    const std::vector<Check> checks = {{0.02f, true}, {0.45f, true}, {0.55f, false}, {1.45f, false}, {1.55f, true}, {2.05f, false}};
    float now = 0;
    for (const Check& c : checks) {
        seconds(c.at - now);
        now = c.at;
        EXPECT_EQ(target.active_self(), c.shown) << "at " << c.at << " s";
    }
}

TEST_F(SceneryTest, ObjectBlinkShowsOncePerCycleSoATargetThatEndsEarlyStaysOff) {
    auto& target = make("Beam");
    target.set_active(false);
    auto& blink = make("Pad").add_component<ObjectBlink>();
    blink.objectToBlink = &target;
    // With one second on and the default one second off, a cycle lasts 2 s; the waits below add up
    // to 2.1 s.
    blink.onTime = 1;
    seconds(0.3f);
    ASSERT_TRUE(target.active_self());
    target.set_active(false);  // done before its on-time is up
    // Still inside the on-time, so a blink that set the target on every frame would switch it back
    // on here.
    seconds(0.3f);
    EXPECT_FALSE(target.active_self());
    seconds(1.5f);  // the next cycle, at 2 s
    EXPECT_TRUE(target.active_self());
}

TEST_F(SceneryTest, ArrowBouncesUpAndBackWithinEachBounce) {
    auto& arrow = make("Arrow");
    arrow.transform().set_local_position({1, 2, 0});
    auto& bounce = arrow.add_component<ArrowBounce>();
    bounce.bounceTime = 2;
    bounce.bounceHeight = 1;
    bounce.bounceCurve = tent();
    bounce.xScaleCurve = Curve::constant(1.5f);
    bounce.yScaleCurve = Curve::linear(0, 1, 1, 2);
    struct Check { float at; float height; float yScale; };
    // At 0.5 s a 2 s bounce is a quarter through: the tent gives 0.5, so the height is 2 + 0.5,
    // and the y scale is 1.25. 2.5 s is the same point of the second bounce.
    const std::vector<Check> checks = {{0.5f, 2.5f, 1.25f}, {1.0f, 3.0f, 1.5f}, {1.5f, 2.5f, 1.75f}, {2.5f, 2.5f, 1.25f}};
    for (const Check& c : checks) {
        seconds(c.at - engine::Time::time());
        EXPECT_NEAR(arrow.transform().local_position().y, c.height, 0.02f) << "at " << c.at << " s";
        EXPECT_NEAR(arrow.transform().local_position().x, 1, 1e-5f);
        EXPECT_NEAR(arrow.transform().local_scale().y, c.yScale, 0.02f);
        EXPECT_NEAR(arrow.transform().local_scale().x, 1.5f, 1e-5f);
    }
}

TEST_F(SceneryTest, AlarmPulsesFromOffOrFromFull) {
    for (bool startOn : {false, true}) {
        auto& o = make("Alarm");
        auto& light = o.add_component<engine::Light>();
        auto& alarm = o.add_component<AlarmLight>();
        alarm.pulseTime = 2;
        alarm.maxIntensity = 4;
        alarm.startOn = startOn;
        alarm.pulseCurve = Curve::linear(0, 0, 1, 1);
        seconds(1);  // the clock at 1 s (off) or 3 s (on): both halfway through a pulse
        // Starting off, intensity rises to 4 * 0.5 = 2 and then 4; starting on, it falls through
        // the same 2 to 0. The tolerance covers one frame, worth 4 / 120 or about 0.033.
        EXPECT_NEAR(light.intensity, 2, 0.05f) << "startOn " << startOn;
        seconds(1);  // 2 s: at full, or back at nothing
        EXPECT_NEAR(light.intensity, startOn ? 0 : 4, 0.05f) << "startOn " << startOn;
        world().destroy(o);
        frames();
    }
}

TEST_F(SceneryTest, SpeakerRhythmPlaysItsBeatsInOrderAndStartsAgain) {
    auto& stack = make("Speakers");
    auto& big = make("Big", &stack);
    auto& speakers = stack.add_component<SpeakerControl>();
    speakers.bigSpeakers = {&big};
    speakers.bigScale = {2, 2, 2};
    speakers.bigPulseTime = 0.1f;
    speakers.bigRhythm = {0.5f, 1.0f, 0.25f};
    // Constant curves make a beat a plain step up and down, so a beat's start is seen as the stack
    // crossing the height threshold.
    speakers.pulseCurve = Curve::constant(1);
    speakers.bounceCurve = Curve::constant(1);
    std::vector<float> onsets;
    bool up = false;
    for (int i = 0; i < 60 * 3; ++i) {
        frames();
        const bool nowUp = stack.transform().local_position().y > 0.2f;
        if (nowUp && !up) onsets.push_back(engine::Time::time());
        up = nowUp;
    }
    // The last pulse is over by 3 s, so the speaker keeps the scale its curve ended on.
    EXPECT_NEAR(big.transform().local_scale().x, 2, 1e-5f);
    // Each beat ends on its interval: the pulse starts its own length early; after the last beat
    // one frame passes before the first comes round again.
    const std::vector<float> expected = {0.4f, 1.4f, 1.65f, 1.75f + 1 / 60.0f + 0.4f};
    // Four beats fit in 3 s: the fifth would start near 1.767 + 1.5 - 0.1, about 3.17 s. The count
    // is checked first since the loop indexes onsets by the expected beats.
    ASSERT_EQ(onsets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(onsets[i], expected[i], 2.5f / 60) << "beat " << i;
}

TEST_F(SceneryTest, TeleportRingsRiseToTheirHeightsAndTheBeamSwitchesOff) {
    auto& beam = make("Teleport");
    // Inactive while it is put together, so the beam starts with its rings, heights and curves
    // already set.
    beam.set_active(false);
    auto& ring = make("Ring", &beam);
    auto& glow = make("Glow", &beam);
    auto& light = glow.add_component<engine::Light>();
    auto& teleport = beam.add_component<TeleportEffect>();
    teleport.teleportRings = {&ring};
    teleport.ringHeights = {Vec3{0, 2, 0}};
    teleport.teleportGlowObj = &glow;
    teleport.glowLight = &light;
    teleport.teleportTime = 1;
    teleport.ringHeightOverTime = Curve::linear(0, 0, 1, 1);
    teleport.ringScaleCurvebyHeight = Curve::linear(0, 1, 1, 0);
    teleport.glowScaleCurveOverTime = Curve::linear(0, 0, 1, 1);
    beam.set_active(true);
    seconds(0.5f);
    EXPECT_NEAR(ring.transform().local_position().y, 6, 0.2f);  // halfway from 10 down to 2
    EXPECT_NEAR(ring.transform().local_scale().x, 0.4f, 0.02f);  // 1 - 6 / 10
    EXPECT_NEAR(glow.transform().local_position().y, 5.75f, 0.2f);
    EXPECT_NEAR(glow.transform().local_scale().x, 0.5f, 0.02f);
    EXPECT_NEAR(light.intensity, 1.75f, 0.05f);
    seconds(0.55f);
    EXPECT_FALSE(beam.active_self());
    beam.set_active(true);  // each showing plays the beam again from the top
    frames(2);
    // Two frames bring the ring down about 8 * 2 / 60 = 0.27 from 10; a beam that carried on where
    // it ended would leave it near 2.
    EXPECT_GT(ring.transform().local_position().y, 9.5f);
}

TEST_F(SceneryTest, UfoLightWobblesWhileAliensRemainAndFadesOutForGood) {
    make_game();
    LevelControl& level = make_level();
    frames(2);
    // The light is handed no level, so the alien count set below has to belong to the current one.
    ASSERT_EQ(GameControl::CurrentLevel(), &level);
    level.aliensLeft = 1;
    auto& ufo = make("UFO light");
    ufo.transform().set_position({0, 5, 0});
    auto& light = ufo.add_component<engine::Light>();
    light.intensity = 1;
    auto& jiggle = ufo.add_component<UFOLightJiggle>();
    jiggle.intensityRange = {2, 3};
    jiggle.rangeRange = {4, 6};
    jiggle.wobbleRange = 0.5f;
    seconds(1);
    // The light starts at 1 and heads for values from 2 to 3, so the lower bound is the starting
    // intensity, not the range's.
    EXPECT_GE(light.intensity, 1.0f);
    EXPECT_LE(light.intensity, 3.0f);
    EXPECT_LE(engine::distance(ufo.transform().position(), Vec3{0, 5, 0}), 0.5f + 1e-4f);
    level.aliensLeft = 0;
    seconds(0.75f);  // the cycle under way ends, then half a second of fade
    EXPECT_EQ(light.intensity, 0);
    level.aliensLeft = 2;
    seconds(1);
    EXPECT_EQ(light.intensity, 0);
}

TEST_F(SceneryTest, CameraViewWidensWithTheScreensHeightWithinItsLimits) {
    struct Case { int w, h; float fov; };
    // The angle is 45 times height over width, held between 50 and 160: 2340 / 1080 gives 97.5, a
    // square screen's 45 is raised to 50, and 5 * 45 = 225 is cut to 160.
    for (const Case& c : std::vector<Case>{{1080, 2340, 97.5f}, {1080, 1920, 80}, {1080, 1080, 50}, {400, 2000, 160}}) {
        engine::Screen::set_size(c.w, c.h);
        auto& o = make("Camera");
        auto& camera = o.add_component<engine::Camera>();
        o.add_component<CamSetting>();
        frames();
        EXPECT_NEAR(camera.fieldOfView, c.fov, 1e-3f) << c.w << "x" << c.h;
        world().destroy(o);
    }
    // The screen size is static, so the last case's would otherwise carry into later tests.
    engine::Screen::set_size(1080, 2400);
}

TEST_F(SceneryTest, MissingPartsAndZeroTimesAreSaidOnceAndHeldStill) {
    struct Case {
        std::string what;
        std::function<void(SceneryTest&, SceneObject&)> build;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {"alarm without a light", [](SceneryTest&, SceneObject& o) { o.add_component<AlarmLight>(); }, "AlarmLight without a light"},
        {"alarm pulse 0", [](SceneryTest&, SceneObject& o) {
             o.add_component<engine::Light>();
             o.add_component<AlarmLight>().pulseTime = 0;
         }, "AlarmLight pulse time is 0"},
        {"lamp without a renderer", [](SceneryTest&, SceneObject& o) { o.add_component<SmallLightFlash>(); }, "Mesh Renderer not found"},
        {"lamp without materials", [](SceneryTest&, SceneObject& o) {
             o.add_component<engine::MeshRenderer>();
             o.add_component<SmallLightFlash>().timeRange = {0, 0};
         }, "SmallLightFlash light-"},
        {"blink without a target", [](SceneryTest&, SceneObject& o) { o.add_component<ObjectBlink>(); }, "ObjectBlink object to blink not set"},
        {"arrow time 0", [](SceneryTest&, SceneObject& o) { o.add_component<ArrowBounce>().bounceTime = 0; }, "ArrowBounce bounce time is 0"},
        {"ufo cycle 0", [](SceneryTest&, SceneObject& o) { o.add_component<UFORotate>().rotationSpeeds = {0, 4, 1}; }, "UFORotate rotation speed is 0"},
        {"speakers without rhythm", [](SceneryTest&, SceneObject& o) { o.add_component<SpeakerControl>(); }, "without a big rhythm"},
        {"speaker pulse 0", [](SceneryTest&, SceneObject& o) {
             auto& s = o.add_component<SpeakerControl>();
             // Beats 0.05 s apart come round about ten times in the half second, so a warning
             // given per beat would be counted. bigPulseTime keeps its default, which the expected
             // message shows to be 0.
             s.bigRhythm = {0.05f};
             s.smallRhythm = {0.05f};
             s.smallPulseTime = 0.1f;
         }, "SpeakerControl big pulse time is 0"},
        {"speaker unset", [](SceneryTest&, SceneObject& o) {
             auto& s = o.add_component<SpeakerControl>();
             s.bigSpeakers = {nullptr};
             s.bigRhythm = {0.05f};
             s.bigPulseTime = 0.05f;
             s.smallRhythm = {1};
         }, "SpeakerControl speaker not set"},
        {"teleport ring unset", [](SceneryTest&, SceneObject& o) {
             auto& t = o.add_component<TeleportEffect>();
             t.teleportRings = {nullptr};
             t.ringHeights = {Vec3{}};
         }, "TeleportEffect ring not set"},
        {"teleport heights short", [](SceneryTest& f, SceneObject& o) {
             auto& t = o.add_component<TeleportEffect>();
             t.teleportRings = {&f.make("Ring", &o)};
         }, "fewer ring heights than rings"},
        {"teleport start 0", [](SceneryTest& f, SceneObject& o) {
             auto& t = o.add_component<TeleportEffect>();
             t.teleportRings = {&f.make("Ring", &o)};
             t.ringHeights = {Vec3{0, 1, 0}};
             // The ring's scale is looked up by height over start height, so a start of 0 would
             // mean dividing by it.
             t.ringStart = {};
         }, "TeleportEffect ring start height is 0"},
        {"ufo light without a light", [](SceneryTest&, SceneObject& o) { o.add_component<UFOLightJiggle>(); }, "UFOLightJiggle without a light"},
    };
    for (const Case& c : cases) {
        log.clear();
        auto& o = make(c.what);
        c.build(*this, o);
        // Long enough for a warning repeated each frame to be counted about thirty times.
        seconds(0.5f);
        EXPECT_EQ(warnings_with(c.warning), 1) << c.what;
        const Vec3 p = o.transform().local_position();
        const Vec3 s = o.transform().local_scale();
        // One infinite or not-a-number part makes the whole sum non-finite, so six values need a
        // single check.
        EXPECT_TRUE(std::isfinite(p.x + p.y + p.z + s.x + s.y + s.z)) << c.what;
        world().destroy(o);
        frames();
    }
}

TEST_F(SceneryTest, ZeroTeleportTimeSwitchesTheBeamOffAtOnce) {
    auto& beam = make("Teleport");
    auto& ring = make("Ring", &beam);
    auto& t = beam.add_component<TeleportEffect>();
    t.teleportRings = {&ring};
    t.ringHeights = {Vec3{0, 1, 0}};
    t.teleportTime = 0;
    frames();
    EXPECT_FALSE(beam.active_self());
    // With no time to run, the ring is not even moved to its start height.
    EXPECT_EQ(ring.transform().local_position(), Vec3{});
}

}  // namespace
}  // namespace zelk::test
