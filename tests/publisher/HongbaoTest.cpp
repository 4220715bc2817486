/*
 * Drives the red-packet feature through its stored records, its enabling decision, its windows and
 * its online count, checking both what the player reads and what is kept. Tests that need it
 * running call enable(), which loads settings into a new simulated SDK, asks for the decision and
 * runs two frames for the answer. Windows are then reached through uis(), win() and tixian().
 * Records and controllers are singletons, so restart() is what makes the next access read the
 * stored texts again. A time scale of 0 shows which parts follow real time instead of game time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/services/Log.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "publisher/HongBaoProgress.h"
#include "engine/assets/Assets.h"
#include "engine/content/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIRect.h"
#include "publisher/ButtonTixian.h"
#include "publisher/HongbaoFloatTips.h"
#include "tests/publisher/HongbaoFixture.h"

namespace zelk::test {
namespace {

using namespace HongbaoStarter;
using ::testing::ElementsAre;

class Hongbao : public HongbaoFixture {};

// An unset reference becomes "(none)", so a label missing from a template shows up as a failed
// comparison instead of a null dereference.
std::string text_of(const engine::Ref<engine::Text>& t) { return t ? t->text : "(none)"; }

// -- Stored records -------------------------------------------------------------------------

TEST(HongbaoRecords, ReadTolerantly) {
    struct Case {
        const char* text;
        float amount;
        bool got;
        float offered;
    };
    // A bad field falls back by itself without rejecting the record. Amounts that are negative, of
    // the wrong kind or too large for a float (1e300) read as 0, and a flag that is not a boolean
    // reads as false. An absent offer becomes 8.88, whereas a negative one becomes 0.
    for (const Case& c : {Case{R"({"hongbaoAmount": 12.5, "gotNewUserHongbao": true, "_USER_HONGBAO": 1.5})", 12.5f, true, 1.5f},
                          Case{R"({})", 0, false, 8.88f},
                          Case{R"({"hongbaoAmount": -3, "gotNewUserHongbao": "yes"})", 0, false, 8.88f},
                          Case{R"({"hongbaoAmount": 1e300, "_USER_HONGBAO": -1})", 0, false, 0},
                          Case{R"({"hongbaoAmount": "12"})", 0, false, 8.88f}}) {
        SCOPED_TRACE(c.text);
        auto d = HongbaoData::Parse(c.text);
        ASSERT_TRUE(d);
        EXPECT_FLOAT_EQ(d->hongbaoAmount, c.amount);
        EXPECT_EQ(d->gotNewUserHongbao, c.got);
        EXPECT_FLOAT_EQ(d->_USER_HONGBAO, c.offered);
        // Whatever was corrected while reading must survive writing: a second pass through JSON
        // gives an equal record.
        EXPECT_EQ(HongbaoData::Parse(d->ToJson()), d);
    }
    // Tolerance ends at the root: empty text, a cut-off object, an array or a bare number yields
    // no record at all.
    for (const char* bad : {"", "[1]", "{\"hongbaoAmount\": ", "12"}) EXPECT_FALSE(HongbaoData::Parse(bad)) << bad;

    // The time record follows the same rule: a negative node count becomes 0, and a date with
    // month 13 becomes the marker "000", while the valid 75 seconds beside them are kept.
    auto t = HongBaoTimeData::Parse(R"({"_timeNodes": -2, "__totleSecondTime": 75, "StartTimeData": "2026-13-40"})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->_timeNodes, 0);
    EXPECT_EQ(t->__totleSecondTime, 75);
    EXPECT_EQ(t->StartTimeData, "000");
    t->StartTimeData = "2026-12-24";
    EXPECT_EQ(HongBaoTimeData::Parse(t->ToJson()), t);
}

TEST_F(Hongbao, ARecordThatDoesNotParseIsKeptAsideAndTheBalanceStoredSurvivesARestart) {
    engine::LogCapture logs;
    // The broken text has to be stored before the first inst() call, because that call does the
    // reading. The balance then starts at 0 and the unreadable text moves to a separate key, where
    // the later Save() does not overwrite it.
    engine::prefs().set_string(HongbaoData::SAVE_KEY, "{broken");
    EXPECT_FLOAT_EQ(HongbaoData::inst().hongbaoAmount, 0);
    EXPECT_EQ(engine::prefs().get_string("HongbaoStarter.HongbaoData.damaged"), "{broken");
    EXPECT_TRUE(logs.contains(engine::LogLevel::Warning, "HongbaoStarter.HongbaoData.damaged"));

    HongbaoData::inst().hongbaoAmount = 12.5f;
    HongbaoData::inst().Save();
    restart();
    EXPECT_FLOAT_EQ(HongbaoData::inst().hongbaoAmount, 12.5f);
}

// -- The decision ---------------------------------------------------------------------------

TEST_F(Hongbao, TheRemoteParameterOrElseTheBuyerIdDecides) {
    struct Case {
        const char* settings;
        bool enabled;
    };
    // The remote value is trimmed, and of the values tried only "1" enables. Where the
    // configuration answers without an hbsh value, the buyer id decides: "default" enables and
    // another id does not.
    for (const Case& c : {Case{R"({"config": {"values": {"hbsh": "1"}}})", true},
                          Case{R"({"config": {"values": {"hbsh": " 1 "}}})", true},
                          Case{R"({"config": {"values": {"hbsh": "0"}}})", false},
                          Case{R"({"config": {"values": {"hbsh": "  "}}})", false},
                          Case{R"({"config": {"values": {"hbsh": "2"}}})", false},
                          Case{R"({"config": {"answer": "1"}, "buyUserId": "default"})", true},
                          Case{R"({"config": {"answer": "1"}, "buyUserId": "B-77731"})", false}}) {
        SCOPED_TRACE(c.settings);
        // Dropping the controller first keeps the previous case's isEnable from passing the check
        // made before the answer. The new SDK must come before settings(), which writes to the
        // bridge installed at that moment.
        restart();
        engine::LogCapture logs;
        fresh_sdk();
        settings(c.settings);
        HongbaoCtrl::CheckShowHongbao();
        EXPECT_FALSE(HongbaoCtrl::isEnable);  // nothing decided before the answer
        frames(2);
        EXPECT_EQ(HongbaoCtrl::isEnable, c.enabled);
        EXPECT_EQ(uis().isShowing<HongbaoWin>(), c.enabled);
        EXPECT_FALSE(logs.contains("B-77731"));
        // Closes the packet opened by an enabled case, so that a disabled case after it does not
        // find that window still showing.
        if (HongbaoUIs::__inst) uis().HideAll();
    }
}

TEST_F(Hongbao, ALaterDisabledAnswerStopsTheCount) {
    enable("1");
    ASSERT_TRUE(HongBaoTimeCtrl::__inst);
    EXPECT_TRUE(HongBaoTimeCtrl::__inst->counting());
    // There is no restart() in between: the second answer reaches a feature that is already
    // running and has to stop its existing counter.
    enable("0");
    EXPECT_FALSE(HongBaoTimeCtrl::__inst->counting());
}

// -- The windows ----------------------------------------------------------------------------

TEST_F(Hongbao, TheNewUserPacketIsClaimedOnceAndOpensTheWithdrawalWindow) {
    engine::LogCapture logs;
    enable();
    ASSERT_TRUE(uis().isShowing<HongbaoWin>());
    EXPECT_EQ(text_of(win().title), "新人红包");
    EXPECT_EQ(text_of(win().txtAmount), "8.88元");

    int backs = 0;
    // The packet opened by enable() carries no callback of the test's, so it is closed and shown
    // again with one. Kind 0 is the new-user packet and kind 1 the online one.
    uis().HideAll();
    uis().Show<HongbaoWin>([&] { ++backs; }, 0);
    win().OnClick_ButtonClaim();
    // Claiming calls back once as the packet closes, and closing the withdrawal window calls back
    // again, so the count goes from 1 to 2.
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(uis().isShowing<HongbaoWin>());
    ASSERT_TRUE(uis().isShowing<TixianWin>());
    EXPECT_EQ(text_of(tixian().txtAmount), "8.88元");
    EXPECT_EQ(text_of(tixian().txtUserId), "用户ID：A1B2");
    EXPECT_EQ(text_of(tixian().txtTixianJine), "30元");
    EXPECT_EQ(text_of(tixian().txtDesc), "余额满30元即可提现");
    EXPECT_TRUE(tixian().btnJine->isOn);
    // The new-user packet is not one of the timed nodes, so claiming it leaves their number at 0.
    EXPECT_EQ(HongBaoTimeCtrl::__TimeNodes(), 0);
    tixian().OnClick_ButtonClose();
    EXPECT_EQ(backs, 2);

    // Parses the stored text instead of asking inst(), which would also pass if the claim had
    // changed only the cached record.
    auto stored = HongbaoData::Parse(engine::prefs().get_string(HongbaoData::SAVE_KEY));
    ASSERT_TRUE(stored);
    EXPECT_FLOAT_EQ(stored->hongbaoAmount, 8.88f);
    EXPECT_TRUE(stored->gotNewUserHongbao);
    // The user id is meant for the window alone and must stay out of the log.
    EXPECT_FALSE(logs.contains("A1B2"));

    // After the restart the feature is enabled again, but the stored flag keeps the new-user
    // packet from opening.
    restart();
    enable();
    EXPECT_FALSE(uis().isShowingAny());
}

TEST_F(Hongbao, OnlinePacketsOfferByBalance) {
    struct Case {
        float balance;
        const char* shown;
    };
    enable();
    uis().HideAll();
    // The offer depends on the balance when the window is shown: 1.5 below 25, 0.1 from 25 up to
    // just under 30, and 0.0 at 30. The cases sit on both sides of each step.
    for (const Case& c : {Case{24.9f, "1.5元"}, Case{25, "0.1元"}, Case{29.99f, "0.1元"}, Case{30, "0.0元"}}) {
        SCOPED_TRACE(c.balance);
        HongbaoData::inst().hongbaoAmount = c.balance;
        uis().Show<HongbaoWin>({}, 1);
        EXPECT_EQ(text_of(win().title), "奖励红包");
        EXPECT_EQ(text_of(win().txtAmount), c.shown);
        uis().HideAll();
    }
    HongBaoTimeCtrl::__TimeNodes(6);  // every node claimed
    int backs = 0;
    // With no node left, Show opens nothing yet still calls back, so a caller waiting for the
    // window to close can go on.
    uis().Show<HongbaoWin>([&] { ++backs; }, 1);
    EXPECT_FALSE(uis().isShowingAny());
    EXPECT_EQ(backs, 1);
}

TEST_F(Hongbao, TheWithdrawButtonNeverMisstatesTheBalance) {
    engine::LogCapture logs;
    enable();
    uis().HideAll();
    HongbaoData::inst().hongbaoAmount = 12;
    uis().Show<TixianWin>({}, 0);
    tixian().OnClick_ButtonTixian();
    frames();
    engine::SceneObject* tip = world().find("HongbaoStarterFloatTipCanvas/Text/Msg");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->get_component<engine::Text>()->text, "余额不足30元");

    HongbaoData::inst().hongbaoAmount = 31;
    // Discards the events recorded so far, so the next take() reports only what the button causes.
    take();
    tixian().OnClick_ButtonTixian();  // no address: nothing opens, a warning says why
    EXPECT_TRUE(logs.contains(engine::LogLevel::Warning, "web address"));
    EXPECT_THAT(take({"openActivityWeb"}), ElementsAre());
    tixian().webAddress = "https://pub.example/";
    // The id "app 7&x" has to be percent-encoded: a raw & would end the appid parameter early. The
    // space becomes %20 and the & becomes %26.
    tixian().OnClick_ButtonTixian();
    EXPECT_THAT(take({"openActivityWeb"}),
                ElementsAre(R"(openActivityWeb["https://pub.example/tx/txsm.html?appid=app%207%26x","提现说明"])"));
}

TEST_F(Hongbao, AFloatingTipSitsAboveEveryCanvasAndGoesInRealTime) {
    struct Case {
        int highest, mask, text;
    };
    // The mask goes one above the highest canvas and the text one above the mask, so 5000 gives
    // 5001 and 5002. With the other canvas at 0 they still land on 1001 and 1002. The ceiling is
    // 99999, which both share when the highest is 99998.
    for (const Case& c : {Case{0, 1001, 1002}, Case{5000, 5001, 5002}, Case{99998, 99999, 99999}}) {
        SCOPED_TRACE(c.highest);
        engine::SceneObject& other = world().create("Other");
        other.add_component<engine::Canvas>().sortOrder = c.highest;
        frames();
        HongbaoFloatTips* tip = HongbaoFloatTips::Show("你好", 2);
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->mask->sortOrder, c.mask);
        EXPECT_EQ(tip->canvas->sortOrder, c.text);
        engine::Time::set_time_scale(0);
        // The tip destroys itself, so its end is observed through a Ref, which turns empty; the
        // raw pointer would dangle.
        engine::Ref<HongbaoFloatTips> ref(tip);
        // A tip of 2 seconds is still there at 2.4, already fading, and gone by 2.6, so the fade
        // comes on top of the requested time.
        seconds(2.4f);
        EXPECT_TRUE(ref);
        EXPECT_LT(tip->canvasGroup->alpha, 1);
        seconds(0.2f);
        EXPECT_FALSE(ref);
        engine::Time::set_time_scale(1);
        world().destroy(other);
        frames();
    }
}

// -- Online time ----------------------------------------------------------------------------

TEST_F(Hongbao, TheCountOpensPacketsAtTheNodesInRealTime) {
    enable();
    win().OnClick_ButtonClaim();  // the new-user packet
    tixian().OnClick_ButtonClose();
    engine::Time::set_time_scale(0);  // real time counts on
    // The first node is at 60 seconds: nothing at 59, a packet at 60.05. The next opens between
    // 290.05 and 301.05 seconds of total online time, not 60 seconds after the first. The total is
    // kept in whole seconds, hence 301.
    seconds(59);
    EXPECT_FALSE(uis().isShowingAny());
    seconds(1.05f);
    ASSERT_TRUE(uis().isShowing<HongbaoWin>());
    EXPECT_FALSE(win().isnew);
    win().OnClick_ButtonClaim();
    tixian().OnClick_ButtonClose();
    EXPECT_EQ(HongBaoTimeCtrl::__TimeNodes(), 1);
    seconds(230);
    EXPECT_FALSE(uis().isShowingAny());
    seconds(11);
    EXPECT_TRUE(uis().isShowing<HongbaoWin>());
    EXPECT_EQ(HongBaoTimeCtrl::__TotleSecondTime(), 301);
}

TEST_F(Hongbao, ADuePacketNeverOpensOverAnotherWindow) {
    enable();  // the new-user window stays open, unclaimed
    seconds(61.05f);
    EXPECT_TRUE(uis().isShowing<HongbaoWin>());
    // Both kinds use the same window class, so isShowing alone could not tell whether the packet
    // due at 60 seconds had replaced this one.
    EXPECT_TRUE(win().isnew);  // still the new-user packet, not replaced
    EXPECT_EQ(text_of(win().title), "新人红包");
}

TEST_F(Hongbao, ANewDayOrAClockSetBackResetsTheCount) {
    // The first pass moves the clock from the 24th to the 25th, and the second starts there and
    // goes back to the 24th. A date that merely differs from the stored one, earlier or later,
    // must restart the count.
    for (int64_t jump : {int64_t{86400}, int64_t{-86400}}) {
        SCOPED_TRACE(jump);
        restart();
        // Marks the new-user packet as taken before enable(), so no window opens and only the
        // count is under test.
        HongbaoData::inst().gotNewUserHongbao = true;
        enable();
        seconds(10.05f);
        ASSERT_EQ(HongBaoTimeCtrl::__TotleSecondTime(), 10);
        HongBaoTimeCtrl::__TimeNodes(2);
        const std::string day = HongBaoTimeData::inst().StartTimeData;
        // The fixture's clock function reads this member at each call, so the jump takes effect
        // without installing a new clock. One second later the total is 0, not 11.
        now += jump;
        seconds(1);
        EXPECT_EQ(HongBaoTimeCtrl::__TotleSecondTime(), 0);
        EXPECT_EQ(HongBaoTimeCtrl::__TimeNodes(), 0);
        EXPECT_NE(HongBaoTimeData::inst().StartTimeData, day);
    }
}

TEST(HongbaoProgress, OnlineTimeText) {
    // Hours appear only once there are any, and then minutes stay even at 0. For example, 3725 is
    // 3600 + 2 * 60 + 5, giving 1, 2 and 5. Negative time reads as zero. The first element names
    // std::pair so that the type of the braced ones can be deduced.
    for (auto [s, text] : {std::pair{0, "0分0秒"}, {3599, "59分59秒"}, {3600, "1时0分0秒"}, {3725, "1时2分5秒"}, {-4, "0分0秒"}})
        EXPECT_EQ(OnlineTimeText(s), text) << s;
}

}  // namespace
}  // namespace zelk::test

namespace zelk::test {
namespace {

using namespace HongbaoStarter;

TEST_F(Hongbao, TheFingerStrokesInRealTimeAndAZeroStrokeHoldsIt) {
    for (float speed : {0.5f, 0.0f}) {
        SCOPED_TRACE(speed);
        engine::SceneObject& o = world().create("Finger");
        engine::UIRect& rect = o.add_component<engine::UIRect>();
        // The object stays inactive while its fields are filled in, so the finger first becomes
        // active with its points and speed already set.
        o.set_active(false);
        FingerClick& f = o.add_component<FingerClick>();
        f.fingerPoint = &o;
        f.point0 = {0, 0}, f.point1 = {30, 40}, f.scale1 = {0.5f, 0.5f}, f.clickSpeed = speed;
        o.set_active(true);
        engine::Time::set_time_scale(0);
        seconds(0.25f);
        // A stroke of 0.5 seconds from (0, 0) to (30, 40) is at x = 15 after 0.25 seconds, at y =
        // 40 after 0.5 and back at 0 after 1. A speed of 0 leaves the finger on its first point
        // throughout.
        EXPECT_NEAR(rect.anchoredPosition.x, speed > 0 ? 15 : 0, 0.6f);
        seconds(0.25f);
        EXPECT_NEAR(rect.anchoredPosition.y, speed > 0 ? 40 : 0, 0.01f);
        seconds(0.5f);  // back again
        EXPECT_NEAR(rect.anchoredPosition.y, 0, 0.01f);
        engine::Time::set_time_scale(1);
        world().destroy(o);
    }
}

TEST_F(Hongbao, TheWithdrawalButtonShowsOnlyWhileEnabled) {
    engine::AssetRef<engine::Template> t = engine::Assets::load<engine::Template>("hongbao/button-tixian");
    ASSERT_TRUE(t);
    engine::SceneObject& b = *engine::instantiate(*t);
    frames(2);
    // Hidden means a scale of 0, not an inactive object: the button stays in the scene and brings
    // itself back once the feature is enabled.
    EXPECT_EQ(b.transform().local_scale().x, 0);
    enable();
    uis().HideAll();
    frames();
    EXPECT_EQ(b.transform().local_scale().x, 1);
    b.get_component<engine::Button>()->click();
    EXPECT_TRUE(uis().isShowing<TixianWin>());
}

}  // namespace
}  // namespace zelk::test
