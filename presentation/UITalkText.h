#pragma once
// The speech label of a speaking character. A line given while the label is hidden waits and shows
// when the label is next shown; hiding the label empties it.
#include <string>

#include "engine/reflect/Reflect.h"
#include "engine/ui/Text.h"

namespace zelk {

class UITalkText : public engine::Behaviour {
public:
    ZELK_COMPONENT(UITalkText)

    engine::Ref<engine::Text> talkText;  // the Text on the same object when not set

    void SpeakNewText(const std::string& speech);
    void ClearText();

protected:
    void awake() override;
    void on_enable() override;
    void on_disable() override;

private:
    std::string storedText;
    bool textWaiting = false;
};

// Speaks three lines in turn, to try a bubble's look.
class TalkTextTest : public engine::Behaviour {
public:
    ZELK_COMPONENT(TalkTextTest)

    engine::Ref<UITalkText> utt;
    std::string talkString1;
    std::string talkString2;
    std::string talkString3;

protected:
    void start() override;

private:
    engine::Routine Speak();
};

}  // namespace zelk
