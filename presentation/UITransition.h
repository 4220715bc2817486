#pragma once
// Show and hide animation of an interface element. Showing is activating the element's object; hiding
// animates out and then deactivates it. Elements nest: child transitions show after their parent and
// hide before it, and each element knows how long its whole show or hide takes, so the interface flow
// can wait exactly that long.
#include <vector>

#include "engine/math/Curve.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"

namespace zelk {

enum class Transition { Scale = 0, Fade = 1, SpinPop = 2 };
ZELK_ENUM(Transition, Scale, Fade, SpinPop)

// Which directions animate; the other one happens at once.
enum class WhenTo { Both = 0, Show = 1, Hide = 2 };
ZELK_ENUM(WhenTo, Both, Show, Hide)

// A total that is worked out on first use and then kept.
struct CachedSeconds {
    ZELK_RECORD(CachedSeconds)
    bool hasValue = false;
    float value = 0;
};

class UITransition : public engine::Behaviour {
public:
    ZELK_COMPONENT(UITransition)
    using Transition = zelk::Transition;
    using WhenTo = zelk::WhenTo;

    Transition transition = Transition::Scale;
    WhenTo whenTo = WhenTo::Both;
    bool waitBeforeChildrenShow = true;  // children show after this element; otherwise together with it
    bool waitAfterChildrenHide = true;   // this element hides once its children have
    engine::Curve transitionCurve;       // progress 0..1 to the animated amount
    float startDelay = 0;
    float transitionTime = 0.5f;
    engine::Ref<engine::UIRect> thisRect;  // own one when not set
    engine::Ref<engine::Image> fadeImage;  // own one when not set
    std::vector<engine::Ref<UITransition>> childTransitions;
    bool show = false;  // the direction the element is in or moving to

    // Seconds a complete show or hide takes, children included; worked out once per direction.
    float TotalTransitionTime(bool showing);
    void HideUIElement();

protected:
    void awake() override;
    void on_enable() override;

private:
    float CalculateTotalScalingTime(bool forShow);
    engine::Routine TransitionCR();
    void ApplyLook(float t);
    void SetStartLook();
    void SetFinalLook(bool shown);
    void SetScale(engine::Vec3 scale);
    void SetAlpha(float alpha);
    void ActivateChildren();
    void HideChildren();
    void StartTransition();

    float timer = 0;
    CachedSeconds totalTransitionTimeShow;
    CachedSeconds totalTransitionTimeHide;
    engine::Quat endRotation;
    engine::Vec3 popInScale{0.9f, 0.9f, 0.9f};
    engine::Vec3 popOutScale{0.1f, 0.1f, 0.1f};

    engine::RoutineHandle transitionRoutine_;
    // Guards against child lists that lead back to this element, which would recurse for ever.
    bool calculating_ = false;
    bool hidingChildren_ = false;
};

}  // namespace zelk
