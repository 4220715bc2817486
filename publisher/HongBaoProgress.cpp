/*
 * Turns the stored online-time count into a few texts and a fill image. update() adds up frame
 * deltas and, once they reach a second, calls Refresh(), which reads the count and the node index
 * through static getters of HongBaoTimeCtrl, looks up that entry in the _timeData table and writes
 * the ratio of the two to the widgets. The record is only read here; the controller's coroutine
 * does the counting.
 */
#include "publisher/HongBaoProgress.h"

#include "engine/content/DataAsset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace zelk::HongbaoStarter {

std::string OnlineTimeText(int seconds) {
    if (seconds < 0) seconds = 0;
    // 3725 seconds give h = 1, m = 62 % 60 = 2 and s = 5; 65 seconds give h = 0, so the text
    // starts with the minutes.
    const int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    std::string out = h ? std::to_string(h) + "时" : std::string();
    return out + std::to_string(m) + "分" + std::to_string(s) + "秒";
}

void HongBaoProgress::reflect(engine::Fields<HongBaoProgress>& f) {
    f.field("time_text", &HongBaoProgress::time_text)
        .field("time_text1", &HongBaoProgress::time_text1)
        .field("node_text", &HongBaoProgress::node_text)
        .field("progress_img", &HongBaoProgress::progress_img)
        .field("node", &HongBaoProgress::node)
        .field("_timeData", &HongBaoProgress::_timeData)
        .state("progress_now", &HongBaoProgress::progress_now)
        .state("nodelength", &HongBaoProgress::nodelength)
        .state("__TotleSecondTime", &HongBaoProgress::__TotleSecondTime)
        .state("Totle_time", &HongBaoProgress::Totle_time)
        .state("__time", &HongBaoProgress::__time);
}
ZELK_REGISTER(HongBaoProgress)

void HongBaoProgress::start() { _instans = HongBaoTimeCtrl::inst(); }

void HongBaoProgress::update() {
    // __time starts at 1, so the first frame already refreshes instead of leaving the template's
    // texts up for a second.
    __time += engine::Time::delta();
    if (__time < 1) return;
    __time = 0;
    Refresh();
}

void HongBaoProgress::Refresh() {
    __TotleSecondTime = static_cast<float>(HongBaoTimeCtrl::__TotleSecondTime());
    nodelength = HongBaoTimeCtrl::__TimeNodes();
    Totle_time = OnlineTimeText(static_cast<int>(__TotleSecondTime));
    const TimeData* table = TimeData::Of(_timeData, "HongBaoProgress");
    // With no entry for the index the widgets keep what they last showed, since all of them are
    // written further down.
    if (!table || nodelength < 0 || nodelength >= static_cast<int>(table->_listTimeNodes.size())) return;
    __info = table->_listTimeNodes[static_cast<size_t>(nodelength)];
    if (time_text) time_text->text = Totle_time;
    // A node due at 0 seconds is full at once rather than a division by zero.
    progress_now = __info.second_time > 0 ? __TotleSecondTime / static_cast<float>(__info.second_time) : 1;
    if (time_text1) time_text1->text = __info._time_node;
    // The ratio is not capped here: 90 seconds toward a node at 60 give 1.5.
    if (progress_img) progress_img->fillAmount = progress_now;
    if (node_text) node_text->text = __info._time_node;
    if (node) node->object().set_active(true);
}

}  // namespace zelk::HongbaoStarter
