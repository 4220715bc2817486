#pragma once
// The advertisement, statistics and channel facade. Until the publisher bridge is wired in, the
// members the game already calls exist here and answer as an offline build would.
#include <functional>
#include <string>
#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class SceneObject;
}

namespace zelk {

class DNKavoManager : public engine::Behaviour {
public:
    ZELK_COMPONENT(DNKavoManager)

    static engine::Ref<DNKavoManager> instance;

    engine::Ref<engine::AudioSource> BGM;  // the background music

    // Music on exactly when the stored preference "Sound" is 1.
    void SetAudio();

    // Channel tests: equals "sucai" or "common"; contains `channel`.
    static bool GetChannel();
    static bool GetChannel(std::string_view channel);

    void CheckAdReady(std::string_view title, engine::SceneObject* btn);
    bool CheckAdReady(std::string_view title);
    void ShowAdBanner();
    void HideAdBanner();
    void OnShowKavo();
    void OnHideKavo();
    void OnTjCustom(std::string_view eventId);
    void OnTjCustom(std::string_view eventId, std::string_view key, std::string_view value);
    void OnShowAdPlaque(std::string_view title, int level);
    void OnShowAdPlaqueNoOppo(std::string_view title, int level);
    // Rewarded video: `callback` after a completed one, `failcallback` (if any) after a failed one;
    // not ready, only a tip.
    void OnShowAd(std::string_view title, std::function<void()> callback, std::function<void()> failcallback = {});
    void ShowTip(std::string_view tip);

protected:
    void awake() override;
    void start() override;
};

}  // namespace zelk
