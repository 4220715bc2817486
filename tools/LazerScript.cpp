/*
 * Draws a beam between two stored world points and times how long it stays. FireLazer stores the
 * ends and sets updated; a running FireLazerCR sees that flag on its next pass and hands over to a
 * new run, while an idle laser starts one. UpdateLazer turns the ends into line points, particles
 * and effect placement, and is also called alone when only the aim moves. firing_ stays true
 * across a handover and is cleared only by the run that reaches its end.
 */
#include "tools/LazerScript.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "engine/math/Scalar.h"

namespace zelk {

using namespace engine;

namespace {

// Looked up once by name, so the updates pass an integer instead of a string.
const int kScaleId = Material::property_id(LazerScript::kScale);
const int kStartPointId = Material::property_id(LazerScript::kStartPoint);
const int kEndPointId = Material::property_id(LazerScript::kEndPoint);
const int kDistanceId = Material::property_id(LazerScript::kDistance);
const int kMainTexId = Material::property_id(LazerScript::kMainTex);
const int kNoiseId = Material::property_id(LazerScript::kNoise);

// Beyond any beam a screen can show; keeps the count's arithmetic in range.
constexpr float kMaxParticleQuotient = 1e6f;

void collect(const Ref<SceneObject>& effect, std::vector<Ref<ParticleSystem>>& out) {
    out.clear();
    if (!effect) return;
    for (ParticleSystem* ps : effect->get_components_in_children<ParticleSystem>(true)) out.emplace_back(ps);
}

}  // namespace

void LazerScript::reflect(Fields<LazerScript>& f) {
    f.field("hitEffect", &LazerScript::hitEffect)
        .field("hitOffset", &LazerScript::hitOffset)
        .state("hitPS", &LazerScript::hitPS)
        .field("flashEffect", &LazerScript::flashEffect)
        .field("flashOffset", &LazerScript::flashOffset)
        .state("flashPS", &LazerScript::flashPS)
        .field("lazerScale", &LazerScript::lazerScale)
        .state("lazerStartPos", &LazerScript::lazerStartPos)
        .state("lazerEndPos", &LazerScript::lazerEndPos)
        .field("lazerTime", &LazerScript::lazerTime)
        .state("firing", &LazerScript::firing_)
        .state("updated", &LazerScript::updated)
        .field("mainTextureLength", &LazerScript::mainTextureLength)
        .field("noiseTextureLength", &LazerScript::noiseTextureLength)
        .state("lazerLine", &LazerScript::lazerLine)
        .state("length", &LazerScript::length)
        .field("lazerColor", &LazerScript::lazerColor)
        .state("lazerPS", &LazerScript::lazerPS)
        .state("particleCount", &LazerScript::particleCount)
        .state("particles", &LazerScript::particles)
        .state("particlesPositions", &LazerScript::particlesPositions);
}
ZELK_REGISTER(LazerScript)

int LazerScript::ParticleCountFor(float d, float scale) {
    // Rounds the quotient up: with scale 1, a length of 4 gives 2 particles and 4.2 gives 3. The
    // negated tests also turn NaN into 0.
    if (!(scale > 0) || !(d > 0)) return 0;
    const float q = std::min(d / (2 * scale), kMaxParticleQuotient);
    const float r = engine::round(q);
    return static_cast<int>(r) + (q > r ? 1 : 0);
}

void LazerScript::start() { Resolve(); }

void LazerScript::Resolve() {
    if (resolved) return;
    // start, a fire request and UpdateLazer all come here, so the flag keeps later calls from
    // stopping a beam already on show.
    resolved = true;
    lazerLine = object().get_component<LineRenderer>();
    lazerPS = object().get_component<ParticleSystem>();
    if (lazerPS) {
        lazerMat = lazerPS->material_instance();
        if (lazerMat) lazerMat->set_float(kScaleId, lazerScale);
        lazerPS->stop(ParticleStop::EmittingAndClear);  // idle: no beam until the first run
        // A negative maximum would become a huge size_t, hence the clamp to 0.
        particles.reserve(static_cast<size_t>(std::max(lazerPS->maxParticles, 0)));
    }
    if (lazerLine) {
        lazerLine->set_enabled(false);
        lazerLine->widthMultiplier = lazerScale;
    }
    collect(hitEffect, hitPS);
    collect(flashEffect, flashPS);
    SetEffects(false);
}

void LazerScript::SetEffects(bool play) {
    for (auto* list : {&hitPS, &flashPS})
        for (const Ref<ParticleSystem>& ps : *list) {
            if (!ps) continue;
            ps->stop();  // a repeat shot restarts a playing effect
            if (play) ps->play();
        }
}

void LazerScript::FireLazer(Vec3 startPos, Vec3 endPos) {
    Resolve();
    updated = true;
    lazerStartPos = startPos;
    lazerEndPos = endPos;
    // A second routine would have two runs showing and hiding the same beam; the running one picks
    // up the flag instead.
    if (!firing_) start_routine(FireLazerCR());
}

void LazerScript::PlayerMovedWhileFiring(Vec3 startPos, Vec3 endPos) {
    lazerStartPos = startPos;
    lazerEndPos = endPos;
    UpdateLazer();
}

Routine LazerScript::FireLazerCR() {
    firing_ = true;
    // Cleared before the loop; otherwise the request that started this run would restart it
    // endlessly.
    updated = false;
    if (lazerLine)
        if (Material* m = lazerLine->material_instance()) {
            m->set_texture_scale(kMainTexId, Vec2{length.x, length.y});
            m->set_texture_scale(kNoiseId, Vec2{length.z, length.w});
        }
    // The ends are placed before the line is enabled, so it does not show at its previous
    // position.
    UpdateLazer();
    SetEffects(true);
    if (lazerLine) lazerLine->set_enabled(true);
    float t = 0;
    for (;;) {
        // Tested before the time, so a request on the last frame still extends the beam. With
        // lazerTime 1 and a request at 0.6, timing restarts from 0 and the beam lasts about 1.6
        // seconds.
        if (updated) {
            start_routine(FireLazerCR());
            co_return;
        }
        if (!(t < lazerTime)) break;
        t += Time::delta();
        co_await NextFrame{};
    }
    if (lazerLine) lazerLine->set_enabled(false);
    SetEffects(false);
    if (lazerPS) {
        lazerPS->play();
        // Cleared as well: the laid-out beam would otherwise stay up after the run.
        lazerPS->stop(ParticleStop::EmittingAndClear);
    }
    firing_ = false;
}

void LazerScript::UpdateLazer() {
    Resolve();
    const Vec3 start = lazerStartPos, end = lazerEndPos;
    const float d = distance(start, end);
    // Equal ends give a zero direction instead of a division by zero; both effects then sit on the
    // ends without an offset.
    const Vec3 u = d > 0 ? (end - start) / d : Vec3{};
    if (lazerLine) {
        lazerLine->set_position(0, start);
        lazerLine->set_position(1, end);
        length.x = d * mainTextureLength;
        length.z = d * noiseTextureLength;
    }
    if (lazerPS) {
        Transform& t = transform();
        // Turns local z along the beam, the axis AddParticles lays the particles on. The roll that
        // follows is about that same axis, so it does not change the aim.
        t.set_pose(start, Quat::look_rotation(end - start));
        t.rotate(Vec3::forward(), 90, Space::Self);
        lazerMat = lazerPS->material_instance();
        if (lazerMat) lazerMat->set_vector(kStartPointId, Vec4{start.x, start.y, start.z, 0});
        particleCount = ParticleCountFor(d, lazerScale);
        // AddParticles takes its count from this vector's size, so the resize comes first.
        particlesPositions.resize(static_cast<size_t>(particleCount));
        AddParticles();
        if (lazerMat) {
            lazerMat->set_float(kDistanceId, d);
            lazerMat->set_vector(kEndPointId, Vec4{end.x, end.y, end.z, 0});
        }
    }
    if (hitEffect) {
        Transform& t = hitEffect->transform();
        t.set_position(end + u * hitOffset);
        t.look_at(end + u);
    }
    if (flashEffect) {
        Transform& t = flashEffect->transform();
        t.set_position(start - u * flashOffset);
        t.look_at(end);
    }
}

void LazerScript::AddParticles() {
    if (!lazerPS) return;
    // The system keeps at most maxParticles; laying out more would only be thrown away.
    const size_t n = std::min(particlesPositions.size(), static_cast<size_t>(std::max(lazerPS->maxParticles, 0)));
    particles.resize(n);
    // Lives through the longest run a single request gives; the run's end clears it.
    const float life = std::max(lazerTime, 0.0f) + 1;
    for (size_t i = 0; i < n; ++i) {
        const Vec3 at{0, 0, 2 * static_cast<float>(i) * lazerScale};
        particlesPositions[i] = at;
        Particle& p = particles[i];
        p.position = at;
        p.velocity = Vec3{};
        // The length equals the spacing, so neighbours meet without gaps: with lazerScale 0.5 the
        // particles lie at 0, 1, 2 and so on, each 1 long.
        p.size = Vec3{0.001f, 0.001f, 2 * lazerScale};
        p.color = lazerColor;
        p.remainingLifetime = p.startLifetime = life;
    }
    lazerPS->set_particles(particles);
}

}  // namespace zelk
