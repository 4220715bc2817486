#pragma once
// Changes a world text's words and colour; a reset brings back those it had when it first ran.
#include <string>

#include "characters/Triggerable.h"
#include "engine/math/Color.h"
#include "engine/render/WorldText.h"

namespace zelk {

class TriggerText : public Triggerable {
public:
    ZELK_COMPONENT(TriggerText)

    engine::Ref<engine::WorldText> textTMP;
    bool changeText = true;
    std::string newText;
    bool changeColor = false;
    engine::Color newColor = engine::Color::white();
    bool playSFX = false;

    void Trigger() override;
    void ResetTrigger() override;

    const std::string& reset_text() const { return resetText; }
    engine::Color reset_color() const { return resetColor; }

protected:
    void start() override { Record(); }

private:
    // Once: a trigger before the first frame must not be taken for the original.
    void Record();
    void Apply(const std::string& text, engine::Color color);

    std::string resetText;
    engine::Color resetColor = engine::Color::white();
    bool recorded = false;
};

}  // namespace zelk
