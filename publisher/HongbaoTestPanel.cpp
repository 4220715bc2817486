/*
 * Drives the red-packet entry points by hand. Starting the panel runs CheckShowHongbao() once; its
 * buttons repeat that check, open the TixianWin, step through sample tips or erase the stored
 * state.
 */
#include "publisher/HongbaoTestPanel.h"

#include "engine/Engine.h"
#include "engine/services/Log.h"
#include "engine/services/Prefs.h"
#include "publisher/HongbaoCtrl.h"
#include "publisher/HongbaoData.h"
#include "publisher/HongbaoFloatTips.h"

namespace zelk::HongbaoStarter {

void Test::reflect(engine::Fields<Test>& f) {
    f.action("OnClickButtonReset", &Test::OnClickButtonReset)
        .action("OnClickButtonCheck", &Test::OnClickButtonCheck)
        .action("OnClickButtonTixian", &Test::OnClickButtonTixian)
        .action("OnClickButtonTip", &Test::OnClickButtonTip);
}
ZELK_REGISTER(Test)

void Test::start() {
    engine::Log::info("@@@@@@@@@ CheckShowHongbao");
    HongbaoCtrl::CheckShowHongbao();
}

void Test::OnClickButtonReset() {
    // Clears the whole preference store, not just the two records. HongbaoCtrl::isEnable and a
    // running count are left as they are.
    engine::prefs().delete_all();
    // The cached records would otherwise be written back at their next save.
    HongbaoData::Forget();
    HongBaoTimeData::Forget();
}

void Test::OnClickButtonCheck() {
    engine::Log::info("@@@@@@@== CheckShowHongbao");
    HongbaoCtrl::CheckShowHongbao();
}

void Test::OnClickButtonTixian() {
    engine::Log::info("@@@@@@@@@ ShowTixianWin");
    HongbaoCtrl::ShowTixianWin({});
}

void Test::OnClickButtonTip() {
    static constexpr const char* tips[] = {"金额不足30元", "提现申请已提交", "今日在线奖励已领完"};
    HongbaoFloatTips::Show(tips[tip], 2);
    // The 3 must match the number of texts in `tips`, or the index leaves the array or skips
    // entries.
    tip = (tip + 1) % 3;
}

}  // namespace zelk::HongbaoStarter
