#pragma once
// Particles simulated on the CPU each frame: emitted at `rateOverTime` per second plus
// `burstCount` at the start of each cycle of `duration` seconds, each flying off at `startSpeed`
// within a cone of `shapeAngle` degrees around the object's forward, living `startLifetime`
// seconds. Game code may also lay particles out itself (set_particles), as a beam does.
//
// Particles are in the object's frame, or in world space with simulationSpace World (then they
// stay behind when the object moves). At most maxParticles live at once.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"

namespace engine {

struct Particle {
    ZELK_RECORD(Particle)
    Vec3 position;
    Vec3 velocity;
    Vec3 size{1, 1, 1};  // per axis
    Color color = Color::white();
    float remainingLifetime = 5;  // removed once it reaches 0
    float startLifetime = 5;
};

enum class SimulationSpace { Local, World };
ZELK_ENUM(SimulationSpace, Local, World)

enum class ParticleStop { Emitting, EmittingAndClear };

class ParticleSystem : public Behaviour {
public:
    ZELK_COMPONENT(ParticleSystem)

    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white();
    float rateOverTime = 10;
    int burstCount = 0;
    int maxParticles = 1000;
    float shapeAngle = 25;
    float gravityModifier = 0;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    AssetRef<Material> material;

    // Starts a cycle unless already playing.
    void play();
    // Stops emitting; the particles alive go on to the end of their lives unless cleared too.
    void stop(ParticleStop how = ParticleStop::Emitting);
    // From play() until stop(), or until a cycle that does not loop has ended and its last
    // particle has died.
    bool is_playing() const { return playing_; }
    bool is_emitting() const { return emitting_; }
    void clear() { particles_.clear(); }

    // Emits now, playing or not.
    void emit(int count);
    // Replaces every particle; those beyond maxParticles are dropped.
    void set_particles(std::span<const Particle> particles);
    std::span<const Particle> get_particles() const { return particles_; }
    size_t particle_count() const { return particles_.size(); }
    // Seconds into the current cycle.
    float time() const { return cycle_time_; }

    // One frame's simulation: ages and moves the particles, then emits. The frame loop calls it.
    void simulate(float seconds);

    // This system's own instance of `material`, made on first use.
    Material* material_instance() { return instance_.get(material).get(); }
    const Material* drawn_material() const { return instance_.drawn(material); }

protected:
    void awake() override;
    void update() override;
    void on_enable() override;
    void on_disable() override;

private:
    size_t capacity() const { return maxParticles > 0 ? static_cast<size_t>(maxParticles) : 0; }

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool burst_due_ = false;
    float cycle_time_ = 0;
    float emit_debt_ = 0;  // fractional particles owed by the rate
    MaterialInstance instance_;
};

}  // namespace engine
