/*
 * Swaps the level player's moveSpeed for newSpeed on a trigger and puts the stored speed back on a
 * reset. The player is looked up through the current level at each use, and a failed lookup logs a
 * warning and changes nothing.
 */
#include "characters/ChangeMoveSpeed.h"

#include "characters/PlayerCharacter.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"

namespace zelk {

using namespace engine;

void ChangeMoveSpeed::reflect(Fields<ChangeMoveSpeed>& f) {
    f.base<Triggerable>()
        .field("newSpeed", &ChangeMoveSpeed::newSpeed)
        .state("previousSpeed", &ChangeMoveSpeed::previousSpeed)
        .state("hasPreviousSpeed", &ChangeMoveSpeed::hasPreviousSpeed);
}
ZELK_REGISTER(ChangeMoveSpeed)

namespace {

PlayerCharacter* level_player(const ChangeMoveSpeed& self) {
    LevelControl* level = GameControl::CurrentLevel();
    if (level && level->levelPlayer) return level->levelPlayer.get();
    Log::warning("No level player for ", self.to_string());
    return nullptr;
}

}  // namespace

void ChangeMoveSpeed::Trigger() {
    PlayerCharacter* player = level_player(*this);
    if (!player) return;
    previousSpeed = player->moveSpeed;
    hasPreviousSpeed = true;
    player->moveSpeed = newSpeed;
}

void ChangeMoveSpeed::ResetTrigger() {
    // Without this check, a reset before the first successful trigger would set the player's speed
    // to 0.
    if (!hasPreviousSpeed) return;
    if (PlayerCharacter* player = level_player(*this)) player->moveSpeed = previousSpeed;
}

}  // namespace zelk
