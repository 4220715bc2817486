#pragma once

namespace zelk {

// Registers every type content may name, in order: the engine's, the game's, the application's.
// The executables (and the tests and benchmarks of the whole game) call it first thing.
void register_types();

}  // namespace zelk
