/*
 * Draws one dot of a progress bar by comparing its own position with the position reached. The
 * rect and image are looked up on the same object when none are assigned, and each enable then
 * redraws the dot. Assigning currentPosition redraws nothing by itself, so a change made while the
 * dot is enabled needs a SetIndicator call.
 */
#include "presentation/UIProgressIndicator.h"

#include "engine/core/SceneObject.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "presentation/UITransition.h"

namespace zelk {

using namespace engine;

void UIProgressIndicator::reflect(Fields<UIProgressIndicator>& f) {
    f.field("myPosition", &UIProgressIndicator::myPosition)
        .field("currentPosition", &UIProgressIndicator::currentPosition)
        .field("Skull", &UIProgressIndicator::Skull)
        .field("myRect", &UIProgressIndicator::myRect)
        .field("myImage", &UIProgressIndicator::myImage)
        .state("normalSize", &UIProgressIndicator::normalSize)
        .state("expandedSize", &UIProgressIndicator::expandedSize)
        .field("completedColor", &UIProgressIndicator::completedColor)
        .field("inCompleteColor", &UIProgressIndicator::inCompleteColor)
        .field("currentColor", &UIProgressIndicator::currentColor);
}
ZELK_REGISTER(UIProgressIndicator)

void UIProgressIndicator::awake() {
    if (!myRect) myRect = object().get_component<UIRect>();
    if (!myRect) {
        // A missing component is reported but not fatal, because SetIndicator tests each reference
        // before using it.
        Log::error("Rect missing on ", object().name());
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "Rect missing", to_string());
    }
    if (!myImage) myImage = object().get_component<Image>();
    if (!myImage) {
        Log::error("Image missing on ", object().name());
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "Image missing", to_string());
    }
}

void UIProgressIndicator::on_enable() { SetIndicator(); }

void UIProgressIndicator::SetIndicator() {
    // With currentPosition 3, dot 2 takes completedColor, dot 3 is the expanded one, and dot 4
    // takes inCompleteColor and shows its skull.
    if (myPosition != currentPosition) {
        const bool notReached = currentPosition < myPosition;
        if (myRect) myRect->sizeDelta = normalSize;
        if (myImage) myImage->color = notReached ? inCompleteColor : completedColor;
        if (Skull) Skull->object().set_active(notReached);
    } else {
        if (myRect) myRect->sizeDelta = expandedSize;
        if (myImage) myImage->color = currentColor;
        // Goes through the transition rather than set_active, so that the skull can animate out
        // before it is deactivated.
        if (Skull) Skull->HideUIElement();
    }
}

}  // namespace zelk
