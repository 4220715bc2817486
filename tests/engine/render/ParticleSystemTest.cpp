/*
 * Runs particle systems frame by frame in a World and checks emission, lifetimes, motion,
 * stopping, the cap and material instances. A test usually takes a quiet system from system(),
 * sets the few values it is about, starts it with play() or emit(), advances it with frames() and
 * reads the particles back. The fixture fixes the frame time and the random seed, so the expected
 * counts can name the exact frame on which a particle appears or dies.
 */
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "tests/engine/math/MathTestPrint.h"

namespace engine::test {
namespace {

// A power of two, so sums of frame times are exact in floating point: 8 frames make exactly 0.5 s,
// and no lifetime ends a frame early or late through rounding.
constexpr double kFrame = 1.0 / 16;

class Particles : public ::testing::Test {
protected:
    Particles() {
        world.set_fixed_frame_time(kFrame);
        Random::seed(7);
    }
    // A system that does not play by itself, with one knob per test.
    ParticleSystem& system(const char* name = "fx") {
        // Outside a batch a new system is already playing when add_component returns, as
        // PlayOnAwakeStartsAtOnce shows. The batch stays open until this method returns, by which
        // time playOnAwake is off.
        auto batch = world.batch();
        auto& ps = world.create(name).add_component<ParticleSystem>();
        ps.playOnAwake = false;
        ps.rateOverTime = 0;
        return ps;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step();
    }

    World world;
};

TEST_F(Particles, PlayOnAwakeStartsAtOnce) {
    auto& ps = world.create("fx").add_component<ParticleSystem>();
    EXPECT_TRUE(ps.is_playing());
    world.step();
    EXPECT_EQ(ps.particle_count(), 0u) << "10 a second: none owed after 1/16 s";
    // 10 a second owes 0.625 of a particle after one frame and 1.25 after two, so the first whole
    // one comes out here.
    frames(1);
    EXPECT_EQ(ps.particle_count(), 1u);
}

TEST_F(Particles, RateAndBurstsEmitAndLifetimeEnds) {
    ParticleSystem& ps = system();
    ps.rateOverTime = 8;  // one every other frame
    ps.burstCount = 3;
    ps.startLifetime = 0.5f;
    ps.play();
    frames(1);
    EXPECT_EQ(ps.particle_count(), 3u) << "the burst at the start of the cycle";
    frames(1);
    EXPECT_EQ(ps.particle_count(), 4u);
    // Eight frames in all: the burst's 3 plus 8 * 0.5 = 4 from the rate.
    frames(6);
    EXPECT_EQ(ps.particle_count(), 7u) << "half a second: the burst is about to die";
    // The burst came out in frame 1 and reaches 0.5 s in frame 9. The rate has made 4.5, so 4
    // whole ones, and the first of those lives until frame 10.
    frames(1);
    EXPECT_EQ(ps.particle_count(), 4u) << "the burst has died, the rate goes on";
}

TEST_F(Particles, ParticlesFlyAtStartSpeedWithinTheCone) {
    ParticleSystem& ps = system();
    ps.startSpeed = 2;
    ps.startSize = 0.5f;
    ps.startColor = Color::yellow();
    // With no opening angle the direction is exactly forward, which allows the exact position
    // below.
    ps.shapeAngle = 0;
    // emit() puts particles out at once, without a play().
    ps.emit(1);
    ASSERT_EQ(ps.particle_count(), 1u);
    ps.transform().set_rotation(Quat::euler(0, 90, 0));  // local space: turning the object turns the particles
    // 4 / 16 s at speed 2 covers 0.5 along the object's own z, and the turn does not show in the
    // stored position.
    frames(4);
    const Particle& p = ps.get_particles()[0];
    EXPECT_EQ(p.position, (Vec3{0, 0, 0.5f})) << "in the object's frame";
    EXPECT_EQ(p.size, (Vec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(p.color, Color::yellow());
    // startLifetime was left at its default of 5 s.
    EXPECT_FLOAT_EQ(p.remainingLifetime, 5 - 0.25f);

    ps.shapeAngle = 30;
    ps.clear();
    // No frame runs after this, so the velocities are read as launched. The limits below leave a
    // little room for rounding.
    ps.emit(50);
    for (const Particle& q : ps.get_particles()) {
        EXPECT_NEAR(length(q.velocity), 2, 1e-4f);
        EXPECT_LE(angle(q.velocity, Vec3::forward()), 30.01f);
    }
}

TEST_F(Particles, WorldSpaceParticlesStayBehindTheObject) {
    ParticleSystem& ps = system();
    ps.simulationSpace = SimulationSpace::World;
    // Without speed, only the object's later move could shift the particle.
    ps.startSpeed = 0;
    ps.transform().set_position({3, 0, 0});
    ps.emit(1);
    ps.transform().set_position({10, 0, 0});
    frames(1);
    EXPECT_EQ(ps.get_particles()[0].position, (Vec3{3, 0, 0}));
}

TEST_F(Particles, StopEndsEmissionAndLetsParticlesLiveOn) {
    ParticleSystem& ps = system();
    ps.burstCount = 2;
    ps.startLifetime = 0.25f;
    ps.play();
    frames(1);
    ps.stop();
    EXPECT_FALSE(ps.is_playing());
    EXPECT_FALSE(ps.is_emitting());
    EXPECT_EQ(ps.particle_count(), 2u);
    // A lifetime of 0.25 s is 4 frames, so the burst from frame 1 dies in frame 5, after the stop.
    frames(4);
    EXPECT_EQ(ps.particle_count(), 0u);

    ps.play();
    frames(1);
    ps.stop(ParticleStop::EmittingAndClear);
    EXPECT_EQ(ps.particle_count(), 0u);
}

TEST_F(Particles, ACycleThatDoesNotLoopEndsOnceItsParticlesDie) {
    ParticleSystem& ps = system();
    ps.loop = false;
    // The cycle lasts 4 frames and the particle 8, so emission ends well before the system does.
    ps.duration = 0.25f;
    ps.burstCount = 1;
    ps.startLifetime = 0.5f;
    ps.play();
    frames(4);
    EXPECT_FALSE(ps.is_emitting());
    EXPECT_TRUE(ps.is_playing()) << "its particle is still alive";
    // The particle from frame 1 dies in frame 9, and the system stops playing with it.
    frames(5);
    EXPECT_EQ(ps.particle_count(), 0u);
    EXPECT_FALSE(ps.is_playing());

    ps.loop = true;
    ps.play();
    // Bursts come in frames 1, 5 and 9. The first has died by frame 9, which leaves the other two
    // after frame 12.
    frames(4 * 3);
    EXPECT_EQ(ps.particle_count(), 2u) << "a burst per cycle, each living two cycles";
}

TEST_F(Particles, GameCodeLaysParticlesOutItself) {
    ParticleSystem& ps = system();
    ps.maxParticles = 3;
    std::vector<Particle> beam(5);
    for (size_t i = 0; i < beam.size(); ++i) {
        beam[i].position = {0, 0, 2.0f * static_cast<float>(i)};
        beam[i].size = {0.001f, 0.001f, 2};
    }
    // The first three are kept, at z = 0, 2 and 4, and the last two are dropped.
    ps.set_particles(beam);
    ASSERT_EQ(ps.particle_count(), 3u) << "no more than maxParticles";
    EXPECT_EQ(ps.get_particles()[2].position, (Vec3{0, 0, 4}));
    EXPECT_EQ(ps.get_particles()[2].size, (Vec3{0.001f, 0.001f, 2}));
    ps.play();
    ps.stop();
    // None of these particles was given a lifetime, and a simulated frame still does not end them.
    frames(1);
    EXPECT_EQ(ps.particle_count(), 3u) << "stopping leaves them be";
    ps.set_particles({});
    EXPECT_EQ(ps.particle_count(), 0u);
}

TEST_F(Particles, MaxParticlesCapsEmission) {
    ParticleSystem& ps = system();
    ps.maxParticles = 4;
    ps.burstCount = 10;
    ps.play();
    frames(1);
    EXPECT_EQ(ps.particle_count(), 4u);
    // Taken as an unsigned count, -1 would become a huge cap.
    ps.maxParticles = -1;
    ps.clear();
    ps.emit(3);
    EXPECT_EQ(ps.particle_count(), 0u) << "a negative cap holds none";
}

TEST_F(Particles, InstanceOfTheMaterialIsTheSystemsOwn) {
    ParticleSystem& ps = system();
    EXPECT_EQ(ps.material_instance(), nullptr);
    auto shared = std::make_shared<Material>();
    ps.material = AssetRef<Material>(shared);
    // The first call after a material is set makes the copy, so the new property stays off the
    // shared one.
    ps.material_instance()->set_float("_Scale", 2);
    EXPECT_FALSE(shared->has_property("_Scale"));
    EXPECT_EQ(ps.drawn_material(), ps.material_instance());
}

}  // namespace
}  // namespace engine::test
