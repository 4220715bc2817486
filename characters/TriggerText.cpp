/*
 * Swaps the text and colour of a text object and can put the old ones back. Trigger and
 * ResetTrigger both record the original first, then go through Apply with either the new or the
 * recorded values.
 */
#include "characters/TriggerText.h"

#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "presentation/AudioManager.h"

namespace zelk {

using namespace engine;

void TriggerText::reflect(Fields<TriggerText>& f) {
    f.base<Triggerable>()
        .field("textTMP", &TriggerText::textTMP)
        .field("changeText", &TriggerText::changeText)
        .field("newText", &TriggerText::newText)
        .state("resetText", &TriggerText::resetText)
        .field("changeColor", &TriggerText::changeColor)
        .field("newColor", &TriggerText::newColor)
        .state("resetColor", &TriggerText::resetColor)
        .field("playSFX", &TriggerText::playSFX)
        .state("recorded", &TriggerText::recorded);
}
ZELK_REGISTER(TriggerText)

void TriggerText::Record() {
    // Records just once: a second Trigger would otherwise save newText as the original. Without a
    // target nothing is marked, so a later call can still record.
    if (recorded || !textTMP) return;
    recorded = true;
    resetText = textTMP->text;
    resetColor = textTMP->color;
}

void TriggerText::Apply(const std::string& text, Color color) {
    if (!textTMP) {
        Log::warning("textTMP not set on ", to_string());
        GameControl::SubmitErrorToGA(ErrorSeverity::Warning, "textTMP not set", to_string());
    } else {
        // The two flags also govern a reset, so a part that Trigger leaves alone is not written
        // back either.
        if (changeText) textTMP->text = text;
        if (changeColor) textTMP->color = color;
    }
    if (playSFX && AudioManager::inst) AudioManager::PlaySingleSound(AudioManager::inst->alienBeep, false);
}

void TriggerText::Trigger() {
    Record();
    Apply(newText, newColor);
}

void TriggerText::ResetTrigger() {
    Record();
    Apply(resetText, resetColor);
}

}  // namespace zelk
