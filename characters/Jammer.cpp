/*
 * Runs the jammer's life as two routines. SetUp hands the jammer to its zappables once a level
 * exists, and JammerZapped starts Destruction, which shows the explosions, waits about a second
 * and destroys the object. Destruction clears isJamming before that wait, and a cleared flag makes
 * further hits do nothing.
 */
#include "characters/Jammer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "tools/ZapAltAnimation.h"
#include "tools/Zappable.h"

namespace zelk {

using namespace engine;

void Jammer::reflect(Fields<Jammer>& f) {
    f.field("isJamming", &Jammer::isJamming)
        .field("shootOffset", &Jammer::shootOffset)
        .field("zappables", &Jammer::zappables)
        .field("zapAltAnim", &Jammer::zapAltAnim)
        .field("explosions", &Jammer::explosions)
        .field("particle", &Jammer::particle);
}
ZELK_REGISTER(Jammer)

void Jammer::start() { start_routine(SetUp()); }

Routine Jammer::SetUp() {
    while (!GameControl::CurrentLevel()) co_await NextFrame{};
    for (size_t i = 0; i < zappables.size(); ++i)
        if (Zappable* z = zappables[i].get()) z->InitZappable(this);
}

void Jammer::JammerZapped() {
    if (isJamming) start_routine(Destruction());
}

Routine Jammer::Destruction() {
    Ref<SceneObject> parent = object().parent();
    Vec3 parentPos = parent ? parent->transform().position() : Vec3{};

    isJamming = false;
    if (particle) particle->stop();
    for (size_t i = 0; i < explosions.size(); ++i) {
        SceneObject* e = explosions[i].get();
        if (!e) continue;
        // Moved to the jammer's parent, or to none if it has none, so that destroying the jammer
        // does not take the explosions with it.
        e->set_parent(parent.get());
        e->set_active(true);
    }
    if (zapAltAnim) zapAltAnim->Animate();

    // On a moving parent the laser keeps its aim on the exploding jammer.
    float timer = 0;
    do {
        // The level is told only when the position has changed, so a parent standing still causes
        // no calls.
        if (parent && parent->transform().position() != parentPos) {
            parentPos = parent->transform().position();
            if (LevelControl* level = GameControl::CurrentLevel()) level->LazerAimChanged();
        }
        co_await NextFrame{};
        timer += Time::delta();
    } while (timer < 1);
    world().destroy(object());
}

}  // namespace zelk
