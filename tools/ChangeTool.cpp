#include "tools/ChangeTool.h"

namespace zelk {

using namespace engine;

void ChangeTool::reflect(Fields<ChangeTool>& f) { f.field("swapTime", &ChangeTool::swapTime); }
ZELK_REGISTER(ChangeTool)

// The tools' swap animation will fill this in.
Routine ChangeTool::SwapTools(bool) { co_await WaitSeconds{swapTime}; }

// The tools will fill this in: it hides the scanner, the gun and the changer.
void ChangeTool::HideAll() {}

}  // namespace zelk
