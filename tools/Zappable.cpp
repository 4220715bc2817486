/*
 * Both InitZappable overloads go through Arm, then register the object and its owner with the
 * current level. Resolve does its work once, for whichever of start, Arm or DisableZappable comes
 * first.
 */
#include "tools/Zappable.h"

#include "engine/core/SceneObject.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"

namespace zelk {

using namespace engine;

void Zappable::reflect(Fields<Zappable>& f) { f.field("coll", &Zappable::coll); }
ZELK_REGISTER(Zappable)

void Zappable::start() { Resolve(); }

void Zappable::Resolve() {
    if (resolved) return;
    // Set before the lookup, so a failed search is not repeated on later calls.
    resolved = true;
    if (!coll) coll = object().get_component<Collider>();
    if (coll) coll->isTrigger = true;
}

bool Zappable::Arm() {
    Resolve();
    if (!coll) return false;
    coll->set_enabled(true);
    object().set_layer(kZappableLayer);
    return true;
}

void Zappable::InitZappable(Character* attachedCharacter) {
    if (!Arm()) return;
    // Without a current level the collider stays armed but unregistered.
    if (LevelControl* level = GameControl::CurrentLevel()) level->RegisterCharacter(&object(), attachedCharacter);
}

void Zappable::InitZappable(Jammer* attachedJammer) {
    if (!Arm()) return;
    if (LevelControl* level = GameControl::CurrentLevel()) level->RegisterJammer(&object(), attachedJammer);
}

void Zappable::DisableZappable() {
    Resolve();
    if (coll) coll->set_enabled(false);
}

}  // namespace zelk
