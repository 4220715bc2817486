/*
 * Points its lines from their own positions along one shared direction, and removes its object
 * once the shooter is missing, has no weaponry or cannot be zapped.
 */
#include "tools/Crosshair.h"

#include "characters/Character.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace zelk {

using namespace engine;

void Crosshair::reflect(Fields<Crosshair>& f) {
    f.field("lines", &Crosshair::lines).field("shooter", &Crosshair::shooter).field("gunDistance", &Crosshair::gunDistance);
}
ZELK_REGISTER(Crosshair)

void Crosshair::start() { SetPositions(); }
void Crosshair::update() { SetPositions(); }

void Crosshair::SetPositions() {
    const CharacterBody* outside = shooter ? shooter->myOutside.get() : nullptr;
    const SceneObject* weaponry = outside ? outside->alienWeaponry.get() : nullptr;
    if (!shooter || !shooter->IsZappable() || !weaponry) {
        // start and update both come here, so a destruction already pending is not asked for
        // again.
        if (!object().destroy_pending()) world().destroy(object());
        return;
    }
    const Transform& w = weaponry->transform();
    const Vec3 tip = w.position() + w.rotation() * Vec3{0, 0, 0.95f};
    // The aim runs from this object to a point 0.95 ahead of the weaponry.
    const Vec3 u = normalized(tip - transform().position());
    for (const Ref<LineRenderer>& line : lines) {
        if (!line) continue;
        const Vec3 from = line->transform().position();
        line->set_position(0, from);
        line->set_position(1, from + u * gunDistance);
    }
}

}  // namespace zelk
