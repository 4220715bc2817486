#pragma once

namespace engine {

// Makes the engine's component types and asset loaders known by name. Each executable calls it at
// start, before the game's own list; calling it again does nothing.
void register_engine_types();

}  // namespace engine
