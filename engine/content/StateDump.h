#pragma once
// The state dump: one JSON document of every loaded scene, the stored preferences, the frame count,
// the game time (capped per frame) and the measured wall-clock seconds since start. Tools and tests
// outside the code read it, so its shape is fixed:
//   {"frame": N, "time": T, "wallSeconds": S, "scenes": [{"name", "buildIndex", "objects": [OBJECT]}],
//    "prefs": {key: value}}
// wallSeconds is the one value that differs between two runs of the same input: comparisons of dumps
// leave it out.
//   OBJECT = {"name", "path", "active", "activeInHierarchy", "layer", "position", "rotation", "scale",
//             "localPosition", "components": [{"type", "enabled", "fields": {...}}], "children": [OBJECT]}
// position and rotation (Euler degrees) are world values, scale is local. References are written as
// the target's path (a component's as path + ":" + type), absent ones as null.
#include <filesystem>
#include <string>

namespace engine {

class Prefs;
class World;

std::string state_dump(World& world, const Prefs* prefs, bool pretty = true);
// Written through the safe writer; false with `error` set on failure.
bool write_state_dump(World& world, const Prefs* prefs, const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace engine
