/*
 * Drives DNKavoManager against a simulated SDK and compares the calls, events and tips that come
 * out, in their order. A test describes the channel, the advertisements or the switches as JSON
 * through settings(), calls the facade, and runs frames where an answer has to arrive. take() then
 * returns the logged lines with the given prefixes and uses them up, so a later take() sees what
 * came after. The stored "Sound" setting is shared state: it decides whether music plays at the
 * start and after an advertisement.
 */
#include "publisher/DNKavoManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/services/App.h"
#include "engine/services/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/render/WorldText.h"
#include "presentation/BouncyNumberUpdate.h"
#include "publisher/KavoCheckIcon.h"
#include "tests/publisher/PublisherFixture.h"

namespace zelk::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Facade : public PublisherFixture {
protected:
    // Builds the facade on the first call and returns the same one afterwards, so a setting for
    // its first frame must be stored before that call. The music source is attached before the
    // frame runs because that frame already switches it. The closing take() drops the start-up
    // lines, which would otherwise appear in a test's expected list.
    DNKavoManager& facade() {
        if (!made) {
            made = &make_facade();
            engine::SceneObject& music = world().create("Music");
            made->BGM = &music.add_component<engine::AudioSource>();
            frames();  // the facade's first frame: "app_loading_show", music by the setting
            take();
        }
        return *made;
    }
    // Needs an earlier call of facade(), as made is null until then.
    bool music_on() { return made->BGM->enabled(); }

    DNKavoManager* made = nullptr;
};

TEST_F(Facade, ChannelTestsByEqualityAndByContainment) {
    struct Case {
        const char* channel;
        bool sucaiOrCommon, oppo, opposd, vivo, xingtu;
    };
    // Without an argument the channel must equal "sucai" or "common", so "sucai_2" fails. With an
    // argument it is enough that the channel contains it, so "opposd" counts as both "oppo" and
    // "opposd".
    for (const Case& c : {Case{"sucai", true, false, false, false, false},
                          Case{"common", true, false, false, false, false},
                          Case{"sucai_2", false, false, false, false, false},
                          Case{"oppo", false, true, false, false, false},
                          Case{"opposd", false, true, true, false, false},
                          Case{"vivo_store", false, false, false, true, false},
                          Case{"xingtu", false, false, false, false, true},
                          Case{"test", false, false, false, false, false}}) {
        settings(std::string(R"({"channel": ")") + c.channel + "\"}");
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(DNKavoManager::GetChannel(), c.sucaiOrCommon);
        EXPECT_EQ(DNKavoManager::GetChannel("oppo"), c.oppo);
        EXPECT_EQ(DNKavoManager::GetChannel("opposd"), c.opposd);
        EXPECT_EQ(DNKavoManager::GetChannel("vivo"), c.vivo);
        EXPECT_EQ(DNKavoManager::GetChannel("xingtu"), c.xingtu);
    }
}

TEST_F(Facade, StartsWithTheLoadingEventAndMusicByTheSoundSetting) {
    // Stored before the facade exists, because its first frame reads it.
    engine::prefs().set_int("Sound", 0);
    // Built directly, since facade() would throw away the very lines this test compares.
    DNKavoManager& f = make_facade();
    f.BGM = &world().create("Music").add_component<engine::AudioSource>();
    frames();
    EXPECT_THAT(take({"TJCustomEvent", "publisher:music"}),
                ElementsAre(R"(TJCustomEvent["app_loading_show"])", R"(publisher:music {"on":false})"));
    EXPECT_FALSE(f.BGM->enabled());
}

// The four ways a rewarded video ends, each through the simulator as the SDK would answer.
TEST_F(Facade, RewardedVideoOutcomes) {
    struct Case {
        const char* name;
        const char* settings;
        bool granted, failed;
        std::vector<std::string> events;
    };
    // Leaves the other SDK calls, such as readiness queries, out of the comparison.
    const std::vector<std::string> only = {"openAd", "> VideoCallBack", "TJCustomEvent", "publisher:"};
    // The two granting channels open nothing and do not touch the music. An advertisement that is
    // not ready gives a tip and runs neither action. The other two switch the music off before
    // opening and on again after the answer, and the ready event is sent on success alone.
    const Case cases[] = {
        {"sucai grants at once", R"({"channel": "sucai"})", true, false, {}},
        {"common grants at once", R"({"channel": "common"})", true, false, {}},
        {"not ready", R"({"ads": {"double_mfzs": {"ready": false}}})", false, false,
         {R"(publisher:tip {"text":"沒有视频广告"})"}},
        {"failed", R"({"ads": {"double_mfzs": {"result": "failure"}}})", false, true,
         {R"(publisher:music {"on":false})", R"(openAd["double_mfzs"])",
          R"(> VideoCallBack {"palatformName":"simulator","adName":"double_mfzs","adType":"interstitial","adResult":1,"msg":"failed"})",
          R"(publisher:tip {"text":"打开视频失败"})", R"(publisher:music {"on":true})"}},
        {"succeeded", R"({"ads": {"double_mfzs": {"kind": "video"}}})", true, false,
         {R"(publisher:music {"on":false})", R"(openAd["double_mfzs"])",
          R"(> VideoCallBack {"palatformName":"simulator","adName":"double_mfzs","adType":"video","adResult":0,"msg":""})",
          R"(TJCustomEvent["ad_video_ready",{"ad_pos":"double_mfzs"}])", R"(publisher:music {"on":true})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings(c.settings);
        // The actions write to these locals by reference, so the answer has to arrive within this
        // round of the loop; the two frames below see to that.
        bool granted = false, failed = false;
        facade().OnShowAd(VideoData::v_double_mfzs, [&] { granted = true; }, [&] { failed = true; });
        frames(2);
        EXPECT_EQ(granted, c.granted);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(take(only), c.events);
        EXPECT_FALSE(engine::AudioListener::paused());
    }
}

TEST_F(Facade, ASuccessWithoutARewardActionCountsAsAFailure) {
    // With both actions empty, the facade must check before calling either one. The failure tip
    // appears and the ready event does not.
    facade().OnShowAd(VideoData::v_dj_mfzs, {}, {});
    frames(2);
    EXPECT_THAT(take({"TJCustomEvent", "publisher:tip"}), ElementsAre(R"(publisher:tip {"text":"打开视频失败"})"));
}

TEST_F(Facade, MusicComesBackByTheSoundSettingAfterAnyResult) {
    // With the setting at 0 the music was off before the advertisement too, so simply switching it
    // back on afterwards would fail the second round.
    for (int sound : {1, 0}) {
        engine::prefs().set_int("Sound", sound);
        facade().OnShowAdPlaque(VideoData::p_game_in, 3);
        EXPECT_FALSE(music_on()) << "off while the advertisement plays";
        // The listener's pause is separate from the music source: it is lifted after the result
        // even when the music stays off.
        EXPECT_TRUE(engine::AudioListener::paused());
        frames(2);
        EXPECT_EQ(music_on(), sound == 1);
        EXPECT_FALSE(engine::AudioListener::paused());
    }
}

TEST_F(Facade, InterstitialFamiliesByChannel) {
    struct Case {
        const char* channel;
        bool noOppoShown, oppoShown;
    };
    // The two calls complement each other: a channel containing "oppo" opens through the Oppo call
    // alone, and another channel through the NoOppo call alone.
    for (const Case& c : {Case{"opposd", false, true}, Case{"oppo_x", false, true}, Case{"test", true, false}}) {
        SCOPED_TRACE(c.channel);
        settings(std::string(R"({"channel": ")") + c.channel + "\"}");
        // Clears the error line of the previous round, which would otherwise satisfy the check
        // below.
        log.clear();
        facade().OnShowAdPlaqueNoOppo(VideoData::p_game_out, 2);
        EXPECT_EQ(!take({"openAd"}).empty(), c.noOppoShown);
        EXPECT_EQ(log.contains(engine::LogLevel::Error, "oppo插屏页面打开主动弹出"), !c.noOppoShown);
        facade().OnShowAdPlaqueOppo(VideoData::p_game_in, 2);
        EXPECT_EQ(!take({"openAd"}).empty(), c.oppoShown);
        // Lets the opened advertisement finish before the next channel is tried.
        frames(2);
    }
}

TEST_F(Facade, AnInterstitialNotAllowedAfterThisLevelIsNotOpened) {
    // The limit includes its own level: 4 is refused and 5 is let through.
    settings(R"({"ads": {"game_in": {"fromLevel": 5}}})");
    facade().OnShowAdPlaque(VideoData::p_game_in, 4);
    // A refusal ends after the query, before the music is switched off, so nothing has to be
    // restored.
    EXPECT_THAT(take({"isAdBeOpenInLevel", "openAd", "publisher:music"}),
                ElementsAre(R"(isAdBeOpenInLevel["game_in",4])"));
    EXPECT_TRUE(music_on());
    facade().OnShowAdPlaque(VideoData::p_game_in, 5);
    EXPECT_THAT(take({"openAd"}), ElementsAre(R"(openAd["game_in"])"));
}

TEST_F(Facade, ReadinessCheckShowsTheButtonAndLogsAnError) {
    settings(R"({"ads": {"skin_mfzs": {"ready": false}}})");
    engine::SceneObject& button = world().create("Button");
    // The same button is used for both checks, so the second shows that it also comes back, not
    // just that it can be hidden.
    facade().CheckAdReady(VideoData::p_skin_mfzs, &button);
    EXPECT_FALSE(button.active_self());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "skin_mfzs:::False"));
    facade().CheckAdReady(VideoData::v_dj_mfzs, &button);
    EXPECT_TRUE(button.active_self());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "dj_mfzs:::True"));
    // Both results are logged as errors, even the ready one, so each produces an exception event.
    EXPECT_THAT(take({"analytics:design_event"}), ElementsAre(R"(analytics:design_event {"id":"Exception"})",
                                                              R"(analytics:design_event {"id":"Exception"})"));
}

TEST_F(Facade, TheBannerGoesAFifthOfASecondAfterTheLoadMessage) {
    facade().ShowAdBanner();
    facade().OnShowMSG("load_msg");
    EXPECT_TRUE(sdk().banner_shown());
    // The hide is due after 0.2 s, which is 12 frames. The test looks after 11 and 13 frames
    // (0.183 s and 0.217 s) and avoids the frame where rounding would decide.
    frames(11);  // 0.183 s
    EXPECT_TRUE(sdk().banner_shown());
    frames(2);
    EXPECT_FALSE(sdk().banner_shown());
    EXPECT_THAT(take({"openYsAd", "closeAd"}), ElementsAre(R"(openYsAd["load_msg",0,0,0,0,1])", R"(closeAd["banner"])"));
}

// Time stands still (the exit panel) before the hide is due; closing brings the banner back for good.
TEST_F(Facade, HidingTheLoadMessageCancelsAPendingBannerHide) {
    facade().ShowAdBanner();
    facade().OnShowMSG("load_msg");
    world().set_time_scale(0);
    // Half a second of frames, longer than the delay, but with the time scale at zero the hide
    // does not come due.
    frames(30);
    facade().OnHideMSG("load_msg");
    EXPECT_TRUE(sdk().banner_shown());
    EXPECT_FALSE(facade().banner_hide_pending());
    world().set_time_scale(1);
    // Game time runs again for 0.5 s, in which a hide that was merely held up would take the
    // banner away.
    frames(30);
    EXPECT_TRUE(sdk().banner_shown());
    // The banner is opened twice, at the start and on hiding the message, and is never closed.
    EXPECT_THAT(take({"openAd", "closeAd"}),
                ElementsAre(R"(openAd["banner"])", R"(openAd["banner"])", R"(closeAd["load_msg"])"));
}

TEST_F(Facade, TheBackKeyPrefersTheSdksExitDialog) {
    engine::SceneObject& exitPanel = world().create("Exit Panel");
    exitPanel.set_active(false);
    // The SDK's dialog is tried first, while the panel is still hidden; the second round leaves
    // the panel open.
    for (bool sdkDialog : {true, false}) {
        SCOPED_TRACE(sdkDialog);
        settings(sdkDialog ? R"({"exitDialog": true})" : "{}");
        facade().ExitPanel = &exitPanel;
        input->back();
        frames();
        EXPECT_EQ(exitPanel.active_self(), !sdkDialog);
        // Without the SDK's dialog the facade closes the five interstitial positions and shows its
        // own panel.
        const auto calls = take({"isSupportExit", "openExitGame", "closeAd"});
        if (sdkDialog)
            EXPECT_THAT(calls, ElementsAre("isSupportExit[]", "openExitGame[]"));
        else
            EXPECT_THAT(calls, ElementsAre("isSupportExit[]", R"(closeAd["game_in"])", R"(closeAd["game_out"])",
                                           R"(closeAd["level_up"])", R"(closeAd["restart_game"])",
                                           R"(closeAd["sign_game"])"));
    }
}

TEST_F(Facade, StatisticsEventsCarryOneAttributeEach) {
    // Two calls with the same event name stay two events and are not merged into one with two
    // attributes.
    facade().OnTjCustom("self_InGame", "level", "0");
    facade().OnTjCustom("self_InGame", "result", "1");
    facade().OnTjStartLevel(0);
    facade().OnTjStartWin(124);
    facade().OnTjLevelFail(7);
    // take() without a filter also shows that nothing else was sent. The level numbers go out as
    // text and unchanged, and OnTjStartWin reports a finished level.
    EXPECT_THAT(take(), ElementsAre(R"(TJCustomEvent["self_InGame",{"level":"0"}])",
                                    R"(TJCustomEvent["self_InGame",{"result":"1"}])", R"(startLevel["0"])",
                                    R"(finishLevel["124",""])", R"(failLevel["7",""])"));
}

TEST_F(Facade, SettingsButtonsFollowTheChannel) {
    struct Case {
        const char* channel;
        bool feedback, moreGames;
    };
    // "opposd" contains "oppo" and still gets no button for more games, so the containment test
    // alone does not decide this.
    for (const Case& c : {Case{"vivo", true, false}, Case{"oppo", false, true}, Case{"opposd", false, false}}) {
        SCOPED_TRACE(c.channel);
        settings(std::string(R"({"channel": ")") + c.channel + R"(", "settings": {"Email": "help@example.com"}})");
        auto button = [&](const char* name) -> engine::Button& {
            return world().create(name).add_component<engine::Button>();
        };
        engine::Button &fk = button("Feedback"), &more = button("More"), &yh = button("Agreement"),
                       &ys = button("Privacy");
        engine::SceneObject& panel = world().create("Feedback Panel");
        panel.set_active(false);
        engine::Text& email = world().create("Email").add_component<engine::Text>();
        // Stands for a handler from an earlier set-up: the facade must remove it, not add its own
        // beside it.
        fk.add_listener([] { FAIL() << "an earlier handler stays"; });
        facade().OnShowBtnByChanel(&fk, &more, &yh, &ys, &panel, &email);
        facade().OnShowBtnByChanel(&fk, &more, &yh, &ys, &panel, &email);  // again: no doubled handlers
        EXPECT_EQ(fk.object().active_self(), c.feedback);
        EXPECT_EQ(more.object().active_self(), c.moreGames);
        EXPECT_EQ(email.object().active_self(), c.moreGames);
        EXPECT_EQ(email.text, c.moreGames ? "help@example.com" : "");
        // The buttons are clicked even when hidden: the handlers are attached on every channel,
        // and the channel decides visibility alone. One line per call in the list shows that the
        // second set-up doubled nothing.
        fk.click();
        more.click();
        yh.click();
        ys.click();
        EXPECT_TRUE(panel.active_self());
        EXPECT_THAT(take({"openMoreGame", "openUserAgreementByWeb", "openPrivacyPolicy"}),
                    ElementsAre("openMoreGame[]", "openUserAgreementByWeb[]", "openPrivacyPolicy[]"));
    }
}

TEST_F(Facade, TheLogoFollowsTheRemoteSwitch) {
    for (const char* value : {"0", "1", ""}) {
        settings(std::string(R"({"switches": {"vlogo": ")") + value + "\"}}");
        engine::SceneObject& logo = world().create("Logo");
        logo.add_component<KavoCheckIcon>();
        // Checked without running a frame, so the icon must decide as soon as it is added.
        EXPECT_EQ(logo.active_self(), std::string(value) != "0") << value;
    }
}

TEST_F(Facade, TheUnlockNumberAsksTheSdksChannel) {
    for (const char* channel : {"xingtu_1", "test"}) {
        settings(std::string(R"({"channel": ")") + channel + "\"}");
        engine::SceneObject& o = world().create("Stand");
        BouncyNumberUpdate& bouncy = o.add_component<BouncyNumberUpdate>();
        bouncy.number = &world().create("Percent", &o).add_component<engine::WorldText>();
        bouncy.UpdateNumber(50);
        // "xingtu_1" contains "xingtu", which replaces the percentage with a fixed text. No facade
        // is built here, so the number must ask for the channel without one.
        EXPECT_EQ(bouncy.number->text, std::string(channel) == "test" ? "50%" : "正在解锁") << channel;
    }
}

TEST_F(Facade, ErrorReportsAreNotSentFromTheDevelopmentHost) {
    GameControl::SubmitErrorToGA(engine::ErrorSeverity::Warning, "Mapcontrol not found", "Level (LevelControl)");
    engine::App::set_development_host(true);
    GameControl::SubmitErrorToGA(engine::ErrorSeverity::Error, "Tool Changer missing", "Level (LevelControl)");
    // The flag belongs to the application, not to this test's world, so it is put back for the
    // tests that follow.
    engine::App::set_development_host(false);
    // The first report alone is sent. Its text opens with "no level manager" because this test
    // creates none.
    EXPECT_THAT(error_events(),
                ElementsAre(R"x({"severity":"Warning","text":"no level manager Mapcontrol not found Level (LevelControl)"})x"));
}

TEST_F(Facade, EveryErrorLineIsOneExceptionEvent) {
    // Called for its effect: the facade turns error lines into events, so it must exist before the
    // first line is logged. Of the four lines below, the error and the exception count.
    facade();
    engine::Log::info("fine");
    engine::Log::warning("odd");
    engine::Log::error("Start");
    engine::Log::exception("thrown");
    EXPECT_THAT(take({"analytics:design_event"}), ElementsAre(R"(analytics:design_event {"id":"Exception"})",
                                                              R"(analytics:design_event {"id":"Exception"})"));
}

}  // namespace
}  // namespace zelk::test
