#pragma once
// A looping timeline of steps that fire triggerables of the scene, independent of any character.
// With a wait point it replays the steps before that point while the characters it waits for are
// still in play.
#include <vector>

#include "characters/Triggerable.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class Character;

// One step: wait, fire (or reset) every listed triggerable, wait again.
class Sequence {
public:
    ZELK_RECORD(Sequence)

    float waitBefore = 0;
    bool reset = false;
    std::vector<engine::Ref<Triggerable>> triggers;
    float waitAfter = 0;

    Sequence() = default;
    Sequence(float waitBefore, bool reset, std::vector<engine::Ref<Triggerable>> triggers, float waitAfter);
};

class Sequencer : public engine::Behaviour {
public:
    ZELK_COMPONENT(Sequencer)

    std::vector<Sequence> sequencing;
    bool waitForCharacters = false;
    std::vector<engine::Ref<Character>> charactersToWaitFor;
    int waitPoint = 0;

    engine::Routine SequenceCR();

    // Some set entry of charactersToWaitFor can still be zapped.
    bool AnyWaitedForInPlay() const;
    int passes_begun() const { return passesBegun; }
    bool stopped() const { return stoppedForGood; }

protected:
    void start() override;

private:
    int passesBegun = 0;
    bool stoppedForGood = false;  // a pass ran no step
};

}  // namespace zelk
