/*
 * Fills the red-packet window and the withdrawal window and leads the player from the first to the
 * second. Show settles an amount in _show_hongbao; the claim click adds it to the balance in the
 * shared HongbaoData record, saves the record and opens the withdrawal window, which reads the new
 * balance from there. The close callback is handed on from window to window. Show has to run
 * before a claim, because it decides both the amount and whether the packet is a timed one.
 */
#include "publisher/HongbaoWin.h"

#include <cmath>
#include <cstdio>

#include "engine/content/DataAsset.h"
#include "engine/core/SceneObject.h"
#include "engine/services/Log.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "publisher/HongbaoData.h"
#include "publisher/HongbaoFloatTips.h"
#include "publisher/Kavo.h"

namespace zelk::HongbaoStarter {

using engine::Log;

namespace {
// The longest float takes a sign, 39 digits, the point and two decimals, 43 characters, so 64 hold
// it. An infinite or NaN amount prints as zero.
std::string format(const char* f, float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, std::isfinite(v) ? static_cast<double>(v) : 0.0);
    return buf;
}
}  // namespace

std::string Fixed2(float v) { return format("%.2f", v); }
std::string Fixed1(float v) { return format("%.1f", v); }
// Trims the two-decimal text: 8.80 becomes 8.8, and 30.00 loses its zeros, then its point, and
// becomes 30. Trimming stops at the point, so zeros of the whole part stay.
std::string UpTo2(float v) {
    std::string s = Fixed2(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// -- Red-packet window ----------------------------------------------------------------------

void HongbaoWin::reflect(engine::Fields<HongbaoWin>& f) {
    f.base<HongbaoUI>()
        .field("txtAmount", &HongbaoWin::txtAmount)
        .field("title", &HongbaoWin::title)
        .field("_timeData", &HongbaoWin::_timeData)
        .state("_show_hongbao", &HongbaoWin::_show_hongbao)
        .state("isnew", &HongbaoWin::isnew)
        .state("_node", &HongbaoWin::_node)
        .action("OnClick_ButtonClaim", &HongbaoWin::OnClick_ButtonClaim);
}
ZELK_REGISTER(HongbaoWin)

void HongbaoWin::Show(Action back, int t) {
    HongbaoUI::Show(std::move(back), t);
    HongbaoData& record = HongbaoData::inst();
    // The newcomer's packet has a fixed amount and returns before the time table is needed.
    if (t == 0) {
        isnew = true;
        if (title) title->text = "新人红包";
        _show_hongbao = HongbaoData::NEW_USER_HONGBAO;
        if (txtAmount) txtAmount->text = Fixed2(_show_hongbao) + "元";
        return;
    }
    isnew = false;
    _node = HongBaoTimeCtrl::__TimeNodes();
    const TimeData* table = TimeData::Of(_timeData, "HongbaoWin");
    // With 5 entries, nodes 0 to 4 are valid; node 5 closes the window at once and asks for the
    // callback handed to the base just above.
    if (!table || _node < 0 || _node >= static_cast<int>(table->_listTimeNodes.size())) {
        Hide(true);
        return;
    }
    if (title) title->text = "奖励红包";
    __info = table->_listTimeNodes[static_cast<size_t>(_node)];
    const float balance = record.hongbaoAmount;
    // The offer shrinks as the balance grows: 24.99 still gets max_amount, 25 gets mini_amount
    // while it is below TIXIAN_CASH, and from TIXIAN_CASH on the packet is worth 0.
    _show_hongbao = balance < 25 ? __info.max_amount : balance < HongbaoData::TIXIAN_CASH ? __info.mini_amount : 0;
    record._USER_HONGBAO = _show_hongbao;
    if (txtAmount) txtAmount->text = Fixed1(_show_hongbao) + "元";
}

void HongbaoWin::OnClick_ButtonClaim() {
    HongbaoData& record = HongbaoData::inst();
    record.hongbaoAmount += _show_hongbao;
    record.gotNewUserHongbao = true;
    // Saved before any window changes, so the withdrawal window opened below already shows the
    // packet in its balance.
    record.Save();
    Action back = handlerBack;  // the withdrawal window calls it again when it closes
    HongbaoUIs* uis = HongbaoUIs::inst();
    if (uis) uis->Show<TixianWin>(back, 0);
    if (uis)
        uis->Hide(this);
    else
        Hide(true);
    // A timed packet moves the node on by one, from 2 to 3 for instance, so the next Show reads
    // the next table entry; a newcomer's packet leaves it alone.
    if (!isnew) HongBaoTimeCtrl::__TimeNodes(HongBaoTimeCtrl::__TimeNodes() + 1);
}

// -- Withdrawal window ----------------------------------------------------------------------

void TixianWin::reflect(engine::Fields<TixianWin>& f) {
    f.base<HongbaoUI>()
        .field("txtAmount", &TixianWin::txtAmount)
        .field("txtUserId", &TixianWin::txtUserId)
        .field("txtTixianJine", &TixianWin::txtTixianJine)
        .field("txtDesc", &TixianWin::txtDesc)
        .field("btnJine", &TixianWin::btnJine)
        .field("webAddress", &TixianWin::webAddress)
        .action("OnClick_ButtonClose", &TixianWin::OnClick_ButtonClose)
        .action("OnClick_ButtonSugg", &TixianWin::OnClick_ButtonSugg)
        .action("OnClick_ButtonDesc", &TixianWin::OnClick_ButtonDesc)
        .action("OnClick_ButtonTixian", &TixianWin::OnClick_ButtonTixian);
}
ZELK_REGISTER(TixianWin)

void TixianWin::Show(Action back, int t) {
    HongbaoUI::Show(std::move(back), t);
    if (txtAmount) txtAmount->text = Fixed2(HongbaoData::inst().hongbaoAmount) + "元";
    if (txtUserId) txtUserId->text = "用户ID：" + Kavo::CoreManager::Instance().GetLsn();
    if (btnJine) btnJine->set_is_on(true);
    if (txtTixianJine) txtTixianJine->text = UpTo2(HongbaoData::TIXIAN_CASH) + "元";
    if (txtDesc) txtDesc->text = "余额满" + UpTo2(HongbaoData::TIXIAN_CASH) + "元即可提现";
}

void TixianWin::OnClick_ButtonClose() {
    if (HongbaoUIs* uis = HongbaoUIs::inst())
        uis->Hide(this);
    else
        Hide(true);
}

void TixianWin::OnClick_ButtonSugg() { Kavo::CoreManager::Instance().OpenFeedback(); }

// Slashes at the end of the address are dropped first, so the path is joined by exactly one.
std::string TixianWin::InstructionsUrl(std::string_view web, std::string_view appid) {
    if (web.empty()) return {};
    std::string url(web);
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += "/tx/txsm.html?appid=";
    static constexpr char hex[] = "0123456789ABCDEF";
    // Works byte by byte, so a UTF-8 character becomes several escapes; a space (0x20) becomes
    // %20. The unsigned type matters: a negative char would index outside the hex table.
    for (unsigned char c : appid) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

void TixianWin::OnClick_ButtonDesc() {
    const std::string url = InstructionsUrl(webAddress, Kavo::CoreManager::Instance().GetAppid());
    if (url.empty()) {
        Log::warning("TixianWin: no web address for the withdrawal instructions is set");
        return;
    }
    Kavo::CoreManager::Instance().OpenActivityWeb(url, "提现说明");
}

void TixianWin::OnClick_ButtonTixian() {
    // Below the threshold the tip is true; from it on the tip would misstate the player's money, so
    // the publisher's instructions page explains withdrawal instead. The game pays nothing out.
    if (HongbaoData::inst().hongbaoAmount < HongbaoData::TIXIAN_CASH)
        HongbaoFloatTips::Show("余额不足" + UpTo2(HongbaoData::TIXIAN_CASH) + "元", 2);
    else
        OnClick_ButtonDesc();
}

}  // namespace zelk::HongbaoStarter
