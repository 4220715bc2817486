#pragma once
// Plays a sound from a script, at its own pitch.
#include "characters/ScriptedAction.h"
#include "presentation/AudioManager.h"

namespace zelk {

class SAPlaySFX : public ScriptedAction {
public:
    ZELK_COMPONENT(SAPlaySFX)

    AudioClipInfo audioToPlay;

    engine::Routine RunScriptedAction(engine::Ref<Character> inCharacter) override;
};

}  // namespace zelk
