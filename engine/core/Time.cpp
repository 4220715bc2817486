/*
 * Forwards each call to the current world's clock, so a world must be current first and the
 * answers change when another one takes over. The world sums time in double; the float results get
 * coarser as totals grow.
 */
#include "engine/core/Time.h"

#include <cassert>

#include "engine/core/World.h"

namespace engine::Time {
namespace {
World& w() {
    World* world = World::current();
    assert(world && "no world");
    return *world;
}
}  // namespace

float delta() { return w().delta_time(); }
float unscaled_delta() { return w().unscaled_delta_time(); }
float time() { return static_cast<float>(w().time()); }
float unscaled_time() { return static_cast<float>(w().unscaled_time()); }
float real_time() { return static_cast<float>(w().real_time()); }
float time_since_level_load() { return static_cast<float>(w().time_since_level_load()); }
float time_scale() { return w().time_scale(); }
void set_time_scale(float scale) { w().set_time_scale(scale); }
uint64_t frame_count() { return w().frame_count(); }
}  // namespace engine::Time
