#include "characters/Character.h"

#include "characters/AlienKing.h"
#include "engine/core/SceneObject.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "tools/Zappable.h"

namespace zelk {

using namespace engine;

void Character::reflect(Fields<Character>& f) {
    f.field("isEnemy", &Character::isEnemy)
        .field("isInfected", &Character::isInfected)
        .field("alienKingScript", &Character::alienKingScript)
        .field("parasiteZapLocalPosition", &Character::parasiteZapLocalPosition)
        .field("shootOffset", &Character::shootOffset)
        .state("isDead", &Character::isDead);
}
ZELK_REGISTER(Character)

void Character::start() {
    if (isInfected || alienKingScript) isEnemy = true;
    // The body's hit volumes register with the level, so the gun can find this character.
    for (Zappable* z : object().get_components_in_children<Zappable>(true)) z->InitZappable(this);
    if (isEnemy)
        if (LevelControl* level = GameControl::CurrentLevel()) level->RegisterEnemy();
}

// The zap's animation and reactions come with the characters; until then a zapped one is dead.
void Character::ZapAnimation() { isDead = true; }

}  // namespace zelk
