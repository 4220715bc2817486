/*
 * Runs the list of steps in passes, each pass a routine that starts its successor when it ends. A
 * pass first waits for a level, for the mode to leave Waiting and for the first touch, then walks
 * the steps by index. At the wait point the index goes back to 0 while a listed character is still
 * zappable.
 */
#include "characters/Sequencer.h"

#include <utility>

#include "characters/Character.h"
#include "engine/core/Time.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"

namespace zelk {

using namespace engine;

void Sequence::reflect(Fields<Sequence>& f) {
    f.field("waitBefore", &Sequence::waitBefore)
        .field("reset", &Sequence::reset)
        .field("triggers", &Sequence::triggers)
        .field("waitAfter", &Sequence::waitAfter);
}

Sequence::Sequence(float waitBefore_, bool reset_, std::vector<Ref<Triggerable>> triggers_, float waitAfter_)
    : waitBefore(waitBefore_), reset(reset_), triggers(std::move(triggers_)), waitAfter(waitAfter_) {}

void Sequencer::reflect(Fields<Sequencer>& f) {
    f.field("sequencing", &Sequencer::sequencing)
        .field("waitForCharacters", &Sequencer::waitForCharacters)
        .field("charactersToWaitFor", &Sequencer::charactersToWaitFor)
        .field("waitPoint", &Sequencer::waitPoint)
        .state("passesBegun", &Sequencer::passesBegun)
        .state("stoppedForGood", &Sequencer::stoppedForGood);
}
ZELK_REGISTER(Sequencer)

void Sequencer::start() { start_routine(SequenceCR()); }

bool Sequencer::AnyWaitedForInPlay() const {
    for (const Ref<Character>& c : charactersToWaitFor)
        if (c && c->IsZappable()) return true;
    return false;
}

Routine Sequencer::SequenceCR() {
    while (!GameControl::CurrentLevel()) co_await NextFrame{};
    while (GameControl::currentMode() == GameMode::Waiting) co_await NextFrame{};
    while (!GameControl::InitialTouch()) co_await NextFrame{};

    ++passesBegun;
    bool ranStep = false;
    bool ranSinceHold = false;
    int index = 0;
    while (index < static_cast<int>(sequencing.size())) {
        Log::info(Time::time(), " ", index, " Sequence");
        // With waitPoint 2, steps 0 and 1 run, and on reaching 2 the index returns to 0 if someone
        // is still in play. The check is made only on arrival, so a replay under way finishes its
        // steps first.
        if (waitForCharacters && index == waitPoint && AnyWaitedForInPlay()) {
            // Every step before the wait point skipped: without a frame here the replay would
            // never leave this frame.
            if (!ranSinceHold) co_await NextFrame{};
            ranSinceHold = false;
            index = 0;
        }
        bool unset = false;
        // One unset triggerable skips the whole step, including both of its waits. A step with an
        // empty list is not skipped and serves as a plain pause.
        for (const Ref<Triggerable>& t : sequencing[static_cast<size_t>(index)].triggers) unset = unset || !t;
        if (unset) {
            Log::info(Time::time(), " Skip Sequence");
            ++index;
            continue;
        }
        ranStep = ranSinceHold = true;
        co_await WaitSeconds{sequencing[static_cast<size_t>(index)].waitBefore};
        while (GameControl::currentMode() == GameMode::Waiting) co_await NextFrame{};
        // Looked up after the waits, so this reference is not carried over from before a
        // suspension.
        const Sequence& step = sequencing[static_cast<size_t>(index)];
        for (const Ref<Triggerable>& t : step.triggers) {
            if (!t) continue;  // gone during the wait
            if (step.reset)
                t->ResetTrigger();
            else
                t->Trigger();
        }
        co_await WaitSeconds{sequencing[static_cast<size_t>(index)].waitAfter};
        ++index;
    }
    // An empty list, or one whose steps were all skipped, ends the looping here, since another
    // such pass would have no wait of its own to give up a frame.
    if (ranStep)
        start_routine(SequenceCR());
    else
        stoppedForGood = true;
}

}  // namespace zelk
