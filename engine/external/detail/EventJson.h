#pragma once
// Internal to engine/external: the services build their event arguments as JSON. Only .cpp files
// of this folder include it, so the library stays out of everyone else's build.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/external/EventLog.h"

namespace engine::detail {

using EventArgs = nlohmann::ordered_json;

// The current world's frame number; 0 outside any world.
uint64_t current_frame();

void record_event(EventLog& log, std::string_view service, std::string_view call, const EventArgs& args);

// Invalid UTF-8 in game texts is replaced rather than refused.
std::string dump_json(const EventArgs& value);

}  // namespace engine::detail
