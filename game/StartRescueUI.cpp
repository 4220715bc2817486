/*
 * Trigger opens the rescue counter with the level's present count and swaps the player's speed for
 * rescueSpeed, keeping the old one; ResetTrigger hides the counter and puts that speed back.
 */
#include "game/StartRescueUI.h"

#include <string>

#include "characters/PlayerCharacter.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "game/UIControl.h"
#include "presentation/UITransition.h"
#include "presentation/UINumberUpdateAndAnim.h"

namespace zelk {

using namespace engine;

void StartRescueUI::reflect(Fields<StartRescueUI>& f) {
    f.base<Triggerable>().field("rescueSpeed", &StartRescueUI::rescueSpeed);
}
ZELK_REGISTER(StartRescueUI)

void StartRescueUI::Trigger() {
    UIControl* ui = UIControl::inst.get();
    LevelControl* level = GameControl::CurrentLevel();
    if (ui) {
        UIControl::ShowUIElement(ui->rescueUI);
        if (ui->rescueNumberUpdate && ui->rescueNumberUpdate->numberText && level)
            ui->rescueNumberUpdate->numberText->text = std::to_string(level->rescueCounter);
    }
    if (level && level->levelPlayer) {
        // Must be read before the next line overwrites it.
        previousSpeed = level->levelPlayer->moveSpeed;
        level->levelPlayer->moveSpeed = rescueSpeed;
    }
}

void StartRescueUI::ResetTrigger() {
    if (UIControl::inst) UIControl::HideUIElement(UIControl::inst->rescueUI);
    LevelControl* level = GameControl::CurrentLevel();
    // previousSpeed is empty until Trigger has found a player, so a reset without one leaves the
    // speed alone.
    if (previousSpeed && level && level->levelPlayer) level->levelPlayer->moveSpeed = *previousSpeed;
}

}  // namespace zelk
