#pragma once
// Runs the game from parsed options: the engine, the first scene, scripted input, and what is
// written at exit. Returns the process's exit status.
#include "app/Options.h"

namespace zelk {

int run(const Options& options);

}  // namespace zelk
