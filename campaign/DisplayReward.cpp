#include "campaign/DisplayReward.h"

#include "campaign/SkinManager.h"
#include "game/GameControl.h"

namespace zelk {

void DisplayReward::reflect(engine::Fields<DisplayReward>&) {}
ZELK_REGISTER(DisplayReward)

float DisplayReward::ShowReward(bool, Skin*) { return 0.25f; }
float DisplayReward::HideReward(bool) { return 0.25f; }

bool DisplayReward::AddUnlockProgress(bool doubleProgress) {
    SkinManager* skins = GameControl::inst ? GameControl::inst->skinManager.get() : nullptr;
    return skins && skins->UpdateProgress(doubleProgress ? 2 : 1);
}

float DisplayReward::ReactToDecision(bool, bool) { return 2; }

}  // namespace zelk
