/*
 * Animates interface elements in and out by scale, fade or a spinning pop. Activating the object
 * runs on_enable, which sets the starting look and starts the routine; HideUIElement turns `show`
 * off, and the routine then runs towards the hidden end and deactivates the object. Child
 * transitions are activated and hidden by their parent, and their total times decide how long the
 * parent waits before it hides. The routine and the calls from outside share `show`, which is why
 * a request made in mid-animation turns the motion round.
 */
#include "presentation/UITransition.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"

namespace zelk {

using namespace engine;

void CachedSeconds::reflect(Fields<CachedSeconds>& f) {
    f.field("hasValue", &CachedSeconds::hasValue).field("value", &CachedSeconds::value);
}

void UITransition::reflect(Fields<UITransition>& f) {
    f.field("transition", &UITransition::transition)
        .field("whenTo", &UITransition::whenTo)
        .field("waitBeforeChildrenShow", &UITransition::waitBeforeChildrenShow)
        .field("waitAfterChildrenHide", &UITransition::waitAfterChildrenHide)
        .field("transitionCurve", &UITransition::transitionCurve)
        .field("startDelay", &UITransition::startDelay)
        .field("transitionTime", &UITransition::transitionTime)
        .field("thisRect", &UITransition::thisRect)
        .field("fadeImage", &UITransition::fadeImage)
        .field("childTransitions", &UITransition::childTransitions)
        .field("show", &UITransition::show)
        .state("timer", &UITransition::timer)
        .state("totalTransitionTimeShow", &UITransition::totalTransitionTimeShow)
        .state("totalTransitionTimeHide", &UITransition::totalTransitionTimeHide)
        .state("endRotation", &UITransition::endRotation)
        .state("popInScale", &UITransition::popInScale)
        .state("popOutScale", &UITransition::popOutScale);
}
ZELK_REGISTER(UITransition)

void UITransition::awake() {
    switch (transition) {
        case Transition::SpinPop:
        case Transition::Scale:
            if (!thisRect) thisRect = object().get_component<UIRect>();
            if (!thisRect) {
                Log::error("Rect missing on ", object().name());
                GameControl::SubmitErrorToGA(ErrorSeverity::Error, "Rect missing", to_string());
            } else if (transition == Transition::SpinPop) {
                // The rotation found here is the resting pose: the spin is multiplied onto it, and
                // the final look returns to it.
                endRotation = thisRect->transform().local_rotation();
            }
            break;
        case Transition::Fade:
            if (!fadeImage) fadeImage = object().get_component<Image>();
            if (!fadeImage) {
                Log::error("Fade Image missing on ", object().name());
                GameControl::SubmitErrorToGA(ErrorSeverity::Error, "fade image missing", to_string());
            }
            break;
    }
}

void UITransition::on_enable() {
    // A hide-only element counts as shown already, so it gets the full look and its children at
    // once, without a routine. The same happens to any element enabled with `show` already true.
    if (whenTo == WhenTo::Hide) show = true;
    // Reads `show`, so it has to run before the flag is raised below; otherwise an element about
    // to animate in would start at its full look.
    SetStartLook();
    if (show) {
        ActivateChildren();
        return;
    }
    show = true;
    StartTransition();
}

void UITransition::HideUIElement() {
    // Show-only elements vanish without a routine, and `show` ends up false so that the next
    // enable animates in again.
    if (whenTo == WhenTo::Show) {
        timer = 0;
        object().set_active(false);
        show = false;
        return;
    }
    show = false;
    // An inactive element only records the direction, as there is nothing on screen to animate.
    if (object().active_in_hierarchy()) StartTransition();
}

// A routine already running follows `show` frame by frame, so it plays the request from where it is.
// A second routine would restart the animation from its far end and both would advance the timer.
void UITransition::StartTransition() {
    if (transitionRoutine_.running()) {
        // The routine hides the children only when it begins as a hide. One that began as a show
        // and is now turned round has passed that point, so the children are told here.
        if (!show) HideChildren();
        return;
    }
    transitionRoutine_ = start_routine(TransitionCR());
}

// The total is kept per direction, so later changes to the durations or the child list do not
// alter a value already worked out. An element met again during its own calculation adds 0, which
// ends the recursion.
float UITransition::TotalTransitionTime(bool showing) {
    CachedSeconds& cached = showing ? totalTransitionTimeShow : totalTransitionTimeHide;
    if (!cached.hasValue) {
        if (calculating_) {
            Log::error("Child transitions lead back to ", to_string());
            return 0;
        }
        calculating_ = true;
        cached.value = CalculateTotalScalingTime(showing);
        cached.hasValue = true;
        calculating_ = false;
    }
    return cached.value;
}

float UITransition::CalculateTotalScalingTime(bool forShow) {
    const float own = transitionTime + (forShow ? startDelay : 0.0f);
    if (childTransitions.empty()) return own;
    if (forShow && !waitBeforeChildrenShow) return own;
    if (!forShow && !waitAfterChildrenHide) return own;
    float longestChild = 0;
    for (const Ref<UITransition>& child : childTransitions)
        if (child) longestChild = std::max(longestChild, child->TotalTransitionTime(forShow));
    return longestChild + own;
}

Routine UITransition::TransitionCR() {
    if (show) {
        co_await WaitSeconds{startDelay};
        // Starts one frame in, because the loop below runs only strictly between 0 and
        // transitionTime; a timer of exactly 0 would skip the animation. The hide branch starts
        // one frame short of the end for the same reason.
        timer = Time::delta();
        // `show` is tested again because a hide may have come during the start delay, and the
        // children have then already been told to hide.
        if (!waitBeforeChildrenShow && show) ActivateChildren();
    } else {
        HideChildren();
        // Taking transitionTime off the hide total leaves the longest child's time: 0.9 - 0.5 =
        // 0.4 seconds in the example above, and 0 without children.
        if (waitAfterChildrenHide) co_await WaitSeconds{TotalTransitionTime(false) - transitionTime};
        timer = transitionTime - Time::delta();
    }

    while (timer > 0 && timer < transitionTime) {
        ApplyLook(timer / transitionTime);
        co_await NextFrame{};
        // Read the direction each frame: a hide asked for during a show plays the show backwards.
        timer += show ? Time::delta() : -Time::delta();
    }

    // The loop exits without drawing the step that crossed the end, so the exact end look is set
    // here. A frame longer than transitionTime skips the loop and lands here directly.
    if (show) {
        SetFinalLook(true);
        if (waitBeforeChildrenShow) ActivateChildren();
    } else {
        SetFinalLook(false);
        object().set_active(false);
    }
}

void UITransition::ApplyLook(float t) {
    const float c = transitionCurve.evaluate(t);
    switch (transition) {
        case Transition::Scale:
            SetScale(Vec3::one() * c);
            break;
        case Transition::Fade:
            SetAlpha(c);
            break;
        case Transition::SpinPop:
            // The curve amount runs between the two pop scales: 0 gives 0.1, 0.5 gives 0.5 and 1
            // gives 0.9. The step to full size 1 comes from SetFinalLook.
            SetScale(popOutScale + (popInScale - popOutScale) * c);
            // The spin follows raw progress, not the curve: 720 degrees is two whole turns, so it
            // ends on the resting rotation.
            if (thisRect) thisRect->transform().set_local_rotation(endRotation * Quat::euler(0, 0, t * 720.0f));
            break;
    }
}

void UITransition::SetStartLook() {
    // The shown alpha is the curve's end value, not a fixed 1, so a curve ending at 0.6 leaves the
    // image partly transparent. SetFinalLook uses the same value.
    if (transition == Transition::Fade)
        SetAlpha(show ? transitionCurve.evaluate(1) : 0.0f);
    else
        SetScale(show ? Vec3::one() : Vec3::zero());
}

void UITransition::SetFinalLook(bool shown) {
    switch (transition) {
        case Transition::Scale:
            SetScale(shown ? Vec3::one() : Vec3::zero());
            break;
        case Transition::Fade:
            SetAlpha(shown ? transitionCurve.evaluate(1) : 0.0f);
            break;
        case Transition::SpinPop:
            SetScale(shown ? Vec3::one() : Vec3::zero());
            if (thisRect) thisRect->transform().set_local_rotation(endRotation);
            break;
    }
}

void UITransition::SetScale(Vec3 scale) {
    if (thisRect) thisRect->transform().set_local_scale(scale);
}

void UITransition::SetAlpha(float alpha) {
    if (fadeImage) fadeImage->color.a = alpha;
}

void UITransition::HideChildren() {
    if (hidingChildren_) return;
    hidingChildren_ = true;
    for (const Ref<UITransition>& child : childTransitions)
        if (child) child->HideUIElement();
    hidingChildren_ = false;
}

// Activation is enough, since each child's own on_enable starts its show. An unset entry is
// reported and the rest still go ahead.
void UITransition::ActivateChildren() {
    for (const Ref<UITransition>& child : childTransitions) {
        if (child) {
            child->object().set_active(true);
        } else {
            Log::warning("Child Transition Missing ", to_string());
            GameControl::SubmitErrorToGA(ErrorSeverity::Error, "UI Child transition Missing", to_string());
        }
    }
}

}  // namespace zelk
