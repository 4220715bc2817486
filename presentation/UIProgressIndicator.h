#pragma once
// One dot of the level-progress bar: small and coloured by whether its level is done, tall for the
// level being played. An optional skull marks the dots not reached yet.
#include "engine/math/Color.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"

namespace zelk {

class UITransition;

class UIProgressIndicator : public engine::Behaviour {
public:
    ZELK_COMPONENT(UIProgressIndicator)

    int myPosition = 0;       // this dot's index
    int currentPosition = 0;  // the position reached, set by the interface controller
    engine::Ref<UITransition> Skull;
    engine::Ref<engine::UIRect> myRect;  // own one when not set
    engine::Ref<engine::Image> myImage;  // own one when not set
    engine::Color completedColor;
    engine::Color inCompleteColor;
    engine::Color currentColor;

    // Redraws the dot from currentPosition.
    void SetIndicator();

protected:
    void awake() override;
    void on_enable() override;

private:
    engine::Vec2 normalSize{46, 46};
    engine::Vec2 expandedSize{46, 80};
};

}  // namespace zelk
