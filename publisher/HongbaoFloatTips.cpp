/*
 * Spawns a notice canvas from a template, fills in its text and later lifts, fades and destroys
 * it. Show() prepares the spawned copy and starts HideLater() on it, while awake() places it above
 * the canvases that exist at that moment. The pointer Show() returns is good only until the
 * coroutine destroys the object.
 */
#include "publisher/HongbaoFloatTips.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Text.h"
#include "publisher/HongbaoUIs.h"

#include "publisher/SpawnNamed.h"

namespace zelk::HongbaoStarter {

void HongbaoFloatTips::reflect(engine::Fields<HongbaoFloatTips>& f) {
    f.field("canvas", &HongbaoFloatTips::canvas)
        .field("mask", &HongbaoFloatTips::mask)
        .field("canvasGroup", &HongbaoFloatTips::canvasGroup)
        .field("canvasGroupMask", &HongbaoFloatTips::canvasGroupMask)
        .field("txtMsg", &HongbaoFloatTips::txtMsg);
}
ZELK_REGISTER(HongbaoFloatTips)

void HongbaoFloatTips::awake() {
    const int h = HongbaoUIs::HighestSortOrder(object().world());
    // The mask goes one step above the highest canvas and the notice one above the mask: 1000
    // gives 1001 and 1002. At the cap both get the same order.
    if (mask) mask->sortOrder = std::min(h + 1, HongbaoUIs::MAX_CANVAS_SORT_ORDER_tips);
    if (canvas) canvas->sortOrder = std::min(h + 2, HongbaoUIs::MAX_CANVAS_SORT_ORDER_tips);
}

HongbaoFloatTips* HongbaoFloatTips::Show(std::string_view msg, float delayHideSeconds) {
    static bool reported = false;
    HongbaoFloatTips* tip = spawn_named<HongbaoFloatTips>(
        TEMPLATE, "floating tip", "HongbaoFloatTips", reported,
        [](engine::SceneObject& copy) { return copy.get_component<HongbaoFloatTips>(); });
    if (!tip) return nullptr;
    if (tip->canvasGroup) tip->canvasGroup->alpha = 1;
    if (tip->canvasGroupMask) tip->canvasGroupMask->alpha = 1;
    if (tip->txtMsg) tip->txtMsg->text = std::string(msg);
    tip->start_routine(tip->HideLater(delayHideSeconds));
    return tip;
}

engine::Routine HongbaoFloatTips::HideLater(float delayHideSeconds) {
    // The wait uses real seconds and the fade unscaled deltas, so a tip still goes away when game
    // time is slowed or stopped.
    co_await engine::WaitRealSeconds{delayHideSeconds};
    constexpr float fade = 0.5f, rise = 100, speed = 200;
    const engine::Vec3 from = txtMsg ? txtMsg->object().transform().local_position() : engine::Vec3{};
    float elapsed = 0;
    while (elapsed < fade) {
        co_await engine::WaitEndOfFrame{};
        elapsed += engine::Time::unscaled_delta();
        if (txtMsg) {
            engine::Transform& tr = txtMsg->object().transform();
            engine::Vec3 p = tr.local_position();
            // At 200 units a second the text covers its 100 units in the 0.5 seconds of the fade;
            // the limit keeps a long frame from overshooting.
            p.y = std::min(p.y + speed * engine::Time::unscaled_delta(), from.y + rise);
            tr.set_local_position(p);
        }
        // The last frame usually runs past the fade: 0.55 seconds would give -0.1, which is
        // clamped to 0.
        const float a = std::clamp(1 - elapsed / fade, 0.0f, 1.0f);
        if (canvasGroup) canvasGroup->alpha = a;
        if (canvasGroupMask) canvasGroupMask->alpha = a;
    }
    // Has to come last, as it destroys the object this routine runs on.
    object().world().destroy(object());
}

}  // namespace zelk::HongbaoStarter
