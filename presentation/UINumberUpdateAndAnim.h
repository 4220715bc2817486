#pragma once
// An interface number that pops while it changes. Changes queue up, so quick successive ones each get
// their own pop; with a long queue the pops run at double speed to catch up.
#include <string>
#include <vector>

#include "engine/math/Curve.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace zelk {

class UINumberUpdateAndAnim : public engine::Behaviour {
public:
    ZELK_COMPONENT(UINumberUpdateAndAnim)

    // How the number is written: Time reads it as seconds, "1:05".
    enum class Format { Score = 0, Time = 1, TextBefore = 2, TextAfter = 3, TextBeforeAndAfter = 4 };

    Format format = Format::Score;
    engine::Ref<engine::Text> numberText;
    engine::Ref<engine::UIRect> thisRect;  // own one when not set
    engine::Curve textAnimCurve;           // scale over the pop's progress 0..1
    float numberChangePoint = 0.2f;        // seconds into the pop at which the text changes
    float animTime = 0.3f;
    std::string addStringBefore;
    std::string addStringAfter;

    // Queues `target` for display.
    void UpdateText(int target);

    // The text `number` is shown as.
    std::string FormatNumber(int number) const;

protected:
    void awake() override;
    void on_enable() override;

private:
    bool PopRunning() const;
    void StartPop();
    engine::Routine TextAnimCR();
    void WriteNextNumber();

    std::vector<int> targetNumberQueue;  // oldest first
    bool animInProgress = false;
    engine::RoutineHandle popRoutine_;
};
ZELK_ENUM(UINumberUpdateAndAnim::Format, Score, Time, TextBefore, TextAfter, TextBeforeAndAfter)

}  // namespace zelk
