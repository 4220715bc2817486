/*
 * Copies the level manager's A/B indicator string into the text component on the same object at
 * each update. An object with no text component asks the world to destroy it as it wakes.
 */
#include "publisher/ABMessageUpdater.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/GameControl.h"
#include "game/LevelManager.h"

namespace zelk {

using namespace engine;

void ABMessageUpdater::reflect(Fields<ABMessageUpdater>& f) { f.state("text", &ABMessageUpdater::text); }
ZELK_REGISTER(ABMessageUpdater)

void ABMessageUpdater::awake() {
    text = object().get_component<Text>();
    if (!text) world().destroy(object());
}

void ABMessageUpdater::update() {
    // While the game controller or its level manager is absent, the label keeps its last text.
    if (!text || !GameControl::inst || !GameControl::inst->levelManager) return;
    text->text = GameControl::inst->levelManager->abIndicatorString;
}

}  // namespace zelk
