#pragma once
// The game controller: the single hub through which every part reaches the current level and the
// game mode. It starts, runs and ends levels, holds the money and relays the scanner's rectangle.
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/ListenerList.h"
#include "engine/external/Analytics.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class LevelControl;
class LevelManager;
class PlayerInput;
class AdManager;
class SkinManager;
class MapControl;

// The scanner broadcast: on/off and the rectangle (left, bottom, right, top) in the tool camera's
// viewport; (0, 0, 0, 0) when switched off without one.
using ScannerUpdate = std::function<void(bool scannerOn, engine::Vec4 scannerBounds)>;

// Thousands of scanner-aware surfaces listen, removing themselves when disabled, and the list runs
// every frame of a drag.
using ScannerListeners = engine::ListenerList<bool, engine::Vec4>;

class GameControl : public engine::Behaviour {
public:
    ZELK_COMPONENT(GameControl)

    enum class GameMode { Waiting = 0, Scanning = 1, Shooting = 2, Swapping = 3 };

    std::string googlePlayBundleID;  // a setting supplied with the build
    static engine::Ref<GameControl> inst;
    engine::Ref<LevelManager> levelManager;
    engine::Ref<PlayerInput> playerInput;
    engine::Ref<AdManager> adManager;
    engine::Ref<SkinManager> skinManager;
    engine::Ref<engine::SceneObject> defaultBackground;
    engine::Ref<engine::Camera> defaultCamera;
    engine::Ref<engine::SceneObject> defaultCameraWrapper;
    engine::Ref<engine::SceneObject> defaultLighting;
    static engine::Ref<engine::SceneObject> activeBackground;
    static engine::Ref<engine::Camera> activeCamera;
    static engine::Ref<engine::SceneObject> activeLighting;
    static engine::Ref<engine::SceneObject> activeCameraWrapper;
    static ScannerListeners OnScannerUpdate;
    int totalRescued = 0;
    int totalScore = 0;
    bool alreadyRated = false;
    bool ratingOffered = false;  // the rating prompt is offered once a run
    int LevelMoney = 0;
    bool mainToSpecial = false;

    // Static operations, acting on inst.
    static LevelControl* CurrentLevel();
    static GameMode currentMode();
    static void SetMode(GameMode newMode);
    static bool InitialTouch();
    static void RewardAccepted(bool accepted);
    static void SetScannerBounds(engine::Vec4 scannerBounds);
    static void DeactivateScanner();
    static void DeactivateScanner(engine::Vec4 scannerBounds);
    static void LevelOutcome(bool victory);
    static void SubmitErrorToGA(engine::ErrorSeverity severity, std::string_view inMessage, std::string_view messageFrom);

    // The stored coin balance ("Money"); every write is stored at once.
    static int PlayerMoney();
    static void SetPlayerMoney(int money);

    // Pending special levels, stored as ";5;11": the first one (0 when none), and that one dropped.
    static int GetSpecialLevel();
    static void RemoveSpecialLevel();

    void StartLevel(LevelControl* newLevel);
    void RunLevel();
    void StopAll() { stop_all_routines(); }

    // The outcome flow: victory and failure, the skin offer, the rating prompt, and the buttons
    // that end them.
    engine::Routine Victory();
    engine::Routine Fail();
    engine::Routine ClaimSkin();
    engine::Routine AndroidRateUs();
    void LoadNext();
    void GetMoreCoin();
    void LevelFinishSetUI(int LevelCount);
    void OnClickGoToSpecailLevel();
    void NoGoToSpecailLevel();
    void GoToSpecailLevelMain();
    void OnTryAgain();
    // Hides every panel of the outcome flow at once (the in-game restart leaves from any of them).
    void HideOutcomeUI();

    // The skin offer's price: 40 % of the skin's price, the whole number below.
    static int OfferPrice(std::string_view price);
    // A whole number written as text; 0 when the text is none.
    static int ReadWholeNumber(std::string_view text);

    bool reward_rejected() const { return rewardRejected; }
    bool reward_accepted() const { return rewardAccepted; }
    bool reward_show() const { return rewardShow; }

protected:
    void awake() override;
    void on_destroy() override;

private:
    engine::Routine LoadLevel();
    engine::Routine RunLevelCR();
    float ShowCoinPanel();
    // The campaign map's part of the victory flow: the district of the zone just played liberated,
    // the rescued count stepping up, and the campaign's end after the last district.
    engine::Routine CampaignMapCR(MapControl& map);
    int MapZone() const;
    void CoinFlight(std::function<void()> then);
    void ContinueAfterPayout(int payout);
    void SetCoinPanelAnimation(bool on);

    engine::Ref<LevelControl> thisLevel;
    GameMode gameMode = GameMode::Waiting;
    bool initialTouch = false;
    bool rewardRejected = false;
    bool rewardAccepted = false;
    bool rewardShow = false;
    // The special-level panel takes one answer: a second press while the video plays would
    // advance the progress twice.
    bool specialLevelAnswered = false;
};
ZELK_ENUM(GameControl::GameMode, Waiting, Scanning, Shooting, Swapping)

using GameMode = GameControl::GameMode;

}  // namespace zelk
