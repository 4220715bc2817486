/*
 * Runs particles through one list that simulate() ages, moves and prunes before adding new ones.
 * play() and stop() only set flags and counters, which the next simulate() acts on, while emit()
 * appends at once. Every path that adds particles respects capacity().
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "engine/render/Drawables.h"

namespace engine {

void Particle::reflect(Fields<Particle>& f) {
    f.field("position", &Particle::position);
    f.field("velocity", &Particle::velocity);
    f.field("size", &Particle::size);
    f.field("color", &Particle::color);
    f.field("remainingLifetime", &Particle::remainingLifetime);
    f.field("startLifetime", &Particle::startLifetime);
}

void ParticleSystem::reflect(Fields<ParticleSystem>& f) {
    f.field("duration", &ParticleSystem::duration);
    f.field("loop", &ParticleSystem::loop);
    f.field("playOnAwake", &ParticleSystem::playOnAwake);
    f.field("startLifetime", &ParticleSystem::startLifetime);
    f.field("startSpeed", &ParticleSystem::startSpeed);
    f.field("startSize", &ParticleSystem::startSize);
    f.field("startColor", &ParticleSystem::startColor);
    f.field("rateOverTime", &ParticleSystem::rateOverTime);
    f.field("burstCount", &ParticleSystem::burstCount);
    f.field("maxParticles", &ParticleSystem::maxParticles);
    f.field("shapeAngle", &ParticleSystem::shapeAngle);
    f.field("gravityModifier", &ParticleSystem::gravityModifier);
    f.field("simulationSpace", &ParticleSystem::simulationSpace);
    f.field("material", &ParticleSystem::material);
    f.state("particles", &ParticleSystem::particles_);
    f.state("playing", &ParticleSystem::playing_);
    f.state("emitting", &ParticleSystem::emitting_);
    f.state("burstDue", &ParticleSystem::burst_due_);
    f.state("cycleTime", &ParticleSystem::cycle_time_);
    f.state("emitDebt", &ParticleSystem::emit_debt_);
}
ZELK_REGISTER(ParticleSystem)

void ParticleSystem::awake() {
    particles_.reserve(capacity());
    if (playOnAwake) play();
}

// Runs even when not playing, so particles left after stop() or added by emit() still move and
// die.
void ParticleSystem::update() { simulate(world().delta_time()); }

void ParticleSystem::play() {
    // Also does nothing while a finished one-shot waits for its last particles; after stop() a new
    // cycle can start at once.
    if (playing_) return;
    playing_ = emitting_ = burst_due_ = true;
    cycle_time_ = emit_debt_ = 0;
}

void ParticleSystem::stop(ParticleStop how) {
    playing_ = emitting_ = burst_due_ = false;
    if (how == ParticleStop::EmittingAndClear) clear();
}

void ParticleSystem::emit(int count) {
    const bool world_space = simulationSpace == SimulationSpace::World;
    // Offsets fill a disc one unit ahead, so its radius is the tangent of the angle: 25 degrees
    // gives about 0.47. The clamp keeps clear of 90, where the tangent blows up.
    const float spread = std::tan(clamp(shapeAngle, 0.0f, 89.0f) * kDeg2Rad);
    for (int i = 0; i < count && particles_.size() < capacity(); ++i) {
        const Vec2 off = Random::inside_unit_circle() * spread;
        const Vec3 direction = normalized(Vec3{off.x, off.y, 1});
        Particle p;
        p.position = world_space ? transform().position() : Vec3{};
        p.velocity = (world_space ? transform().rotation() * direction : direction) * startSpeed;
        p.size = Vec3::one() * startSize;
        p.color = startColor;
        p.remainingLifetime = p.startLifetime = startLifetime;
        particles_.push_back(p);
    }
}

void ParticleSystem::set_particles(std::span<const Particle> particles) {
    particles_.assign(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(
                                                                 std::min(particles.size(), capacity())));
}

void ParticleSystem::simulate(float seconds) {
    const float dt = std::max(seconds, 0.0f);
    Vec3 gravity = Vec3{0, -9.81f, 0} * gravityModifier;
    // Gravity points down in the world, so local particles need it turned into the object's frame.
    if (simulationSpace == SimulationSpace::Local) gravity = transform().inverse_transform_direction(gravity);
    for (Particle& p : particles_) {
        p.remainingLifetime -= dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    // Written as a negation so that a NaN lifetime is removed too.
    std::erase_if(particles_, [](const Particle& p) { return !(p.remainingLifetime > 0); });

    // Emitting after the ageing step leaves new particles their full lifetime this frame.
    if (emitting_) {
        if (burst_due_) emit(burstCount);
        burst_due_ = false;
        // Carries fractions between frames: at 10 per second and 0.016 s, each frame owes 0.16, so
        // the seventh reaches 1.12, emits one and keeps 0.12. Particles refused for lack of room
        // are not owed later.
        emit_debt_ += std::max(rateOverTime, 0.0f) * dt;
        const float whole = std::floor(emit_debt_);
        emit_debt_ -= whole;
        // The cap keeps the conversion within int range after a huge step.
        emit(static_cast<int>(std::min(whole, 1e6f)));
        cycle_time_ += dt;
        // A long step can cross several cycles: from 0, 12 s with a duration of 5 gives two more
        // bursts and leaves 2. A duration of zero or less ends emission instead, as subtracting it
        // would never finish the loop.
        while (emitting_ && cycle_time_ >= duration) {
            if (loop && duration > 0) {
                cycle_time_ -= duration;
                emit(burstCount);
            } else {
                emitting_ = false;
            }
        }
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::on_enable() { Drawables::of(world()).add(*this); }
void ParticleSystem::on_disable() { Drawables::of(world()).remove(*this); }

}  // namespace engine
