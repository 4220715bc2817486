#pragma once
// A short notice above everything, shown for a while in real time and then floated away.
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class Canvas;
class FadeGroup;
class Text;
}  // namespace engine

namespace zelk::HongbaoStarter {

class HongbaoFloatTips : public engine::Behaviour {
public:
    ZELK_COMPONENT(HongbaoFloatTips)

    static constexpr std::string_view TEMPLATE = "hongbao/HongbaoStarterFloatTipCanvas";

    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Canvas> mask;
    engine::Ref<engine::FadeGroup> canvasGroup;
    engine::Ref<engine::FadeGroup> canvasGroupMask;
    engine::Ref<engine::Text> txtMsg;

    // Null (reported once) when the template is missing.
    static HongbaoFloatTips* Show(std::string_view msg, float delayHideSeconds);

protected:
    void awake() override;

private:
    engine::Routine HideLater(float delayHideSeconds);
};

}  // namespace zelk::HongbaoStarter
