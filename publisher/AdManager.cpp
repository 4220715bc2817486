/*
 * Registers the interstitial timer's data with the engine: the interval and the application key as
 * fields, the loading, playing and reward flags and both time marks as state. Nothing here changes
 * these values.
 */
#include "publisher/AdManager.h"

namespace zelk {

void AdManager::reflect(engine::Fields<AdManager>& f) {
    f.field("adTimer", &AdManager::adTimer)
        .field("appKey", &AdManager::appKey)
        .state("lastAdShown", &AdManager::lastAdShown)
        .state("interstitialLoading", &AdManager::interstitialLoading)
        .state("interstitialPlaying", &AdManager::interstitialPlaying)
        .state("rewardFailed", &AdManager::rewardFailed)
        .state("rewardAdPlaying", &AdManager::rewardAdPlaying)
        .state("rewardGranted", &AdManager::rewardGranted)
        .state("bannerIsLoaded", &AdManager::bannerIsLoaded)
        .state("interstitialLoadStartTime", &AdManager::interstitialLoadStartTime);
}
ZELK_REGISTER(AdManager)

}  // namespace zelk
