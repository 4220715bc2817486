/*
 * On each update the needle's angle picks a multiplier and the panel's amount is rewritten from
 * it; LevelMoney itself stays unchanged.
 */
#include "game/Arrow.h"

#include <cmath>
#include <string>

#include "engine/core/SceneObject.h"
#include "game/GameControl.h"
#include "game/UIControl.h"

namespace zelk {

using namespace engine;

void ArrowZone::reflect(Fields<ArrowZone>& f) {
    f.field("from", &ArrowZone::from).field("to", &ArrowZone::to).field("multiplier", &ArrowZone::multiplier);
}

void Arrow::reflect(Fields<Arrow>& f) {
    f.field("angel", &Arrow::angel).field("needle", &Arrow::needle).field("zones", &Arrow::zones);
}
ZELK_REGISTER(Arrow)

float Arrow::NeedleAngle() const {
    const SceneObject& o = needle ? *needle : object();
    float z = o.transform().local_rotation().to_euler().z;
    // Brings a turn such as 350 to -10, so zones can be authored on both sides of zero.
    if (z > 180) z -= 360;
    return z;
}

void Arrow::update() {
    const float z = NeedleAngle();
    for (const ArrowZone& zone : zones)
        if (z >= std::fmin(zone.from, zone.to) && z <= std::fmax(zone.from, zone.to)) {
            // The first matching zone wins where two share an edge; in a gap between zones the
            // last multiplier stays.
            angel = zone.multiplier;
            break;
        }
    UIControl* ui = UIControl::inst.get();
    if (ui && ui->winMoreCoinText && GameControl::inst)
        ui->winMoreCoinText->text = std::to_string(GameControl::inst->LevelMoney * angel);
}

}  // namespace zelk
