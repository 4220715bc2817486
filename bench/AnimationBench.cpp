// Posing cost of the engine's animators. Method: 600 bodies of 16 bones (a hips, spine and limb
// tree like the characters'), each with an animator playing one looping 1 s clip that turns every
// bone about all three axes through smooth keys and moves the hips, each body at its own place
// in the clip; one frame per iteration, after the first frame has bound the bones. Only the
// animators run, so the figure is the posing itself, per bone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"

namespace {

using namespace engine;

constexpr int kBodies = 600;

// Smooth keys every 0.25 s, flat at the ends like the clip loader's "smooth".
Curve wave(float amplitude, float phase) {
    std::vector<Keyframe> keys;
    for (int i = 0; i <= 4; ++i) {
        const float t = 0.25f * static_cast<float>(i);
        const float v = i == 4 ? 0 : amplitude * ((i + static_cast<int>(phase)) % 2 == 0 ? 1.0f : -1.0f);
        keys.push_back({t, v, 0, 0});
    }
    return Curve(std::move(keys));
}

void AnimatorsPose600Bodies(benchmark::State& state) {
    Log::set_console_enabled(false);
    // parent index of each bone: Hips, Spine, Chest, Head, arms, legs.
    const int parents[16] = {-1, 0, 1, 2, 2, 4, 5, 2, 7, 8, 0, 10, 11, 0, 13, 14};
    auto clip = std::make_shared<AnimationClip>();
    clip->length = 1;
    clip->loop = true;
    for (int b = 0; b < 16; ++b) {
        BoneTrack t{"Bone" + std::to_string(b), {}, {}, {}};
        const auto amp = static_cast<float>(10 + 3 * b);
        t.rotation = Vec3Curve{{wave(amp, 0), wave(amp * 0.5f, 1), wave(amp * 0.3f, 0)}};
        if (b == 0) t.position = Vec3Curve{{Curve::constant(0), wave(0.05f, 1), Curve::constant(0)}};
        clip->tracks.push_back(std::move(t));
    }
    auto controller = std::make_shared<AnimatorController>();
    controller->parameters.push_back({"Offset", Animator::string_to_hash("Offset"), ParameterKind::Float, 0, 0, false});
    AnimatorState play;
    play.name = "Play";
    play.clip = AssetRef<AnimationClip>(clip);
    play.offsetParameter = 0;
    controller->states.push_back(play);

    World world;
    world.set_fixed_frame_time(1.0 / 60);
    for (int i = 0; i < kBodies; ++i) {
        SceneObject& body = world.create("Body");
        std::vector<SceneObject*> bones;
        for (int b = 0; b < 16; ++b)
            bones.push_back(&world.create("Bone" + std::to_string(b), parents[b] < 0 ? &body : bones[static_cast<size_t>(parents[b])]));
        Animator& a = body.add_component<Animator>();
        a.controller = AssetRef<AnimatorController>(controller);
        a.set_float("Offset", static_cast<float>(i) / kBodies);
    }
    world.step();
    for (auto _ : state) world.step();
    state.counters["per_bone"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBodies * 16,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(AnimatorsPose600Bodies)->Unit(benchmark::kMicrosecond);

}  // namespace
