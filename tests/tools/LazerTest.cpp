// The laser beam on its own: its firing run and restart, the particle beam's layout and material,
// and the stress harness that fires many at once.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "tests/tools/GunFixture.h"
#include "tools/LazerScript.h"
#include "tools/ZapTester.h"

namespace zelk::test {
namespace {

using namespace engine;

// One laser from the template, with its line and particle beam at hand. The expected values rest
// on the template's numbers: scale 1, firing time 1 s, hit offset 0.5 and flash offset 0.25.
class Laser : public GunFixture {
protected:
    void SetUp() override {
        SceneObject* o = instantiate(*templ("laser"));
        ASSERT_NE(o, nullptr);
        lazer = o->get_component<LazerScript>();
        line = o->get_component<LineRenderer>();
        beam = o->get_component<ParticleSystem>();
        // Lets the laser have its first frame before the test fires it. Firing ahead of that frame
        // is a case with its own test.
        frames(1);
    }
    bool effects_playing() const {
        for (const auto* list : {&lazer->hit_systems(), &lazer->flash_systems()})
            for (const auto& ps : *list)
                if (!ps->is_playing()) return false;
        // Empty lists would pass the loop above unchecked, so both must hold at least one system.
        return !lazer->hit_systems().empty() && !lazer->flash_systems().empty();
    }
    bool effects_stopped() const {
        for (const auto* list : {&lazer->hit_systems(), &lazer->flash_systems()})
            for (const auto& ps : *list)
                if (ps->is_playing()) return false;
        return true;
    }
    // Idle takes all four signs at once: no run, no line, no effect playing and no particle left
    // over.
    bool idle() const {
        return !lazer->firing() && !line->enabled() && effects_stopped() && beam->particle_count() == 0;
    }
    Vec3 hit_position() const { return lazer->hitEffect->transform().position(); }

    LazerScript* lazer = nullptr;
    LineRenderer* line = nullptr;
    ParticleSystem* beam = nullptr;
};

TEST(LazerParticles, CoverTheBeamTwoScaleUnitsApart) {
    struct Case {
        float length, scale;
        int count;
    } cases[] = {
        {5, 1, 3},     // 2.5 rounds to the even 2, and 2.5 > 2 adds one
        {4, 1, 2},     // exactly 2
        {2.5f, 0.5f, 3},
        {1, 1, 1},     // 0.5 rounds to 0, one more covers it
        {3, 1, 2},     // 1.5 rounds up to 2: no extra
        {0, 1, 0},
        {5, 0, 0},     // no spacing unit: no beam rather than a division by zero
        {1e9f, 1e-6f, 1000000},  // capped, not an overflow
    };
    // The expected count is length / (2 * scale), rounded with halves going to the even number,
    // plus one if the rounding went down. For 2.5 and 0.5 the quotient is 2.5, which rounds to 2
    // and gets one more. The last case would be 5e14, far beyond an int, so the cap has to act
    // before the conversion.
    for (const Case& c : cases)
        EXPECT_EQ(LazerScript::ParticleCountFor(c.length, c.scale), c.count) << c.length << " / " << c.scale;
}

TEST_F(Laser, StartsIdleAndLaysOutItsParticleBeamAlongTheShot) {
    EXPECT_TRUE(idle());
    EXPECT_EQ(beam->material_instance()->get_float(LazerScript::kScale), 1.0f);

    const Vec3 from{1, 2, 0}, to{1, 2, 5};
    lazer->FireLazer(from, to);
    // Five units at scale 1 take three particles, which stand at 0, 2 and 4 along the beam's own z
    // axis.
    ASSERT_EQ(lazer->particle_count(), 3);
    const auto particles = beam->get_particles();
    ASSERT_EQ(particles.size(), 3u);
    for (size_t i = 0; i < particles.size(); ++i) {
        EXPECT_EQ(particles[i].position, (Vec3{0, 0, 2.0f * static_cast<float>(i)}));
        EXPECT_EQ(particles[i].size, (Vec3{0.001f, 0.001f, 2}));
        EXPECT_EQ(particles[i].color, Color::red());
        // The shot runs along +z and the laser's extra turn is about that same axis, so a point on
        // it is simply moved by the start position.
        EXPECT_EQ(lazer->transform().transform_point(particles[i].position), from + particles[i].position);
    }
    const Transform& t = lazer->transform();
    EXPECT_EQ(t.forward(), Vec3::forward());
    EXPECT_EQ(t.up(), (Vec3{-1, 0, 0})) << "turned a quarter about its own forward axis";
    const Material& m = *beam->material_instance();
    EXPECT_EQ(m.get_vector(LazerScript::kStartPoint), (Vec4{1, 2, 0, 0}));
    EXPECT_EQ(m.get_vector(LazerScript::kEndPoint), (Vec4{1, 2, 5, 0}));
    EXPECT_EQ(m.get_float(LazerScript::kDistance), 5.0f);
}

TEST_F(Laser, AFiringRunShowsTheBeamForLazerTimeAndThenGoesIdle) {
    lazer->FireLazer({0, 1, 0}, {0, 1, 10});
    EXPECT_TRUE(lazer->firing());
    EXPECT_TRUE(line->enabled());
    EXPECT_EQ(line->get_position(0), (Vec3{0, 1, 0}));
    EXPECT_EQ(line->get_position(1), (Vec3{0, 1, 10}));
    EXPECT_EQ(hit_position(), (Vec3{0, 1, 10.5f})) << "hitOffset past the end";
    EXPECT_EQ(lazer->hitEffect->transform().forward(), Vec3::forward());
    EXPECT_EQ(lazer->flashEffect->transform().position(), (Vec3{0, 1, -0.25f})) << "flashOffset behind the start";
    EXPECT_TRUE(effects_playing());
    // Ten units times mainTextureLength 2 gives 20 repeats, and times noiseTextureLength 0.5 gives
    // 5. The values in between stay 1, across the beam.
    EXPECT_EQ(lazer->texture_lengths(), (Vec4{20, 1, 5, 1}));

    // The two waits enclose the template's firing time of 1 s: still on at 0.9 s, off at 1.1 s.
    seconds(0.9f);
    EXPECT_TRUE(lazer->firing());
    EXPECT_GT(beam->particle_count(), 0u) << "the beam particles outlive no run";
    seconds(0.2f);
    EXPECT_TRUE(idle());
}

TEST_F(Laser, ARepeatRequestRestartsTheFullTimeAndTheEffectsAtTheNewTarget) {
    lazer->FireLazer({0, 1, 0}, {0, 1, 10});
    seconds(0.6f);
    const ParticleSystem& hit = *lazer->hit_systems().front();
    EXPECT_GT(hit.time(), 0.5f);

    lazer->FireLazer({0, 1, 0}, {4, 1, 0});
    // The earlier run hands over to the new one during this frame, so the line and the effects are
    // read after it.
    frames(1);
    EXPECT_EQ(line->get_position(1), (Vec3{4, 1, 0}));
    EXPECT_EQ(hit_position(), (Vec3{4.5f, 1, 0}));
    EXPECT_LT(hit.time(), 0.05f) << "the hit effect starts again";
    // The run takes the texture scales the previous beam left: 10 units long.
    const Material& m = *line->material_instance();
    // A beam of 4 units would give 8 and 2 here. The values 20 and 5 belong to the first shot.
    EXPECT_EQ(m.get_texture_scale(LazerScript::kMainTex), (Vec2{20, 1}));
    EXPECT_EQ(m.get_texture_scale(LazerScript::kNoise), (Vec2{5, 1}));

    // Had the second request not restarted the clock, the laser would have gone out 1 s after the
    // first shot and failed here.
    seconds(0.8f);
    EXPECT_TRUE(lazer->firing()) << "1.4 s after the first shot, 0.8 s after the second";
    seconds(0.3f);
    EXPECT_TRUE(idle());
    // A routine still counted here would be a second run working on the same beam.
    EXPECT_EQ(lazer->routine_count(), 0u) << "the first run ended when it handed over";
}

TEST_F(Laser, MovingTheEndsRedrawsAtOnceWithoutExtendingTheRun) {
    lazer->FireLazer({0, 1, 0}, {0, 1, 10});
    seconds(0.5f);
    // Unlike a new shot, this takes effect within the call, so the results are read without a
    // frame. The new beam is 3 units long: 1.5 rounds up to 2 particles, and the hit effect stands
    // at 3.5.
    lazer->PlayerMovedWhileFiring({0, 1, 1}, {3, 1, 1});
    EXPECT_EQ(line->get_position(0), (Vec3{0, 1, 1}));
    EXPECT_EQ(line->get_position(1), (Vec3{3, 1, 1}));
    EXPECT_EQ(lazer->particle_count(), 2);
    EXPECT_EQ(hit_position(), (Vec3{3.5f, 1, 1}));
    // That makes 1.1 s since the shot but 0.6 s since the move, so a restarted run would still be
    // firing.
    seconds(0.6f);
    EXPECT_TRUE(idle());
}

TEST_F(Laser, ALaserFiredInTheFrameItIsSpawnedStillShowsItsBeam) {
    LazerScript& fresh = *instantiate(*templ("laser"))->get_component<LazerScript>();
    // The request arrives before the laser has had a frame. Whatever it sets up on that first
    // frame must not put the line or the particles back to idle.
    fresh.FireLazer({0, 0, 0}, {0, 0, 4});
    frames(1);  // its first frame comes after the request
    EXPECT_TRUE(fresh.firing());
    EXPECT_TRUE(fresh.object().get_component<LineRenderer>()->enabled());
    EXPECT_EQ(fresh.object().get_component<ParticleSystem>()->particle_count(), 2u);
}

TEST_F(GunFixture, ZapTesterFiresEveryLaserAtOnceByButton) {
    SceneObject& o = world().create("Tester");
    ZapTester& tester = o.add_component<ZapTester>();
    // Template and amount are set before the first frame, in which the tester makes its lasers.
    tester.lazerTemplate = templ("laser");
    tester.testAmount = 3;
    frames(1);
    ASSERT_EQ(tester.lazer_scripts().size(), 3u);

    tap();
    for (const auto& l : tester.lazer_scripts()) {
        EXPECT_TRUE(l->firing());
        EXPECT_EQ(l->start_pos(), ZapTester::kStart);
        EXPECT_EQ(l->end_pos(), ZapTester::kPrimaryEnd);
    }
    // Press and release both come before the next frame, so the tester has to notice a press that
    // is already over.
    input->secondary_press();
    input->secondary_release();
    frames(1);
    for (const auto& l : tester.lazer_scripts()) EXPECT_EQ(l->end_pos(), ZapTester::kSecondaryEnd);
}

TEST_F(GunFixture, ZapTesterWithoutATemplateWarnsAndFiresNothing) {
    ZapTester& tester = world().create("Tester").add_component<ZapTester>();
    frames(1);
    // With no lasers made, the button press must pass without harm.
    tap();
    EXPECT_TRUE(tester.lazer_scripts().empty());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "no lazerTemplate"));
}

}  // namespace
}  // namespace zelk::test
