#pragma once
// The laser beam of the ray gun: a line renderer, a particle beam or both, with hit and
// muzzle-flash effects. A fire request starts a run that keeps the beam up for lazerTime seconds
// after the latest request.
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

namespace zelk {

class LazerScript : public engine::Behaviour {
public:
    ZELK_COMPONENT(LazerScript)

    engine::Ref<engine::SceneObject> hitEffect;
    float hitOffset = 0;    // past the end point, along the beam
    engine::Ref<engine::SceneObject> flashEffect;
    float flashOffset = 0;  // behind the start point
    float lazerScale = 1;   // beam thickness and particle spacing unit
    float lazerTime = 1;    // seconds the beam stays after the last fire request
    float mainTextureLength = 1;   // "_MainTex" repeats per world unit of beam
    float noiseTextureLength = 1;  // "_Noise" repeats per world unit of beam
    engine::Color lazerColor = engine::Color::white();

    static constexpr const char* kScale = "_Scale";
    static constexpr const char* kStartPoint = "_StartPoint";
    static constexpr const char* kEndPoint = "_EndPoint";
    static constexpr const char* kDistance = "_Distance";
    static constexpr const char* kMainTex = "_MainTex";
    static constexpr const char* kNoise = "_Noise";

    bool firing() const { return firing_; }

    // Starts a firing run, or hands the new ends to the running one, which restarts next frame.
    void FireLazer(engine::Vec3 startPos, engine::Vec3 endPos);
    // New ends drawn at once; the run's timing is untouched.
    void PlayerMovedWhileFiring(engine::Vec3 startPos, engine::Vec3 endPos);
    void UpdateLazer();
    engine::Routine FireLazerCR();
    void AddParticles();

    engine::Vec3 start_pos() const { return lazerStartPos; }
    engine::Vec3 end_pos() const { return lazerEndPos; }
    int particle_count() const { return particleCount; }
    engine::Vec4 texture_lengths() const { return length; }
    const std::vector<engine::Ref<engine::ParticleSystem>>& hit_systems() const { return hitPS; }
    const std::vector<engine::Ref<engine::ParticleSystem>>& flash_systems() const { return flashPS; }

    // The particle count for a beam of length `d`: enough particles two scale units apart to
    // cover it.
    static int ParticleCountFor(float d, float scale);

protected:
    void start() override;

private:
    // Finds the renderers and effects once; also on a fire request that comes before the first
    // frame, so a laser spawned and fired in one frame still draws.
    void Resolve();
    void SetEffects(bool play);

    std::vector<engine::Ref<engine::ParticleSystem>> hitPS;
    std::vector<engine::Ref<engine::ParticleSystem>> flashPS;
    engine::Vec3 lazerStartPos;
    engine::Vec3 lazerEndPos;
    bool firing_ = false;
    bool updated = false;
    engine::Ref<engine::LineRenderer> lazerLine;
    engine::Vec4 length{1, 1, 1, 1};  // x, y: "_MainTex" scale; z, w: "_Noise" scale
    engine::Ref<engine::ParticleSystem> lazerPS;
    // Not kept across frames: the system remakes its instance when its shared material changes,
    // so this is fetched again before each use.
    engine::Material* lazerMat = nullptr;
    int particleCount = 0;
    std::vector<engine::Particle> particles;
    std::vector<engine::Vec3> particlesPositions;
    bool resolved = false;
};

}  // namespace zelk
