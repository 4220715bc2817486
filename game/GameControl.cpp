/*
 * Takes a level from loaded to decided. StartLevel picks the scenery and starts LoadLevel, which
 * waits for the UI and scene and then shows the start screen; RunLevel plays the entry walk and
 * opens play by setting the mode; LevelOutcome closes play and starts the victory or fail routine.
 * These steps share thisLevel and gameMode, which static accessors expose even when there is no
 * instance. The routines span many frames, so after waits in which the level or UI may go, they
 * check them again before use.
 */
#include "game/GameControl.h"

#include <algorithm>
#include <charconv>

#include "campaign/SkinManager.h"
#include "characters/PlayerCharacter.h"
#include "engine/Engine.h"
#include "engine/content/SceneManager.h"
#include "engine/math/Scalar.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/external/Services.h"
#include "engine/input/Input.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/Prefs.h"
#include "game/LevelControl.h"
#include "game/LevelManager.h"
#include "game/PlayerInput.h"
#include "game/SaveManager.h"
#include "game/UIControl.h"
#include "presentation/AudioManager.h"
#include "presentation/UITransition.h"
#include "publisher/AdManager.h"
#include "publisher/DNKavoManager.h"
#include "tools/ChangeTool.h"

namespace zelk {

using namespace engine;

Ref<GameControl> GameControl::inst;
// StartLevel sets these four active references. They are static and on_destroy clears just inst,
// so they are not tied to one GameControl's lifetime.
Ref<SceneObject> GameControl::activeBackground;
Ref<Camera> GameControl::activeCamera;
Ref<SceneObject> GameControl::activeLighting;
Ref<SceneObject> GameControl::activeCameraWrapper;
ScannerListeners GameControl::OnScannerUpdate;

// Works without an instance or level manager, so start-up failures can be reported too; the text
// then says so in place of the level name.
void GameControl::SubmitErrorToGA(ErrorSeverity severity, std::string_view inMessage, std::string_view messageFrom) {
    if (App::is_development_host()) return;  // reports from the developers' own runs would only be noise
    std::string text;
    LevelManager* manager = inst ? inst->levelManager.get() : nullptr;
    if (manager)
        text = "level" + manager->CurrentSceneName() + " " + std::string(inMessage) + " " + std::string(messageFrom);
    else
        text = "no level manager " + std::string(inMessage) + " " + std::string(messageFrom);
    Services::analytics().error_event(severity, text);
}

// The balance lives in the preferences, not in a field, so it does not depend on an instance. A
// player without a stored balance has 0.
int GameControl::PlayerMoney() { return engine::prefs().get_int("Money", 0); }
void GameControl::SetPlayerMoney(int money) { engine::prefs().set_int("Money", money); }

void GameControl::reflect(Fields<GameControl>& f) {
    f.field("googlePlayBundleID", &GameControl::googlePlayBundleID)
        .field("levelManager", &GameControl::levelManager)
        .field("playerInput", &GameControl::playerInput)
        .field("adManager", &GameControl::adManager)
        .field("skinManager", &GameControl::skinManager)
        .field("defaultBackground", &GameControl::defaultBackground)
        .field("defaultCamera", &GameControl::defaultCamera)
        .field("defaultCameraWrapper", &GameControl::defaultCameraWrapper)
        .field("defaultLighting", &GameControl::defaultLighting)
        .state("thisLevel", &GameControl::thisLevel)
        .state("gameMode", &GameControl::gameMode)
        .state("initialTouch", &GameControl::initialTouch)
        .state("rewardRejected", &GameControl::rewardRejected)
        .state("rewardAccepted", &GameControl::rewardAccepted)
        .state("totalRescued", &GameControl::totalRescued)
        .state("totalScore", &GameControl::totalScore)
        .state("alreadyRated", &GameControl::alreadyRated)
        .state("LevelMoney", &GameControl::LevelMoney)
        .state("rewardShow", &GameControl::rewardShow)
        .state("mainToSpecial", &GameControl::mainToSpecial)
        .state("ratingOffered", &GameControl::ratingOffered);
    // UICall looks actions up by these strings, so content that binds a button relies on their
    // exact spelling.
    f.action("LoadNext", &GameControl::LoadNext)
        .action("GetMoreCoin", &GameControl::GetMoreCoin)
        .action("OnClickGoToSpecailLevel", &GameControl::OnClickGoToSpecailLevel)
        .action("NoGoToSpecailLevel", &GameControl::NoGoToSpecailLevel)
        .action("GoToSpecailLevelMain", &GameControl::GoToSpecailLevelMain)
        .action("OnTryAgain", &GameControl::OnTryAgain);
}
ZELK_REGISTER(GameControl)

namespace {

// Takes the component on the same object, else the first in the loaded scenes.
template <class T>
void locate(Ref<T>& field, const GameControl& self) {
    // A reference set in content wins over the search.
    if (field) return;
    if (T* own = self.object().template get_component<T>())
        field = own;
    else
        field = self.world().template find_first<T>(true);
}

void set_active(const Ref<SceneObject>& o, bool active) {
    if (o) o->set_active(active);
}

}  // namespace

void GameControl::awake() {
    // A GameControl that fails to claim inst stops here and sets nothing up.
    if (!claim_single_instance(inst, *this)) return;
    // Looked for on this object alone. Without one, StartLevel uses the level's own scenery, and
    // the missing-script errors below go to the log but not to analytics.
    if (!levelManager) levelManager = object().get_component<LevelManager>();
    if (levelManager) {
        SaveManager::LoadSettings();
        // The analytics starter of the main scene starts the service; a remote funnel that has not
        // arrived yet is taken at a later next-level load.
        levelManager->GetGAConfigs();
        if (!adManager) adManager = world().find_first<AdManager>(true);
    }
    locate(playerInput, *this);
    if (!playerInput) {
        Log::error("Player Input Script not found");
        if (levelManager) SubmitErrorToGA(ErrorSeverity::Error, "Player Input Script not found", to_string());
    }
    locate(skinManager, *this);
    if (!skinManager) {
        Log::error("Skin Manager Script not found");
        if (levelManager) SubmitErrorToGA(ErrorSeverity::Error, "Skin Manager Script not found", to_string());
    }
}

void GameControl::on_destroy() {
    // A duplicate that never became inst must not clear the reference to the live one when it is
    // destroyed.
    if (inst.get() == this) inst.reset();
}

LevelControl* GameControl::CurrentLevel() { return inst ? inst->thisLevel.get() : nullptr; }
// Without an instance the mode reads as Waiting, which makes LevelOutcome ignore results.
GameMode GameControl::currentMode() { return inst ? inst->gameMode : GameMode::Waiting; }
bool GameControl::InitialTouch() { return inst && inst->initialTouch; }

void GameControl::SetMode(GameMode newMode) {
    if (!inst) return;
    inst->gameMode = newMode;
    // Any mode but Scanning switches the scanner off, even if it was off already, so listeners
    // must accept repeated calls.
    if (newMode != GameMode::Scanning) DeactivateScanner();
}

void GameControl::RewardAccepted(bool accepted) {
    if (!inst) return;
    // Each answer has its own flag and leaves the other alone, so a refusal can be told from no
    // answer yet, when both are false.
    if (accepted)
        inst->rewardAccepted = true;
    else
        inst->rewardRejected = true;
}

void GameControl::SetScannerBounds(Vec4 scannerBounds) {
    if (!OnScannerUpdate.empty()) OnScannerUpdate.invoke(true, scannerBounds);
}
void GameControl::DeactivateScanner() { DeactivateScanner(Vec4{}); }
void GameControl::DeactivateScanner(Vec4 scannerBounds) {
    if (!OnScannerUpdate.empty()) OnScannerUpdate.invoke(false, scannerBounds);
}

// Reads the first non-empty piece of a list separated by semicolons: ";;12;30" gives 12. The
// search ends at that piece even if it is no number, so "12a;5" gives 0, not 5. An empty text
// gives 0, which LoadLevel takes as no special level.
int GameControl::GetSpecialLevel() {
    const std::string text = engine::prefs().get_string("SpecailLevel", "");
    size_t begin = 0;
    while (begin <= text.size()) {
        // At the last piece end becomes the text's size, so begin then passes it and the loop
        // stops.
        size_t end = text.find(';', begin);
        if (end == std::string::npos) end = text.size();
        if (end > begin) {
            const std::string piece = text.substr(begin, end - begin);
            Log::error(piece);
            int value = 0;
            auto [p, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
            // A piece that is not a number counts as none rather than as garbage.
            return ec == std::errc() && p == piece.data() + piece.size() ? value : 0;
        }
        begin = end + 1;
    }
    return 0;
}

void GameControl::StartLevel(LevelControl* newLevel) {
    if (!newLevel) {
        Log::error("Trying to start a null level");
        SubmitErrorToGA(ErrorSeverity::Error, "Trying to start a null level", to_string());
        return;
    }
    // Stored before LoadLevel starts, as that routine reads the level from here.
    thisLevel = newLevel;
    LevelControl& level = *newLevel;
    if (levelManager) {
        // A custom part needs both its flag and its object; otherwise the default is used. The one
        // not chosen is switched off, so two backgrounds, cameras or lightings do not show
        // together. With neither at hand, the active reference keeps its former value.
        if (level.useCustomLevelBackground && level.customLevelBackground) {
            set_active(defaultBackground, false);
            level.customLevelBackground->set_active(true);
            activeBackground = level.customLevelBackground;
        } else if (defaultBackground) {
            set_active(level.customLevelBackground, false);
            defaultBackground->set_active(true);
            activeBackground = defaultBackground;
        }
        if (level.useCustomLevelCamera && level.customLevelCamera) {
            if (defaultCamera) defaultCamera->object().set_active(false);
            level.customLevelCamera->object().set_active(true);
            activeCamera = level.customLevelCamera;
            // The wrapper follows the camera's choice, so the two active references stay a pair.
            activeCameraWrapper = level.mainCamWrapper;
        } else if (defaultCamera) {
            if (level.customLevelCamera) level.customLevelCamera->object().set_active(false);
            defaultCamera->object().set_active(true);
            activeCamera = defaultCamera;
            activeCameraWrapper = defaultCameraWrapper;
        }
        Ref<SceneObject> lighting;
        if (level.useCustomLevelLighting && level.customLevelLighting) {
            set_active(defaultLighting, false);
            lighting = level.customLevelLighting;
        } else if (defaultLighting) {
            set_active(level.customLevelLighting, false);
            lighting = defaultLighting;
        }
        if (lighting) {
            lighting->set_active(true);
            activeLighting = lighting;
        }
    } else {
        // Without a level manager the level's own parts are used whatever its flags say, and a
        // part it lacks leaves the matching active reference empty.
        set_active(level.customLevelBackground, true);
        activeBackground = level.customLevelBackground;
        if (level.customLevelCamera) level.customLevelCamera->object().set_active(true);
        activeCamera = level.customLevelCamera;
        set_active(level.customLevelLighting, true);
        activeLighting = level.customLevelLighting;
        activeCameraWrapper = level.mainCamWrapper;
    }
    start_routine(LoadLevel());
}

Routine GameControl::LoadLevel() {
    // Also switches the scanner off, and makes LevelOutcome ignore results until RunLevelCR opens
    // play.
    SetMode(GameMode::Waiting);
    initialTouch = false;
    // The level may start before the UI has registered itself, and everything below needs it.
    co_await WaitUntil{[] { return static_cast<bool>(UIControl::inst); }};
    UIControl* ui = UIControl::inst.get();
    UIControl::ShowUIElement(ui->foregroundPanel);
    UIControl::SetAlienCounter(0);
    if (levelManager) {
        co_await WaitUntil{[] { return LevelManager::SceneLoaded(); }};
        const int no = LevelManager::CurrentLevelNo();
        // Levels are grouped in sixes: number 14 is in zone 2 at position 2, both counted from
        // zero.
        const int zone = no / 6;
        UIControl::SetProgressIndicators(no - 6 * zone, zone);
    }
    // The UI may have gone during the scene wait, so the pointer taken before it is fetched again.
    if (!UIControl::inst) co_return;
    ui = UIControl::inst.get();
    UIControl::HideUIElement(ui->loadingMessage);
    // The hide call returns the seconds to wait, so the start screen appears after the foreground
    // panel's time is up.
    co_await WaitSeconds{UIControl::HideUIElement(ui->foregroundPanel)};
    if (!UIControl::inst || !thisLevel) co_return;
    ui = UIControl::inst.get();
    ui->SetUpSkins();
    UIControl::ShowUIElement(ui->levelStartUI);
    DNKavoManager* facade = DNKavoManager::instance.get();
    // Without a special level, on an action level or when mainToSpecial is set, both offers are
    // hidden. Otherwise the left skin menu is handed to the ad check, and newStart keeps the state
    // it had.
    if (GetSpecialLevel() == 0 || thisLevel->isActionLevel || mainToSpecial) {
        set_active(ui->skinMenuLeft, false);
        set_active(ui->newStart, false);
    } else if (facade) {
        facade->CheckAdReady("skin_mfzs", ui->skinMenuLeft.get());
    }
    set_active(ui->skinMenuRight, !thisLevel->isActionLevel);
    UIControl::ShowUIElement(ui->MoneyUI);
    if (facade) {
        facade->ShowAdBanner();
        facade->OnShowKavo();
        facade->OnTjCustom("app_home_show");
    }
}

void GameControl::RunLevel() { start_routine(RunLevelCR()); }

Routine GameControl::RunLevelCR() {
    const int no = LevelManager::CurrentLevelNo();
    if (DNKavoManager* facade = DNKavoManager::instance.get()) {
        facade->OnTjCustom("self_Start", "level", std::to_string(no));
        facade->OnTjCustom("self_Start", "start", "1");
    }
    // The start events above are sent before this check, so they do not depend on a level being
    // set.
    if (!thisLevel) co_return;
    thisLevel->ShowToolChanger(true);
    // The mode changes only after this walk, so while it is still Waiting a result that arrives
    // during the walk is ignored.
    if (PlayerCharacter* player = thisLevel->levelPlayer.get()) co_await player->MoveRoute(&player->entryRoute);
    if (!thisLevel || !UIControl::inst) co_return;
    UIControl* ui = UIControl::inst.get();
    const bool action = thisLevel->isActionLevel;
    if (action) {
        if (ui->zapTutorialText) ui->zapTutorialText->text = "点击外星人消灭它";
        UIControl::ShowUIElement(ui->zapUI);
    } else {
        UIControl::ShowUIElement(ui->findUI);
        // Replaces the zero that LoadLevel showed with the level's real count.
        UIControl::SetAlienCounter(thisLevel->aliensLeft);
    }
    // The timer shows from number 18 on, which the progression event below names level019 because
    // it counts from one.
    set_active(ui->gameTimeObj, !action && LevelManager::CurrentLevelNo() > 17);
    Log::error(LevelManager::CurrentLevelNo());
    Log::error("Start1");
    // Set before the wait for a press, so play is already open while the hint is showing; the
    // first press just removes the hint and marks the touch.
    SetMode(action ? GameMode::Shooting : GameMode::Scanning);
    co_await WaitUntil{[] { return Input::pointer_went_down(); }};
    initialTouch = true;
    if (UIControl::inst) {
        UIControl::HideUIElement(UIControl::inst->zapUI);
        UIControl::HideUIElement(UIControl::inst->findUI);
    }
    if (levelManager) {
        std::string number = std::to_string(LevelManager::CurrentLevelNo() + 1);
        // Padded to three digits: number 7 is sent as level008, while a longer number is left as
        // it is.
        if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
        Services::analytics().progression_event(ProgressionStatus::Start, "level" + number);
    }
}

void GameControl::LevelOutcome(bool victory) {
    // Play must be open for a result to count. The mode is set to Waiting straight away, so a
    // second result for the same level, such as a loss just after a win, stops here and one end
    // routine runs.
    if (!inst || currentMode() == GameMode::Waiting) return;
    SetMode(GameMode::Waiting);
    if (LevelControl* level = CurrentLevel())
        if (level->changeTool) level->changeTool->HideAll();
    if (UIControl::inst) set_active(UIControl::inst->gameTimeObj, false);
    // Started on the instance because this method is static and a routine needs a component to run
    // on.
    inst->start_routine(victory ? inst->Victory() : inst->Fail());
}

}  // namespace zelk
