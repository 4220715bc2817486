/*
 * Moves play from one level scene to the next by adding each level to the main scene and unloading
 * it again. The completed-level count, wrapped to the chosen funnel's length, gives the current
 * level, and the funnel turns that into a build index. Each transition routine clears sceneLoaded,
 * waits for the unload, then waits for the load and passes it to Activate, which sets sceneLoaded
 * again only for a valid scene. The scene to unload must be picked before the progress or the
 * funnel changes. While standaloneScene is set, that file is loaded in place of the funnel's
 * scenes.
 */
#include "game/LevelManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/content/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/external/Services.h"
#include "engine/services/JsonParse.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "game/SaveManager.h"
#include "game/UIControl.h"
#include "presentation/UITransition.h"
#include "publisher/DNKavoManager.h"
#include "publisher/Kavo.h"

namespace zelk {

using namespace engine;

void LevelFunnel::reflect(Fields<LevelFunnel>& f) {
    f.field("configValue", &LevelFunnel::configValue)
        .field("sceneNumbers", &LevelFunnel::sceneNumbers)
        .field("mapGO", &LevelFunnel::mapGO);
}

std::string LevelFunnel::to_string() const { return "LevelFunnel " + configValue; }

// With sceneNumbers {5, 3}, level 0 gives build index 6, while level 7 is reported and falls back
// to the second entry, build index 4.
int LevelFunnel::GetSceneNo(int levelNo) const {
    if (levelNo >= 0 && levelNo < levelCount()) return sceneNumbers[static_cast<size_t>(levelNo)] + 1;
    const std::string message = "levelNo " + std::to_string(levelNo) + " is out of range";
    Log::error(message);
    GameControl::SubmitErrorToGA(ErrorSeverity::Error, message, to_string());
    // The second entry, as the game has always fallen back to; a funnel too short for it has none.
    if (levelCount() > 1) return sceneNumbers[1] + 1;
    // A funnel of one level falls back to that level; an empty one gives build index 2, the lowest
    // index that SceneNo accepts for a level.
    return levelCount() == 1 ? sceneNumbers[0] + 1 : 2;
}

void LevelManager::reflect(Fields<LevelManager>& f) {
    f.field("showABIndicator", &LevelManager::showABIndicator)
        .state("receivedFromGA", &LevelManager::receivedFromGA)
        .state("loadedFromSave", &LevelManager::loadedFromSave)
        .state("abIndicatorString", &LevelManager::abIndicatorString)
        .state("currentLevelNo", &LevelManager::currentLevelNo)
        .state("totalLevelsCompleted", &LevelManager::totalLevelsCompleted)
        .state("highestLevelCompleted", &LevelManager::highestLevelCompleted)
        .state("chosenFunnel", &LevelManager::chosenFunnel)
        .field("levelFunnels", &LevelManager::levelFunnels)
        .state("sceneLoaded", &LevelManager::sceneLoaded)
        .state("loadingMessageShown", &LevelManager::loadingMessageShown)
        .state("loadingCountdown", &LevelManager::loadingCountdown);
}
ZELK_REGISTER(LevelManager)

int LevelManager::standaloneLevelNo = 0;
std::string LevelManager::standaloneScene;

namespace {
// Null both without a game controller and when the controller has no level manager, so the static
// getters below work in a level scene that runs without the main scene.
LevelManager* sequencer() { return GameControl::inst ? GameControl::inst->levelManager.get() : nullptr; }
}  // namespace

bool LevelManager::SceneLoaded() {
    LevelManager* m = sequencer();
    return m && m->sceneLoaded;
}

int LevelManager::CurrentLevelNo() {
    LevelManager* m = sequencer();
    return m ? m->currentLevelNo : standaloneLevelNo;
}

// The chosen index can point outside the list, for instance when no funnels are set up, so callers
// must handle null.
const LevelFunnel* LevelManager::funnel() const {
    if (chosenFunnel < 0 || chosenFunnel >= static_cast<int>(levelFunnels.size())) return nullptr;
    return &levelFunnels[static_cast<size_t>(chosenFunnel)];
}

// Restores progress from a save. With a funnel of 30 levels, x = 12 and y = 10 bring the total
// down to 10, while x = 47 and y = 30 keep 47, because a finished funnel lets the total grow past
// its length.
void LevelManager::LevelSaveInfo(SaveInfo info) {
    totalLevelsCompleted = info.x;
    highestLevelCompleted = info.y;
    const LevelFunnel* f = funnel();
    if (f && info.y < f->levelCount()) totalLevelsCompleted = std::min(info.x, info.y);
    UpdateCurrentLevelNo();
}

// An index outside the funnel list selects funnel 0 and leaves loadedFromSave as it was, so
// BuildABString does not credit the save for it. The current level is worked out again because
// funnels can differ in length.
void LevelManager::ChosenFunnel(int value) {
    if (value >= 0 && value < static_cast<int>(levelFunnels.size())) {
        chosenFunnel = value;
        loadedFromSave = true;
    } else {
        chosenFunnel = 0;
    }
    UpdateCurrentLevelNo();
}

// Must run after each change to the total or to the funnel, since currentLevelNo is derived from
// both. An empty or missing funnel leaves the old number in place, which also avoids dividing by
// zero.
void LevelManager::UpdateCurrentLevelNo() {
    if (!standaloneScene.empty()) {
        currentLevelNo = standaloneLevelNo;
        return;
    }
    const LevelFunnel* f = funnel();
    const int count = f ? f->levelCount() : 0;
    if (count <= 0) return;
    // Floor division, so a negative count (a step back from the first level) wraps too.
    int zone = totalLevelsCompleted / count;
    // Integer division rounds toward zero, so with 30 levels a total of -1 first gives zone 0;
    // lowering it to -1 makes the current level -1 + 30 = 29. A total of 30 gives zone 1 and level
    // 0.
    if (totalLevelsCompleted % count != 0 && totalLevelsCompleted < 0) --zone;
    currentLevelNo = totalLevelsCompleted - count * zone;
}

AssetRef<Template> LevelManager::CampaignMap() const {
    const LevelFunnel* f = funnel();
    return f ? f->mapGO : AssetRef<Template>();
}

std::string LevelManager::CurrentSceneName() const {
    const LevelFunnel* f = funnel();
    if (!f || f->levelCount() == 0) return "funnel " + std::to_string(chosenFunnel) + " not found";
    // Read without the report: the report itself asks for this name.
    const int no = currentLevelNo >= 0 && currentLevelNo < f->levelCount() ? currentLevelNo : (f->levelCount() > 1 ? 1 : 0);
    const int n = f->sceneNumbers[static_cast<size_t>(no)] + 1;
    SceneManager& scenes = world().extension<SceneManager>();
    // Level scenes inside the build list are named by number alone; other indices need a lookup,
    // which gives an empty name if it finds no valid scene.
    if (n >= 2 && n < scenes.build_count()) return "Scene " + std::to_string(n);
    Scene s = scenes.scene_by_build_index(n);
    return s.valid() ? s.name() : std::string();
}

// Takes the funnel choice from remote configuration at most once: after a match, receivedFromGA
// blocks further lookups. A value that matches no funnel changes nothing, so a later call tries
// again. With a single funnel there is nothing to choose.
void LevelManager::GetGAConfigs() {
    if (!receivedFromGA && levelFunnels.size() > 1) {
        Analytics& analytics = Services::analytics();
        std::optional<std::string> value;
        if (analytics.remote_configs_ready()) value = analytics.remote_config_value("LevelFunnel");
        // The publisher's remote configuration carries the value too; it answers once fetched.
        if (!value && DNKavoManager::instance) {
            // Asked only when analytics gave no value, so analytics wins if both have one. An
            // empty answer counts as no value.
            std::string published = Kavo::CoreManager::Instance().GetConfigValue("LevelFunnel");
            if (!published.empty()) value = std::move(published);
        }
        if (value) {
            for (size_t i = 0; i < levelFunnels.size(); ++i) {
                if (levelFunnels[i].configValue != *value) continue;
                chosenFunnel = static_cast<int>(i);
                receivedFromGA = true;
                break;
            }
        }
    }
    BuildABString();
}

// A remote choice is named ahead of a saved one because GetGAConfigs overwrites the funnel that
// the save selected.
void LevelManager::BuildABString() {
    const std::string n = std::to_string(chosenFunnel);
    if (receivedFromGA)
        abIndicatorString = "config received from GA, using Funnel " + n;
    else if (loadedFromSave)
        abIndicatorString = "config loaded from Save, using Funnel " + n;
    else
        abIndicatorString = "no config received using Funnel " + n;
}

int LevelManager::SceneNo(int levelNo) const {
    if (!standaloneScene.empty()) return 0;  // the level file is played, whatever its number
    const LevelFunnel* f = funnel();
    const int n = f ? f->GetSceneNo(levelNo) : 2;
    // Build index 1 is the main scene, so a level must lie from 2 up to the end of the build list.
    // Anything else is reported and replaced by 2.
    if (n >= 2 && n < world().extension<SceneManager>().build_count()) return n;
    const std::string message = "SceneNo out of range " + std::to_string(n);
    Log::warning(message);
    GameControl::SubmitErrorToGA(ErrorSeverity::Error, message, to_string());
    return 2;
}

Scene LevelManager::LevelScene(int buildIndex) const {
    // The level scene this sequencer loaded is the one to leave, even when the numbers disagree
    // (a special level asked for twice); a level loaded by other means is found by its index.
    if (levelScene.is_loaded() || !standaloneScene.empty()) return levelScene;
    return world().extension<SceneManager>().scene_by_build_index(buildIndex);
}

// Finds the scene that holds this object and makes it active, so that the active scene is not the
// level about to be unloaded.
void LevelManager::MakeMainSceneActive() {
    SceneManager& scenes = world().extension<SceneManager>();
    const int own = object().scene();
    for (int i = 0; i < scenes.scene_count(); ++i)
        if (scenes.scene_at(i).id == own) {
            scenes.set_active_scene(scenes.scene_at(i));
            return;
        }
}

std::shared_ptr<SceneLoad> LevelManager::LoadLevelScene(int buildIndex) {
    SceneManager& scenes = world().extension<SceneManager>();
    // Additive mode keeps the main scene, and this sequencer with it, alive beside the level.
    std::shared_ptr<SceneLoad> op = standaloneScene.empty() ? scenes.load_async(buildIndex, LoadMode::Additive)
                                                            : scenes.load_file_async(standaloneScene, LoadMode::Additive);
    // Recorded at once so that LevelScene can refer to a load still in progress; Activate reads it
    // again when the load ends.
    levelScene = op ? op->scene() : Scene{};
    return op;
}

// Called once per transition, before the unload. The half second therefore covers the unload and
// the load together, and the message appears at most once for both.
void LevelManager::StartLoadingCountdown() {
    loadingCountdown = 0.5f;
    loadingMessageShown = false;
    // The cover hides the empty frame between two levels; the level start lifts it.
    if (UIControl::inst && UIControl::inst->foregroundPanel && !UIControl::inst->foregroundPanel->object().active_self())
        UIControl::ShowUIElement(UIControl::inst->foregroundPanel);
}

// Polls once a frame and also returns when the operation is null or has failed, so callers must
// check the result themselves; Activate does this for loads.
Routine LevelManager::Await(std::shared_ptr<SceneLoad> op) {
    while (op && !op->is_done() && !op->failed()) {
        if (!loadingMessageShown) {
            if (loadingCountdown < 0) {
                loadingMessageShown = true;
                Log::info("Show loading message");
                if (UIControl::inst) UIControl::ShowUIElement(UIControl::inst->loadingMessage);
            } else {
                loadingCountdown -= Time::delta();
            }
        }
        co_await NextFrame{};
    }
}

// The last step of each transition. It makes the level the active scene before raising
// sceneLoaded, so code that waits for the flag finds the right scene active.
void LevelManager::Activate(const std::shared_ptr<SceneLoad>& load) {
    if (load) levelScene = load->scene();  // a load names its scene once it has built it
    if (!load || load->failed() || !levelScene.valid()) {
        // Without a level scene nothing can start; the level-start sequence keeps waiting.
        Log::error("the level scene could not be loaded");
        return;
    }
    world().extension<SceneManager>().set_active_scene(levelScene);
    sceneLoaded = true;
}

void LevelManager::start() { start_routine(Start()); }

Routine LevelManager::Start() {
    // Settings come first because the progress and the funnel they may restore decide which scene
    // is loaded below.
    SaveManager::LoadSettings();
    Log::error("LoadSettings");
    sceneLoaded = false;
    // The total never starts below the highest completed level: a total of 3 with a highest of 8
    // starts at 8.
    totalLevelsCompleted = std::max(totalLevelsCompleted, highestLevelCompleted);
    UpdateCurrentLevelNo();
    const int n = SceneNo(currentLevelNo);
    StartLoadingCountdown();
    std::shared_ptr<SceneLoad> load = LoadLevelScene(n);
    co_await start_routine(Await(load));
    Activate(load);
}

void LevelManager::LoadNextScene(int levelCount) { start_routine(LoadNextSceneCR(levelCount)); }

// Advances by levelCount levels, where 2 steps over one level. The order matters: the scene to
// leave is worked out from the old level number and funnel, and only then may GetGAConfigs switch
// funnels and UpdateCurrentLevelNo move on.
Routine LevelManager::LoadNextSceneCR(int levelCount) {
    const bool standalone = !standaloneScene.empty();
    if (!standalone) {
        totalLevelsCompleted += levelCount;
        const LevelFunnel* f = funnel();
        // Capped at the funnel's length while the total keeps growing: in a funnel of 30, a total
        // of 31 stores 30 here and plays level 1.
        highestLevelCompleted = std::min(totalLevelsCompleted, f ? f->levelCount() : totalLevelsCompleted);
    }
    sceneLoaded = false;
    MakeMainSceneActive();
    // While a special level is in play, currentLevelNo still names the main level the player came
    // from, so the scene to unload is looked up by the special level instead.
    const bool special = GameControl::inst && GameControl::inst->mainToSpecial;
    StartLoadingCountdown();
    std::shared_ptr<SceneLoad> unload =
        world().extension<SceneManager>().unload_async(LevelScene(SceneNo(special ? GameControl::GetSpecialLevel() : currentLevelNo)));
    GetGAConfigs();
    co_await start_routine(Await(unload));
    UpdateCurrentLevelNo();
    // Saved before the load begins, so the new progress does not depend on the load succeeding.
    SaveManager::SaveSettings();
    std::shared_ptr<SceneLoad> load = LoadLevelScene(SceneNo(currentLevelNo));
    co_await start_routine(Await(load));
    Activate(load);
}

void LevelManager::ReloadScene(bool isSpecial, bool isBack) { start_routine(ReloadSceneCR(isSpecial, isBack)); }

// Leaves the special or the current level and loads one of the two without changing progress. A
// special level is loaded again unless isBack is set, which returns to the current level.
Routine LevelManager::ReloadSceneCR(bool isSpecial, bool isBack) {
    sceneLoaded = false;
    StartLoadingCountdown();
    const int special = GameControl::GetSpecialLevel();
    const int left = isSpecial ? special : currentLevelNo;
    co_await start_routine(Await(world().extension<SceneManager>().unload_async(LevelScene(SceneNo(left)))));
    const int next = !isSpecial || isBack ? currentLevelNo : special;
    std::shared_ptr<SceneLoad> load = LoadLevelScene(SceneNo(next));
    co_await start_routine(Await(load));
    Activate(load);
}

void LevelManager::LoadIndexScene(int levelIndex) { start_routine(LoadSceneCR(levelIndex)); }

// Loads a level by its funnel position and leaves currentLevelNo alone, so code that must know
// which level is really in play also has to look at mainToSpecial.
Routine LevelManager::LoadSceneCR(int levelIndex) {
    sceneLoaded = false;
    MakeMainSceneActive();
    StartLoadingCountdown();
    co_await start_routine(Await(world().extension<SceneManager>().unload_async(LevelScene(SceneNo(currentLevelNo)))));
    const LevelFunnel* f = funnel();
    std::shared_ptr<SceneLoad> load = LoadLevelScene(f && standaloneScene.empty() ? f->GetSceneNo(levelIndex) : 2);
    co_await start_routine(Await(load));
    Activate(load);
}

bool scene_file_holds_level(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // A file that cannot be measured or exceeds 64 MiB is answered with false before any of it is
    // read.
    if (ec || size > (64u << 20)) return false;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json scene;
    if (parse_json_text(text.str(), scene) || !scene.is_object() || !scene.contains("objects")) return false;
    // Level runtimes sit on root objects or their children; a walk with an explicit stack.
    std::vector<const nlohmann::json*> pending{&scene["objects"]};
    // The stack holds pointers into the parsed document, which stay valid because the document is
    // not changed during the walk. Entries that are not arrays or objects are skipped.
    while (!pending.empty()) {
        const nlohmann::json* list = pending.back();
        pending.pop_back();
        if (!list->is_array()) continue;
        for (const nlohmann::json& o : *list) {
            if (!o.is_object()) continue;
            if (auto c = o.find("components"); c != o.end() && c->is_array())
                for (const nlohmann::json& component : *c)
                    if (component.is_object() && component.value("type", std::string()) == "LevelControl") return true;
            if (auto children = o.find("children"); children != o.end()) pending.push_back(&*children);
        }
    }
    return false;
}

bool play_level_alone(World& world, const std::filesystem::path& file) {
    SceneManager& scenes = world.extension<SceneManager>();
    // Index 1 exists only if the build list has at least two scenes.
    if (scenes.build_count() < 2) return false;
    // Set before the main scene loads, because the sequencer's Start reads it to decide what to
    // load.
    LevelManager::standaloneScene = file.string();
    return scenes.load_async(1, LoadMode::Single) != nullptr;
}

// Goes one level back in funnel play, since LoadNextSceneCR adds one again: a total of 7 drops to
// 5 and becomes 6. From 0 it reaches -1, which wraps to the funnel's last level.
void LevelManager::LoadLastScene() {
    totalLevelsCompleted -= 2;
    LoadNextScene(1);
}

}  // namespace zelk
