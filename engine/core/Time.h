#pragma once
// Time of the current world's frame, for game code.
#include <cstdint>

namespace engine::Time {
float delta();            // real frame time (capped) × time scale
float unscaled_delta();   // real frame time (capped)
float time();             // scaled seconds since start
float unscaled_time();
float real_time();        // wall-clock seconds since start, uncapped
float time_since_level_load();
float time_scale();
void set_time_scale(float scale);
uint64_t frame_count();
}  // namespace engine::Time
