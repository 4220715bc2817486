/*
 * Drives two widgets of the red-packet interface. The button polls the static
 * HongbaoCtrl::isEnable at each update to set its scale, and its click handler tests the same
 * flag. The finger turns a stroke time into movement and scaling rates once, in awake, and update
 * then applies them until an end is reached and the direction flips.
 */
#include "publisher/ButtonTixian.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/services/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIRect.h"
#include "publisher/HongbaoCtrl.h"

namespace zelk::HongbaoStarter {

void ButtonTixian::reflect(engine::Fields<ButtonTixian>& f) {
    f.state("initScale", &ButtonTixian::initScale).action("OnClick", &ButtonTixian::OnClick);
}
ZELK_REGISTER(ButtonTixian)

void ButtonTixian::awake() {
    // Must be read before the first update, which overwrites the local scale with zero while the
    // feature is off.
    initScale = object().transform().local_scale();
    if (engine::Button* b = object().get_component<engine::Button>()) {
        // Both the added listeners and the onClick entries go first. OnClick is also exposed as an
        // action, so a binding left in place could run it twice for one press.
        b->remove_all_listeners();
        b->onClick.clear();
        engine::Ref<ButtonTixian> self(this);
        b->add_listener([self] {
            if (self) self->OnClick();
        });
    }
}

void ButtonTixian::update() {
    // Hides by zero scale and leaves the object active, so this update keeps running and can bring
    // the button back when the flag turns on.
    object().transform().set_local_scale(HongbaoCtrl::isEnable ? initScale : engine::Vec3{});
}

void ButtonTixian::OnClick() {
    if (!HongbaoCtrl::isEnable) return;
    engine::Log::info("@@@@@@@@@ ShowTixianWin");
    HongbaoCtrl::ShowTixianWin([] { engine::Log::info("@@@@@@@@@ ShowTixianWin Back"); });
}

namespace {
// A widget's place is its rectangle's anchored position; any other object's its local position.
engine::Vec2 place_of(engine::SceneObject& o) {
    if (auto* r = o.get_component<engine::UIRect>()) return r->anchoredPosition;
    const engine::Vec3 p = o.transform().local_position();
    return {p.x, p.y};
}
void place(engine::SceneObject& o, engine::Vec2 at) {
    if (auto* r = o.get_component<engine::UIRect>()) {
        r->anchoredPosition = at;
        return;
    }
    const engine::Vec3 p = o.transform().local_position();
    o.transform().set_local_position({at.x, at.y, p.z});
}
float distance(engine::Vec2 a, engine::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
engine::Vec2 toward(engine::Vec2 from, engine::Vec2 to, float step) {
    const float d = distance(from, to);
    // The last step lands on the target, so a long frame cannot overshoot, and equal points never
    // reach the division. From (0, 0) to (3, 4) with step 2, d is 5 and the result is (1.2, 1.6).
    if (d <= step || d == 0) return to;
    return {from.x + (to.x - from.x) / d * step, from.y + (to.y - from.y) / d * step};
}
}  // namespace

void FingerClick::reflect(engine::Fields<FingerClick>& f) {
    f.field("fingerPoint", &FingerClick::fingerPoint)
        .field("point0", &FingerClick::point0)
        .field("scale0", &FingerClick::scale0)
        .field("point1", &FingerClick::point1)
        .field("scale1", &FingerClick::scale1)
        .field("clickSpeed", &FingerClick::clickSpeed);
}
ZELK_REGISTER(FingerClick)

void FingerClick::awake() {
    if (!fingerPoint) return;
    place(*fingerPoint, point0);
    fingerPoint->transform().set_local_scale({scale0.x, scale0.y, 0});
    // A stroke of no time would divide by zero: the finger then stays still.
    if (clickSpeed > 0) {
        // clickSpeed is the seconds one stroke takes, so a smaller value moves faster: points 100
        // apart at 0.5 give 200 units per second.
        deltaDist = distance(point0, point1) / clickSpeed;
        deltaScale = distance(scale0, scale1) / clickSpeed;
    }
}

void FingerClick::update() {
    if (!fingerPoint || clickSpeed <= 0) return;
    engine::Transform& t = fingerPoint->transform();
    const engine::Vec3 s = t.local_scale();
    const engine::Vec2 point = dirClick ? point1 : point0, scale = dirClick ? scale1 : scale0;
    // Unscaled time keeps the finger moving while the game's time scale is 0.
    const float dt = engine::Time::unscaled_delta();
    const engine::Vec2 np = toward(place_of(*fingerPoint), point, deltaDist * dt);
    const engine::Vec2 ns = toward({s.x, s.y}, scale, deltaScale * dt);
    // Position alone decides arrival. Scale is due at the same moment, since both rates cover
    // their distance in clickSpeed seconds, and it is set to its end value here to drop rounding
    // error.
    if (distance(np, point) < 0.00001f) {
        place(*fingerPoint, point);
        t.set_local_scale({scale.x, scale.y, s.z});
        dirClick = !dirClick;
        return;
    }
    place(*fingerPoint, np);
    t.set_local_scale({ns.x, ns.y, s.z});
}

}  // namespace zelk::HongbaoStarter
