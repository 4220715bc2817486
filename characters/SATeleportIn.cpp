/*
 * Switches on the teleport effect, then kArriveSeconds later sets the character to Idle at this
 * component's own position and rotation, and lets it settle before the readiness wait. With no
 * start delay it arrives after 1.2 s, and the step ends no sooner than 1.8 s.
 */
#include "characters/SATeleportIn.h"

#include "characters/Character.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace zelk {

using namespace engine;

void SATeleportIn::reflect(Fields<SATeleportIn>& f) { f.base<ScriptedAction>().field("teleportGO", &SATeleportIn::teleportGO); }
ZELK_REGISTER(SATeleportIn)

Routine SATeleportIn::RunScriptedAction(Ref<Character> inCharacter) {
    co_await WaitSeconds{startDelay};
    if (teleportGO) teleportGO->set_active(true);
    co_await WaitSeconds{kArriveSeconds};
    // The arrival comes before the readiness wait: a cowering character still arrives.
    if (Character* c = inCharacter.get()) {
        c->SetAnim(Character::Anim::Idle);
        c->transform().set_pose(transform().position(), transform().rotation());
    }
    co_await WaitSeconds{kSettleSeconds};
    while (!CheckCharacterReady(inCharacter.get())) co_await NextFrame{};
}

}  // namespace zelk
