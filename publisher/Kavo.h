#pragma once
// The publisher SDK's wrapper: four managers that call the SDK's bridge methods by name and read
// the messages it sends back (advertisement results, the remote configuration). Nothing here
// knows which back end answers.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/external/PublisherBridge.h"

namespace engine {
class UIRect;
}

namespace zelk::Kavo {

// The receiver name the SDK sends its messages to.
inline constexpr std::string_view receiverName = "PublisherSdk";

enum class ADResult { NotReady = -1, Success = 0, Failed = 1 };

struct ADParam {
    std::string palatformName;
    std::string msg;
    std::string adName;
    std::string adType;
    std::string tradeId;
    std::string sid;
    std::string openType;
    int adResult = 1;
    int isPlayAgain = 1;
    int code = 0;
    int ecpm = 0;
    int rewardStatus = 0;
    int status = 0;

    // A JSON object keyed by field name; missing fields keep their defaults. None (with `error`)
    // for a text that is not such an object or a field of the wrong kind.
    static std::optional<ADParam> Parse(std::string_view text, std::string* error = nullptr);
    ADResult result() const;
};

using ADCallback = std::function<void(ADResult, const ADParam&)>;
using AdStartCallback = std::function<void(bool playEnable, std::string_view adName)>;
using GameConfigCallback = std::function<void(bool result)>;

class ADManager {
public:
    static ADManager& Instance();

    void OpenAd(std::string_view adName, ADCallback callback = {}, AdStartCallback adStartCallback = {});
    bool IsAdReady(std::string_view adName);
    // Over the screen area of `rect` (whole pixels, from the screen's top left); none gives 0s.
    void OpenYsAd(const engine::UIRect* rect, std::string_view adName);
    void OpenYsAdWhenReady(engine::Ref<engine::UIRect> rect, std::string_view adName);
    void CloseAd(std::string_view adName);
    bool IsAdBeOpenInLevel(std::string_view adName, int level);

    // The SDK's result message.
    void VideoCallBack(std::string_view text);

    bool HasCallback(std::string_view adName) const { return callbacks.find(adName) != callbacks.end(); }
    bool IsWaiting(std::string_view adName) const;
    void Reset();  // forgets callbacks and waits (a new session)

private:
    friend engine::Routine WhenReady(std::string adName);
    std::map<std::string, ADCallback, std::less<>> callbacks;
    std::map<std::string, AdStartCallback, std::less<>> startCallbacks;
    struct Wait {
        engine::Ref<engine::UIRect> rect;
        engine::RoutineHandle routine;
    };
    std::map<std::string, Wait, std::less<>> waits;
};

class CoreManager {
public:
    static CoreManager& Instance();

    std::string GetChannel();
    std::string GetAppid();
    std::string GetLsn();
    std::string GetBuyUserId();
    std::string GetCustomSwitch(std::string_view key);
    std::string getConfigOrbeltValue(std::string_view key);
    void InitGameConfig(std::string_view version);
    void SetOnNewConfigFectched(GameConfigCallback callback);
    std::string GetConfigValue(std::string_view key);
    void OpenPrivacyPolicy();
    void OpenUserAgreementByWeb();
    void OpenFeedback();
    void OpenActivityWeb(std::string_view url, std::string_view title);

    // The SDK's configuration answer: "0" is fetched.
    void GetGameConfigCallBack(std::string_view text);
    void Reset() { configCallback = {}; }

private:
    GameConfigCallback configCallback;
};

class TjManager {
public:
    static TjManager& Instance();

    void TJCustomEvent(std::string_view eventId);
    void TJCustomEvent(std::string_view eventId, const engine::BridgeMap& attributes);
    void StartLevel(std::string_view level);
    void FinishLevel(std::string_view level, std::string_view score);
    void FailLevel(std::string_view level, std::string_view score);
};

class PayManager {
public:
    static PayManager& Instance();

    bool IsSupportExit();
    void OpenExitGame();
    void OpenMoreGame();
};

// Every manager forgets what it waits for; for tests and a new world.
void ResetAll();

}  // namespace zelk::Kavo
