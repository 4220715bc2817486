#include "game/LevelManager.h"

#include "engine/content/SceneManager.h"
#include "engine/core/World.h"
#include "game/GameControl.h"

namespace zelk {

using namespace engine;

void LevelManager::reflect(Fields<LevelManager>& f) {
    f.field("currentLevelNo", &LevelManager::currentLevelNo).state("sceneLoaded", &LevelManager::sceneLoaded)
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
