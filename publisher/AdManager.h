#pragma once
// The legacy interstitial timer. The game controller looks it up, but no flow calls it: every
// advertisement goes through the facade.
#include <string>

#include "engine/reflect/Reflect.h"

namespace zelk {

class AdManager : public engine::Behaviour {
public:
    ZELK_COMPONENT(AdManager)

    float adTimer = 30;  // seconds between interstitials
    float lastAdShown = 0;
    bool interstitialLoading = false;
    bool interstitialPlaying = false;
    bool rewardFailed = false;
    bool rewardAdPlaying = false;
    bool rewardGranted = false;
    bool bannerIsLoaded = false;
    float interstitialLoadStartTime = 0;
    // The advertisement network's application key: a setting supplied with the build, never code.
    std::string appKey;
};

}  // namespace zelk
