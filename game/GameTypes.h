#pragma once

namespace zelk {

// Makes the game's component types known by name (after engine::register_engine_types()). Each
// executable that loads game content calls it at start; calling it again does nothing.
void register_game_types();

}  // namespace zelk
