/*
 * Shows numbers one at a time from a queue. UpdateText adds to the back, and a single routine
 * takes one from the front per pop, writing it part way through the scale curve. PopRunning keeps
 * a second routine from starting beside the first. Numbers sent while the object is inactive wait
 * in the queue until on_enable starts the routine. FormatNumber changes nothing, so it can be
 * called apart from the animation.
 */
#include "presentation/UINumberUpdateAndAnim.h"

#include <cstdlib>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/services/Log.h"

namespace zelk {

using namespace engine;

void UINumberUpdateAndAnim::reflect(Fields<UINumberUpdateAndAnim>& f) {
    f.field("format", &UINumberUpdateAndAnim::format)
        .field("numberText", &UINumberUpdateAndAnim::numberText)
        .field("thisRect", &UINumberUpdateAndAnim::thisRect)
        .field("textAnimCurve", &UINumberUpdateAndAnim::textAnimCurve)
        .field("numberChangePoint", &UINumberUpdateAndAnim::numberChangePoint)
        .field("animTime", &UINumberUpdateAndAnim::animTime)
        .field("addStringBefore", &UINumberUpdateAndAnim::addStringBefore)
        .field("addStringAfter", &UINumberUpdateAndAnim::addStringAfter)
        .state("targetNumberQueue", &UINumberUpdateAndAnim::targetNumberQueue)
        .state("animInProgress", &UINumberUpdateAndAnim::animInProgress);
}
ZELK_REGISTER(UINumberUpdateAndAnim)

void UINumberUpdateAndAnim::awake() {
    // A missing text or rectangle is only logged; later uses check for it, so the queue still
    // drains.
    if (!numberText) Log::error("numberText not found on ", object().name());
    if (!thisRect) thisRect = object().get_component<UIRect>();
    if (!thisRect) Log::error("RectTransform not found on ", object().name());
}

void UINumberUpdateAndAnim::on_enable() {
    // Also picks up after a pop that was cut off: a number not yet written is still at the front
    // and gets a new pop.
    if (!targetNumberQueue.empty() && !PopRunning()) StartPop();
}

void UINumberUpdateAndAnim::UpdateText(int target) {
    targetNumberQueue.push_back(target);
    // A running routine finds the new number by itself, as its outer loop checks the queue again
    // after each pop.
    if (!PopRunning() && object().active_in_hierarchy()) StartPop();
}

// Deactivating the object stops the pop half way without clearing the flag; the queue must not stall.
bool UINumberUpdateAndAnim::PopRunning() const { return animInProgress && popRoutine_.running(); }

void UINumberUpdateAndAnim::StartPop() { popRoutine_ = start_routine(TextAnimCR()); }

Routine UINumberUpdateAndAnim::TextAnimCR() {
    while (!targetNumberQueue.empty()) {
        animInProgress = true;
        float popTime = animTime;
        float changePoint = numberChangePoint;
        // The number being shown is still queued at this point, so this means at least two more
        // behind it. Halving both values keeps the change at the same share of the pop: 0.2 of 0.3
        // s becomes 0.1 of 0.15 s.
        if (targetNumberQueue.size() > 2) {
            popTime *= 0.5f;
            changePoint *= 0.5f;
        }
        // Counts the current frame already. If that alone reaches popTime, the pop is skipped
        // without a wait and the number is written below.
        float timer = Time::delta();
        bool written = false;
        while (timer < popTime) {
            const float s = textAnimCurve.evaluate(timer / popTime);
            if (thisRect) thisRect->transform().set_local_scale(Vec3::one() * s);
            if (!written && timer > changePoint) {
                WriteNextNumber();
                written = true;
            }
            co_await NextFrame{};
            timer += Time::delta();
        }
        // Covers a change point at or past the pop's end, or a long frame that jumped over it.
        // Each pass thus removes one number, which is what ends the outer loop.
        if (!written) WriteNextNumber();
    }
    animInProgress = false;
}

void UINumberUpdateAndAnim::WriteNextNumber() {
    if (targetNumberQueue.empty()) return;
    const int number = targetNumberQueue.front();
    // Removed even when there is no text to write to, otherwise the routine would loop on the same
    // number.
    targetNumberQueue.erase(targetNumberQueue.begin());
    if (numberText) numberText->text = FormatNumber(number);
}

std::string UINumberUpdateAndAnim::FormatNumber(int number) const {
    switch (format) {
        case Format::Score:
            return std::to_string(number);
        case Format::Time: {
            // Minutes are not split into hours: 3725 gives 62 and 5, written "62:05".
            const int seconds = number % 60;
            const std::string twoDigits = (seconds < 0 ? "-" : "") + std::string(std::abs(seconds) < 10 ? "0" : "") +
                                          std::to_string(std::abs(seconds));
            return std::to_string(number / 60) + ":" + twoDigits;
        }
        case Format::TextBefore:
            return addStringBefore + std::to_string(number);
        case Format::TextAfter:
            return std::to_string(number) + addStringAfter;
        case Format::TextBeforeAndAfter:
            return addStringBefore + std::to_string(number) + addStringAfter;
    }
    // Reached only when format holds a value outside the enum; the bare number is shown, as for
    // Score.
    return std::to_string(number);
}

}  // namespace zelk
