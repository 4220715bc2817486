/*
 * Keeps one label's scale moving toward a target every frame. UpdateNumber sets the text and jumps
 * the scale to bounceScale, and update then brings it back to startScale, or down to zero while
 * showNumber is false.
 */
#include "presentation/BouncyNumberUpdate.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "publisher/DNKavoManager.h"

namespace zelk {

using namespace engine;

void BouncyNumberUpdate::reflect(Fields<BouncyNumberUpdate>& f) {
    f.field("number", &BouncyNumberUpdate::number)
        .field("startScale", &BouncyNumberUpdate::startScale)
        .field("bounceScale", &BouncyNumberUpdate::bounceScale)
        .field("bounceSpeed", &BouncyNumberUpdate::bounceSpeed)
        .field("lastNumber", &BouncyNumberUpdate::lastNumber)
        .state("showNumber", &BouncyNumberUpdate::showNumber);
}
ZELK_REGISTER(BouncyNumberUpdate)

void BouncyNumberUpdate::update() {
    if (!number) return;
    Transform& t = number->transform();
    t.set_local_scale(move_towards(t.local_scale(), showNumber ? startScale : Vec3::zero(), bounceSpeed * Time::delta()));
}

void BouncyNumberUpdate::UpdateNumber(int newNumber) {
    // A repeated value stops here, so passing the same number every frame does not restart the
    // bounce.
    if (newNumber == lastNumber) return;
    showNumber = true;
    lastNumber = newNumber;
    if (!number) return;
    number->text = NumberText(newNumber, DNKavoManager::GetChannel("xingtu"));
    number->transform().set_local_scale(bounceScale);
}

std::string BouncyNumberUpdate::NumberText(int value, bool xingtuChannel) {
    // On this channel 80 still gives the unlocking text, while 81 gives "81%".
    if (xingtuChannel && value <= 80) return "正在解锁";
    return std::to_string(value) + "%";
}

}  // namespace zelk
