/*
 * Puts the game's advertisement, statistics, channel and exit calls in front of the Kavo managers.
 * Interstitials and videos share one course: music goes off, the advertisement opens, and its
 * result callback puts the music back as the "Sound" preference says. The "load_msg" advertisement
 * and the banner take turns: showing the first schedules the banner's removal, hiding it cancels
 * that and opens the banner again. Callbacks that may outlast this object hold a checked reference
 * to it.
 */
#include "publisher/DNKavoManager.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/external/EventLog.h"
#include "engine/external/Services.h"
#include "engine/input/Input.h"
#include "engine/services/Log.h"
#include "engine/services/Prefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "presentation/AudioManager.h"
#include "publisher/Kavo.h"

namespace zelk {

using namespace engine;

Ref<DNKavoManager> DNKavoManager::instance;

void DNKavoManager::reflect(Fields<DNKavoManager>& f) {
    f.field("m_mainHT", &DNKavoManager::m_mainHT)
        .field("m_bottomHT", &DNKavoManager::m_bottomHT)
        .field("Tip", &DNKavoManager::Tip)
        .field("BGM", &DNKavoManager::BGM)
        .field("ExitPanel", &DNKavoManager::ExitPanel);
}
ZELK_REGISTER(DNKavoManager)

void DNKavoManager::awake() {
    if (!claim_single_instance(instance, *this)) return;
}

void DNKavoManager::start() {
    OnTjCustom("app_loading_show");
    // A "Sound" preference that was never stored reads as 1, so music is on at a first run.
    SetAudio();
}

void DNKavoManager::update() {
    if (!Input::back_went_down()) return;
    // A publisher exit dialog, where supported, replaces the game's own panel, and the placements
    // below are then left as they are.
    if (Kavo::PayManager::Instance().IsSupportExit()) {
        Kavo::PayManager::Instance().OpenExitGame();
        return;
    }
    if (!ExitPanel) return;
    // These placements are closed before the panel is shown, because the panel makes advertisement
    // calls of its own when it is enabled.
    for (std::string_view position : {VideoData::p_game_in, VideoData::p_game_out, VideoData::p_level_up,
                                      VideoData::p_restart_game, VideoData::p_sign_game})
        Kavo::ADManager::Instance().CloseAd(position);
    ExitPanel->set_active(true);
}

bool DNKavoManager::GetChannel() {
    const std::string channel = Kavo::CoreManager::Instance().GetChannel();
    return channel == "sucai" || channel == "common";
}

bool DNKavoManager::GetChannel(std::string_view channel) {
    // A substring test, not equality: asking for "oppo" is also true on channel "opposd", and an
    // empty argument matches every channel.
    return Kavo::CoreManager::Instance().GetChannel().find(channel) != std::string::npos;
}

// -- Advertisements -----------------------------------------------------------------------------

void DNKavoManager::ShowInterstitial(std::string_view title, int level) {
    // Asked before the music is touched, so a placement refused for this level leaves the sound as
    // it was.
    if (!Kavo::ADManager::Instance().IsAdBeOpenInLevel(title, level)) return;
    SetMusic(false);
    Ref<DNKavoManager> self(this);
    // The result is ignored: music returns to the stored setting whether the advertisement
    // succeeded or failed.
    Kavo::ADManager::Instance().OpenAd(title, [self](Kavo::ADResult, const Kavo::ADParam&) {
        if (self) self->SetAudio();
    });
}

void DNKavoManager::OnShowAdPlaque(std::string_view title, int level, std::function<void()>) {
    ShowInterstitial(title, level);
}

void DNKavoManager::OnShowAdPlaqueNoOppo(std::string_view title, int level, std::function<void()>) {
    // This test is the reverse of the one in OnShowAdPlaqueOppo, so calling both for the same
    // moment opens at most one interstitial.
    if (GetChannel("oppo")) {
        Log::error("oppo插屏页面打开主动弹出");
        return;
    }
    ShowInterstitial(title, level);
}

void DNKavoManager::OnShowAdPlaqueOppo(std::string_view title, int level, std::function<void()>) {
    if (!GetChannel("oppo")) return;
    ShowInterstitial(title, level);
}

void DNKavoManager::OnShowAd(std::string_view title, std::function<void()> callback,
                             std::function<void()> failcallback) {
    // On the "sucai" and "common" channels the reward is given at once: no video opens, the music
    // stays as it is and no "ad_video_ready" event is sent.
    if (GetChannel()) {
        if (callback) callback();
        return;
    }
    // Neither callback runs on this path, so a caller must not wait for one of them to continue.
    if (!Kavo::ADManager::Instance().IsAdReady(title)) {
        ShowTip("沒有视频广告");
        return;
    }
    SetMusic(false);
    Ref<DNKavoManager> self(this);
    // The result may arrive after the caller's title is gone, and a string_view does not keep its
    // characters alive, so the callback carries its own copy.
    std::string position(title);
    Kavo::ADManager::Instance().OpenAd(
        title, [self, position, callback = std::move(callback), failcallback = std::move(failcallback)](
                   Kavo::ADResult result, const Kavo::ADParam&) {
            if (result == Kavo::ADResult::Success && callback) {
                // Runs ahead of the test on self, so a player who finished the video gets the
                // reward even if this object has been destroyed meanwhile.
                callback();
                if (self) {
                    self->OnTjCustom("ad_video_ready", "ad_pos", position);
                    self->SetAudio();
                }
                return;
            }
            if (failcallback) failcallback();
            if (self) {
                self->ShowTip("打开视频失败");
                self->SetAudio();
            }
        });
}

void DNKavoManager::CheckAdReady(std::string_view title, SceneObject* btn) {
    const bool ready = CheckAdReady(title);
    Log::error(title, ":::", ready ? "True" : "False");
    if (btn) btn->set_active(ready);
}

bool DNKavoManager::CheckAdReady(std::string_view title) { return Kavo::ADManager::Instance().IsAdReady(title); }

void DNKavoManager::ShowAdBanner() { Kavo::ADManager::Instance().OpenAd("banner"); }
void DNKavoManager::HideAdBanner() { Kavo::ADManager::Instance().CloseAd("banner"); }

void DNKavoManager::OnShowKavo() {
    if (m_mainHT) m_mainHT->object().set_active(true);
    Kavo::ADManager::Instance().OpenYsAdWhenReady(m_mainHT, "mini_video");
}

void DNKavoManager::OnHideKavo() {
    if (m_mainHT) m_mainHT->object().set_active(false);
    Kavo::ADManager::Instance().CloseAd("mini_video");
}

void DNKavoManager::OnShowMSG(std::string_view) {
    if (m_bottomHT) m_bottomHT->object().set_active(true);
    Kavo::ADManager::Instance().OpenYsAd(m_bottomHT.get(), "load_msg");
    // Any earlier wait is stopped first, so one hide at most is pending and bannerHide is the only
    // handle OnHideMSG has to cancel.
    stop_routine(bannerHide);
    bannerHide = start_routine(HideBannerSoon());
}

Routine DNKavoManager::HideBannerSoon() {
    // The wait follows game time, so the hide stays pending while the time scale is 0.
    co_await WaitSeconds{0.2f};
    HideAdBanner();
}

void DNKavoManager::OnHideMSG(std::string_view title) {
    if (m_bottomHT) m_bottomHT->object().set_active(false);
    // A hide still waiting (time stood still meanwhile) would take the banner away again.
    stop_routine(bannerHide);
    ShowAdBanner();
    Kavo::ADManager::Instance().CloseAd(title);
}

bool DNKavoManager::banner_hide_pending() const { return bannerHide.running(); }

void DNKavoManager::ShowTip(std::string_view tip) {
    // Recorded before the label is checked, so the tip reaches the event log even in a scene
    // without one. The replace handler swaps invalid UTF-8 for a replacement character, where the
    // default handler would throw.
    Services::events().record("publisher", "tip", nlohmann::json{{"text", tip}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (!Tip) return;
    SceneObject& label = Tip->object();
    label.set_active(true);
    // Each tip starts again from y 300, rises to 600 within one second and is then hidden.
    label.transform().set_local_position({0, 300, 0});
    Tip->text = std::string(tip);
    // The label can be destroyed before the tween completes, so the completion holds a reference
    // it can test, not a bare pointer.
    Ref<SceneObject> target(&label);
    Tween::local_move(label, {0, 600, 0}, 1.0f).on_complete([target] {
        if (target) target->set_active(false);
    });
}

// -- Music --------------------------------------------------------------------------------------

void DNKavoManager::SetAudio() { SetMusic(prefs().get_int("Sound", 1) == 1); }

void DNKavoManager::SetMusic(bool on) {
    // A BGM source, when set, is switched alone. Without one the request goes to AudioManager, and
    // the event is recorded in both cases.
    if (BGM)
        BGM->set_enabled(on);
    else
        AudioManager::SetMusicEnabled(on);
    Services::events().record("publisher", "music", on ? R"({"on": true})" : R"({"on": false})");
}

// -- Statistics ---------------------------------------------------------------------------------

void DNKavoManager::OnTjCustom(std::string_view eventId) { Kavo::TjManager::Instance().TJCustomEvent(eventId); }

void DNKavoManager::OnTjCustom(std::string_view eventId, std::string_view key, std::string_view value) {
    Kavo::TjManager::Instance().TJCustomEvent(eventId, BridgeMap{{std::string(key), std::string(value)}});
}

void DNKavoManager::OnTjStartLevel(int level) { Kavo::TjManager::Instance().StartLevel(std::to_string(level)); }
void DNKavoManager::OnTjStartWin(int level) { Kavo::TjManager::Instance().FinishLevel(std::to_string(level), ""); }
void DNKavoManager::OnTjLevelFail(int level) { Kavo::TjManager::Instance().FailLevel(std::to_string(level), ""); }

// -- Settings buttons ---------------------------------------------------------------------------

void DNKavoManager::OnShowBtnByChanel(Button* fkBtn, Button* moreGameBtn, Button* yhBtn, Button* ysBtn,
                                      SceneObject* fkPanel, Text* oppoText) {
    // GetChannel matches substrings, so "opposd" passes the first test and has to be excluded by
    // the second: "oppo" gives true, "opposd" gives false.
    const bool oppoOnly = GetChannel("oppo") && !GetChannel("opposd");
    if (fkBtn) {
        // Clearing first keeps a repeated call from stacking handlers, which would make one press
        // act several times. The other buttons do the same, and a null widget is skipped.
        fkBtn->remove_all_listeners();
        fkBtn->object().set_active(GetChannel("vivo"));
        // The listener outlives this call, so it keeps a reference it can test instead of the raw
        // panel pointer.
        Ref<SceneObject> panel(fkPanel);
        fkBtn->add_listener([panel] {
            if (panel) panel->set_active(true);
        });
    }
    if (moreGameBtn) {
        moreGameBtn->remove_all_listeners();
        moreGameBtn->object().set_active(oppoOnly);
        moreGameBtn->add_listener([] { Kavo::PayManager::Instance().OpenMoreGame(); });
    }
    if (oppoText) {
        oppoText->object().set_active(oppoOnly);
        // The configured value is looked up only where the label is visible; elsewhere its text is
        // left alone.
        if (oppoOnly) oppoText->text = Kavo::CoreManager::Instance().getConfigOrbeltValue("Email");
    }
    if (yhBtn) {
        yhBtn->remove_all_listeners();
        yhBtn->add_listener([] { Kavo::CoreManager::Instance().OpenUserAgreementByWeb(); });
    }
    if (ysBtn) {
        ysBtn->remove_all_listeners();
        ysBtn->add_listener([] { Kavo::CoreManager::Instance().OpenPrivacyPolicy(); });
    }
}

}  // namespace zelk
