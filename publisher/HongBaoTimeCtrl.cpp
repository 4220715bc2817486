/*
 * Counts online seconds in a coroutine and asks for the packet window when the current node's time
 * is reached. StarTotalTime() runs Count(), which adds each second to the stored record, starts
 * over on a new day and compares the total with the table entry the node index picks. The static
 * getters and setters work on the shared HongBaoTimeData record, so a reader needs no controller
 * object. Count() only ever sets the index back to 0; moving on to the next node is left to
 * callers of the setter.
 */
#include "publisher/HongBaoTimeCtrl.h"

#include <set>

#include "engine/assets/Assets.h"
#include "engine/content/DataAsset.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "publisher/ExitPanelScript.h"
#include "publisher/HongbaoData.h"
#include "publisher/HongbaoUIs.h"
#include "publisher/HongbaoWin.h"

#include "publisher/SpawnNamed.h"

namespace zelk::HongbaoStarter {

using engine::Log;

engine::Ref<HongBaoTimeCtrl> HongBaoTimeCtrl::__inst;

void TimeNodesInfo::reflect(engine::Fields<TimeNodesInfo>& f) {
    f.field("_time_node", &TimeNodesInfo::_time_node)
        .field("second_time", &TimeNodesInfo::second_time)
        .field("mini_amount", &TimeNodesInfo::mini_amount)
        .field("max_amount", &TimeNodesInfo::max_amount);
}
ZELK_REGISTER(TimeNodesInfo)

void TimeData::reflect(engine::Fields<TimeData>& f) { f.field("_listTimeNodes", &TimeData::_listTimeNodes); }
ZELK_REGISTER(TimeData)

const TimeData* TimeData::Of(const engine::AssetRef<engine::DataAsset>& asset, std::string_view who) {
    const TimeData* t = asset ? asset->as<TimeData>() : nullptr;
    if (!t) {
        // Keyed by the caller's name, because the callers ask about once a second: each name logs
        // one error for the life of the process.
        static std::set<std::string, std::less<>> reported;
        if (reported.insert(std::string(who)).second) Log::error(who, ": _timeData is not set to a TimeData table");
    }
    return t;
}

void HongBaoTimeCtrl::reflect(engine::Fields<HongBaoTimeCtrl>& f) { f.field("_timeData", &HongBaoTimeCtrl::_timeData); }
ZELK_REGISTER(HongBaoTimeCtrl)

HongBaoTimeCtrl* HongBaoTimeCtrl::inst() {
    if (!__inst) {
        static bool reported = false;
        // The finder ignores the spawned copy and reads __inst, which the copy's awake() is there
        // to claim.
        if (!spawn_named<HongBaoTimeCtrl>(TEMPLATE, "online-time controller", "HongBaoTimeCtrl", reported,
                                          [](engine::SceneObject&) { return __inst.get(); }))
            return nullptr;
    }
    return &*__inst;
}

void HongBaoTimeCtrl::awake() { engine::claim_single_instance(__inst, *this); }

void HongBaoTimeCtrl::on_destroy() {
    // Only the registered instance clears the reference, so destroying a duplicate leaves the real
    // controller reachable.
    if (__inst && &*__inst == this) __inst = nullptr;
}

void HongBaoTimeCtrl::StarTotalTime() {
    // A repeated start must not leave two Count() routines running, or every second would be
    // counted twice.
    StopTotalTime();
    _totalTime = start_routine(Count());
}

void HongBaoTimeCtrl::StopTotalTime() {
    if (_totalTime) stop_routine(_totalTime);
    _totalTime = {};
}

bool HongBaoTimeCtrl::counting() const { return _totalTime.running(); }

int HongBaoTimeCtrl::__TimeNodes() { return HongBaoTimeData::inst()._timeNodes; }
void HongBaoTimeCtrl::__TimeNodes(int value) {
    HongBaoTimeData::inst()._timeNodes = value;
    HongBaoTimeData::inst().Save();
}
int HongBaoTimeCtrl::__TotleSecondTime() { return HongBaoTimeData::inst().__totleSecondTime; }
void HongBaoTimeCtrl::__TotleSecondTime(int value) {
    HongBaoTimeData::inst().__totleSecondTime = value;
    HongBaoTimeData::inst().Save();
}

engine::Routine HongBaoTimeCtrl::Count() {
    for (;;) {
        co_await engine::WaitRealSeconds{1};
        __TotleSecondTime(__TotleSecondTime() + 1);
        // Checked after the increment, so the second that crosses midnight goes with the old day
        // and the new one starts at 0. IsDataTimeSpine() moves the start date in memory only; the
        // setters below store it together with the zeros.
        if (HongBaoTimeData::inst().IsDataTimeSpine()) {
            __TotleSecondTime(0);
            __TimeNodes(0);
        }
        const TimeData* table = TimeData::Of(_timeData, "HongBaoTimeCtrl");
        if (!table) continue;
        const int node = __TimeNodes();
        // Past the last node nothing more is due, but the loop must go on so that the next day can
        // reset the index.
        if (node < 0 || node >= static_cast<int>(table->_listTimeNodes.size())) continue;
        // For a node at 60 seconds, a total of 59 waits and 60 goes on to the window.
        if (__TotleSecondTime() < table->_listTimeNodes[static_cast<size_t>(node)].second_time) continue;
        // Opened again every second until claimed, but never over another red-packet window
        // (the new-user packet would be lost) nor over the exit panel.
        if (ExitPanelScript::IsOpen()) continue;
        HongbaoUIs* uis = HongbaoUIs::inst();
        if (!uis || uis->isShowingAny()) continue;
        uis->Show<HongbaoWin>({}, 1);
    }
}

}  // namespace zelk::HongbaoStarter
