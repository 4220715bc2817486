/*
 * Holds the red-packet windows of one canvas, shows and hides them, and reports when the first
 * appears and the last goes. inst() spawns the canvas on demand and runs init(), so the windows
 * start hidden before a caller shows one. HongbaoUI handles its own activation and handler; the
 * manager compares isShowingAny() before and after to call the static hooks. Hiding a window
 * directly through HongbaoUI::Hide() therefore bypasses onHongbaoUIHide.
 */
#include "publisher/HongbaoUIs.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "engine/ui/Canvas.h"

#include "publisher/SpawnNamed.h"

namespace zelk::HongbaoStarter {

using engine::Log;

engine::Ref<HongbaoUIs> HongbaoUIs::__inst;
Action HongbaoUIs::onHongbaoUIShow;
Action HongbaoUIs::onHongbaoUIHide;

void HongbaoUI::reflect(engine::Fields<HongbaoUI>&) {}
ZELK_REGISTER(HongbaoUI)

void HongbaoUI::Show(Action back, int) {
    handlerBack = std::move(back);
    object().set_active(true);
}

void HongbaoUI::Hide(bool invokeHandlerBack) {
    object().set_active(false);
    // Taken out and cleared before the call, so a handler runs at most once and may show this same
    // window again with a new handler, which clearing afterwards would erase.
    Action back = std::move(handlerBack);
    handlerBack = {};
    if (invokeHandlerBack && back) back();
}

void HongbaoUIs::reflect(engine::Fields<HongbaoUIs>& f) {
    f.field("uis", &HongbaoUIs::uis).field("canvas", &HongbaoUIs::canvas).state("inited", &HongbaoUIs::inited);
}
ZELK_REGISTER(HongbaoUIs)

HongbaoUIs* HongbaoUIs::inst() {
    if (!__inst) {
        static bool reported = false;
        if (!spawn_named<HongbaoUIs>(TEMPLATE, "red-packet canvas", "HongbaoUIs", reported,
                                     [](engine::SceneObject&) { return __inst.get(); }))
            return nullptr;
    }
    __inst->init();
    return &*__inst;
}

int HongbaoUIs::HighestSortOrder(engine::World& world) {
    // The floor for worlds whose canvases all lie lower: the red-packet canvas then gets 1001,
    // unless its cap is below that.
    int h = 1000;
    for (engine::Canvas* c : engine::Canvas::in_draw_order(world)) h = std::max(h, c->sortOrder);
    return h;
}

void HongbaoUIs::awake() {
    init();
    engine::claim_single_instance(__inst, *this);
}

void HongbaoUIs::start() {
    init();
    if (canvas) canvas->sortOrder = std::min(HighestSortOrder(object().world()) + 1, MAX_CANVAS_SORT_ORDER);
}

void HongbaoUIs::on_destroy() {
    if (__inst && &*__inst == this) __inst = nullptr;
}

void HongbaoUIs::init() {
    // awake(), start() and inst() all come here, whichever is first. Without the flag a later call
    // would hide a window already on show; it is set before the loop so that a handler reaching
    // inst() does not run the loop again.
    if (inited) return;
    inited = true;
    if (!canvas) canvas = object().get_component<engine::Canvas>();
    for (auto& ui : uis)
        if (ui) ui->Hide(true);
}

HongbaoUI* HongbaoUIs::first(bool (*is)(HongbaoUI*)) {
    for (auto& ui : uis)
        if (ui && is(&*ui)) return &*ui;
    return nullptr;
}

// A window that is active itself but sits under an inactive parent does not count as showing.
bool HongbaoUIs::showing(const HongbaoUI& ui) { return ui.object().active_in_hierarchy(); }

bool HongbaoUIs::isShowingAny() {
    return std::any_of(uis.begin(), uis.end(), [](const engine::Ref<HongbaoUI>& u) { return u && showing(*u); });
}

void HongbaoUIs::ShowWindow(HongbaoUI* ui, Action handlerBack, int t) {
    const bool before = isShowingAny();
    if (!ui) {
        Log::warning("no red-packet window of that kind on the canvas");
        return;
    }
    ui->Show(std::move(handlerBack), t);
    // Only the step from no window to one is reported; a second window over the first is silent.
    if (!before && isShowingAny() && onHongbaoUIShow) onHongbaoUIShow();
}

void HongbaoUIs::Hide(HongbaoUI* ui) {
    const bool before = isShowingAny();
    if (ui) ui->Hide(true);
    // The window's handler has already run by now. If it opened another window, something is still
    // showing and the hook is not called.
    if (before && !isShowingAny() && onHongbaoUIHide) onHongbaoUIHide();
}

void HongbaoUIs::HideAll() {
    const bool before = isShowingAny();
    // active_self() also catches windows switched on under an inactive parent, which showing()
    // would miss.
    for (auto& ui : uis)
        if (ui && ui->object().active_self()) ui->Hide(true);
    if (before && onHongbaoUIHide) onHongbaoUIHide();
}

void HongbaoUIs::SetVisible(bool vis) {
    // Only the canvas is switched: the windows keep their active state, and no handler or hook
    // runs.
    if (canvas) canvas->set_enabled(vis);
}

}  // namespace zelk::HongbaoStarter
