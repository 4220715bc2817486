#pragma once
// The advertisement, statistics and channel facade: every advertisement, statistics event,
// channel test and remote switch of the game goes through here to the publisher SDK's wrapper.
// It turns the music off around advertisements and back on by the player's sound setting.
#include <functional>
#include <string>
#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class AudioSource;
class Button;
class SceneObject;
class Text;
class UIRect;
}  // namespace engine

namespace zelk {

// The advertisement positions the game opens.
struct VideoData {
    static constexpr std::string_view p_game_in = "game_in";
    static constexpr std::string_view p_game_out = "game_out";
    static constexpr std::string_view p_restart_game = "restart_game";
    static constexpr std::string_view p_level_up = "level_up";
    static constexpr std::string_view p_sign_game = "sign_game";
    static constexpr std::string_view v_extra_win = "extra_win";
    static constexpr std::string_view v_extra_fail = "extra_fail";
    static constexpr std::string_view p_skin_mfzs = "skin_mfzs";
    static constexpr std::string_view v_double_mfzs = "double_mfzs";
    static constexpr std::string_view v_dj_mfzs = "dj_mfzs";
    static constexpr std::string_view v_shop_mfzs = "shop_mfzs";
};

class DNKavoManager : public engine::Behaviour {
public:
    ZELK_COMPONENT(DNKavoManager)

    static engine::Ref<DNKavoManager> instance;

    engine::Ref<engine::UIRect> m_mainHT;    // the "mini_video" native advertisement's area
    engine::Ref<engine::UIRect> m_bottomHT;  // the "load_msg" native advertisement's area
    engine::Ref<engine::Text> Tip;
    engine::Ref<engine::AudioSource> BGM;
    engine::Ref<engine::SceneObject> ExitPanel;

    // Channel tests: equals "sucai" or "common"; contains `channel`.
    static bool GetChannel();
    static bool GetChannel(std::string_view channel);

    // Interstitials; the game goes on at once. The callback is not used.
    void OnShowAdPlaque(std::string_view title, int level, std::function<void()> callback = {});
    void OnShowAdPlaqueNoOppo(std::string_view title, int level, std::function<void()> callback = {});
    void OnShowAdPlaqueOppo(std::string_view title, int level, std::function<void()> callback = {});
    // A rewarded video: `callback` on success, `failcallback` on failure.
    void OnShowAd(std::string_view title, std::function<void()> callback, std::function<void()> failcallback = {});

    void CheckAdReady(std::string_view title, engine::SceneObject* btn);
    bool CheckAdReady(std::string_view title);
    void ShowAdBanner();
    void HideAdBanner();
    void OnShowKavo();
    void OnHideKavo();
    void OnShowMSG(std::string_view title);
    void OnHideMSG(std::string_view title);
    void ShowTip(std::string_view tip);
    void SetAudio();
    void OnTjCustom(std::string_view eventId);
    void OnTjCustom(std::string_view eventId, std::string_view key, std::string_view value);
    void OnTjStartLevel(int level);
    void OnTjStartWin(int level);
    void OnTjLevelFail(int level);
    void OnShowBtnByChanel(engine::Button* fkBtn, engine::Button* moreGameBtn, engine::Button* yhBtn,
                           engine::Button* ysBtn, engine::SceneObject* fkPanel, engine::Text* oppoText);

    bool banner_hide_pending() const;

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    void ShowInterstitial(std::string_view title, int level);
    void SetMusic(bool on);
    engine::Routine HideBannerSoon();
    engine::RoutineHandle bannerHide;
};

}  // namespace zelk
