#pragma once
// A floating interface text (such as the miss notice) that rises from where it was placed, scales by
// its curve, and switches itself off at the top.
#include <string>

#include "engine/math/Curve.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace zelk {

class ScoreRiser : public engine::Behaviour {
public:
    ZELK_COMPONENT(ScoreRiser)

    engine::Ref<engine::UIRect> thisRect;  // own one when not set
    engine::Ref<engine::Text> riserText;   // own one when not set
    float riseHeight = 150;                // canvas units
    float riseTime = 0.5f;
    engine::Curve scaleCurve;

    // Places the text at `inStartPos` (anchored position) and rises from there; a riser already rising
    // starts over from the new place.
    void InitializeRiser(engine::Vec2 inStartPos, std::string inRiserText, float fontSize);

private:
    engine::Routine RiseCR();

    engine::Vec2 startPos;
    bool runningCR = false;
    float timer = 0;
    engine::RoutineHandle riseRoutine_;
};

}  // namespace zelk
