// Ray casts and the per-frame upkeep of the physics world over a level of 10,000 colliders: mixed
// spheres, boxes and capsules on four layers, scattered over 200 m × 200 m and up to 4 m high.
// Casts report the cost per ray; upkeep reports the cost per collider, the frame's whole cost
// being the time column.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using namespace engine;

constexpr int kColliders = 10'000;
constexpr float kHalfSide = 100;
constexpr int kRays = 1024;

void per_item(benchmark::State& state, double items_per_iteration, const char* goal) {
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(state.iterations()) * items_per_iteration,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(goal);
}

Vec3 on_level(float height) {
    return {Random::range(-kHalfSide, kHalfSide), height, Random::range(-kHalfSide, kHalfSide)};
}

struct Level {
    Level() {
        Random::seed(42);
        world.set_fixed_frame_time(1.0 / 60);
        auto batch = world.batch();
        for (int i = 0; i < kColliders; ++i) {
            SceneObject& o = world.create("c");
            o.set_layer(Random::range(0, 4));
            o.transform().set_pose(on_level(Random::range(0.0f, 4.0f)), Quat::euler(0, Random::range(0.0f, 360.0f), 0));
            switch (Random::range(0, 3)) {
                case 0: o.add_component<SphereCollider>().radius = Random::range(0.2f, 1.5f); break;
                case 1:
                    o.add_component<BoxCollider>().size = {Random::range(0.3f, 4.0f), Random::range(0.3f, 3.0f),
                                                           Random::range(0.3f, 4.0f)};
                    break;
                default: o.add_component<CapsuleCollider>().radius = Random::range(0.2f, 0.6f); break;
            }
            objects.push_back(&o);
        }
    }
    World world;
    std::vector<SceneObject*> objects;
};

// Taps through a camera over the level: from 10-30 m up towards points on the ground.
std::vector<Ray> camera_rays() {
    std::vector<Ray> rays;
    for (int i = 0; i < kRays; ++i) {
        const Vec3 from = on_level(Random::range(10.0f, 30.0f));
        rays.push_back({from, normalized(on_level(0) - from)});
    }
    return rays;
}

// Skimming the level 1 m up from one side to the other: the longest walks through the tree.
std::vector<Ray> level_rays() {
    std::vector<Ray> rays;
    for (int i = 0; i < kRays; ++i) {
        const Vec3 from = on_level(1);
        rays.push_back({from, normalized(Vec3{Random::range(-1.0f, 1.0f), 0, Random::range(-1.0f, 1.0f)})});
    }
    return rays;
}

void cast(benchmark::State& state, const std::vector<Ray>& rays, uint32_t mask) {
    Level level;
    Physics::sync(level.world);
    RaycastHit hit;
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        hits += Physics::raycast(level.world, rays[i], 1000, mask, QueryTriggers::Collide, &hit);
        i = (i + 1) % rays.size();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    per_item(state, 1, "goal: <= 5 us per ray cast");
}

void RaycastFromCamera(benchmark::State& state) { cast(state, camera_rays(), Physics::kAllLayers); }
BENCHMARK(RaycastFromCamera);

void RaycastFromCameraTwoLayers(benchmark::State& state) { cast(state, camera_rays(), (1u << 1) | (1u << 2)); }
BENCHMARK(RaycastFromCameraTwoLayers);

void RaycastAcrossTheLevel(benchmark::State& state) { cast(state, level_rays(), Physics::kAllLayers); }
BENCHMARK(RaycastAcrossTheLevel);

// A frame in which nothing moved: every collider is read again and compared.
void SyncStillLevel(benchmark::State& state) {
    Level level;
    Physics::sync(level.world);
    for (auto _ : state) Physics::sync(level.world);
    per_item(state, kColliders, "goal: <= 100 ns per collider (<= 1 ms per frame)");
}
BENCHMARK(SyncStillLevel)->Unit(benchmark::kMicrosecond);

// A frame in which a tenth of the colliders moved: read, then the tree refitted.
void SyncWithMovers(benchmark::State& state) {
    Level level;
    Physics::sync(level.world);
    float t = 0;
    for (auto _ : state) {
        state.PauseTiming();
        t += 0.01f;
        for (size_t i = 0; i < level.objects.size(); i += 10)
            level.objects[i]->transform().translate({0.05f * std::sin(t + static_cast<float>(i)), 0, 0.05f},
                                                    Space::World);
        state.ResumeTiming();
        Physics::sync(level.world);
    }
    per_item(state, kColliders, "goal: <= 100 ns per collider (<= 1 ms per frame)");
}
BENCHMARK(SyncWithMovers)->Unit(benchmark::kMicrosecond);

// What a frame pays when the tree is rebuilt (after many colliders were added or removed).
void Rebuild(benchmark::State& state) {
    Level level;
    auto& physics = level.world.extension<PhysicsWorld>();
    Physics::sync(level.world);
    for (auto _ : state) physics.rebuild();
    per_item(state, kColliders, "goal: <= 500 ns per collider (<= 5 ms per rebuild)");
}
BENCHMARK(Rebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
