#include "game/LevelManager.h"

#include <algorithm>

#include "engine/content/SceneManager.h"
#include "engine/core/World.h"
#include "game/GameControl.h"

namespace zelk {

using namespace engine;

void LevelManager::reflect(Fields<LevelManager>& f) {
    f.field("currentLevelNo", &LevelManager::currentLevelNo)
        .state("sceneLoaded", &LevelManager::sceneLoaded)
        .state("totalLevelsCompleted", &LevelManager::totalLevelsCompleted)
        .state("highestLevelCompleted", &LevelManager::highestLevelCompleted)
        .state("chosenFunnel", &LevelManager::chosenFunnel)
        .state("loadedFromSave", &LevelManager::loadedFromSave)
        .state("abIndicatorString", &LevelManager::abIndicatorString);
}
ZELK_REGISTER(LevelManager)

bool LevelManager::SceneLoaded() {
    LevelManager* m = GameControl::inst ? GameControl::inst->levelManager.get() : nullptr;
    return m && m->sceneLoaded;
}

int LevelManager::standaloneLevelNo = 0;

int LevelManager::CurrentLevelNo() {
    LevelManager* m = GameControl::inst ? GameControl::inst->levelManager.get() : nullptr;
    return m ? m->currentLevelNo : standaloneLevelNo;
}

void LevelManager::LevelSaveInfo(SaveInfo info) {
    totalLevelsCompleted = info.x;
    highestLevelCompleted = info.y;
    if (info.y < funnelLevelCount) totalLevelsCompleted = std::min(info.x, info.y);
}

void LevelManager::ChosenFunnel(int funnel) {
    if (funnel >= 0 && funnel < funnelCount) {
        chosenFunnel = funnel;
        loadedFromSave = true;
    } else {
        chosenFunnel = 0;
    }
}

std::string LevelManager::CurrentSceneName() const {
    Scene active = world().extension<SceneManager>().active_scene();
    return active.valid() ? active.name() : std::string();
}

void replay_active_scene(World& world) {
    SceneManager& scenes = world.extension<SceneManager>();
    Scene active = scenes.active_scene();
    if (active.valid() && !active.file().empty()) scenes.load_file_async(active.file(), LoadMode::Single);
}

// Until the sequencer exists, replaying the level loads the active scene's file again.
void LevelManager::ReloadScene(bool, bool) { replay_active_scene(world()); }

}  // namespace zelk
