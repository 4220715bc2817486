/*
 * Shows speech on a Text label and holds a line back while the label's object is inactive.
 * Enabling delivers the held line through SpeakNewText; disabling wipes both label and held line,
 * so only speech given after the hide reaches the next show. A small test behaviour feeds the
 * label three timed lines.
 */
#include "presentation/UITalkText.h"

#include "engine/core/SceneObject.h"

namespace zelk {

using namespace engine;

void UITalkText::reflect(Fields<UITalkText>& f) {
    f.field("talkText", &UITalkText::talkText)
        .state("storedText", &UITalkText::storedText)
        .state("textWaiting", &UITalkText::textWaiting);
}
ZELK_REGISTER(UITalkText)

void UITalkText::awake() {
    if (!talkText) talkText = object().get_component<Text>();
}

void UITalkText::SpeakNewText(const std::string& speech) {
    if (object().active_in_hierarchy()) {
        if (talkText) talkText->text = speech;
        return;
    }
    // There is one slot, so a second line given while hidden replaces the first.
    storedText = speech;
    textWaiting = true;
}

void UITalkText::ClearText() {
    if (talkText) talkText->text.clear();
    storedText.clear();
    textWaiting = false;
}

void UITalkText::on_enable() {
    if (!textWaiting) return;
    // Cleared before the call, since SpeakNewText sets it again if the object is still not active;
    // clearing it afterwards would lose the line.
    textWaiting = false;
    SpeakNewText(storedText);
}

void UITalkText::on_disable() { ClearText(); }

void TalkTextTest::reflect(Fields<TalkTextTest>& f) {
    f.field("utt", &TalkTextTest::utt)
        .field("talkString1", &TalkTextTest::talkString1)
        .field("talkString2", &TalkTextTest::talkString2)
        .field("talkString3", &TalkTextTest::talkString3);
}
ZELK_REGISTER(TalkTextTest)

void TalkTextTest::start() { start_routine(Speak()); }

Routine TalkTextTest::Speak() {
    // The waits add up: the lines come about 0.5, 7.5 and 10.5 seconds after start.
    co_await WaitSeconds{0.5f};
    if (utt) utt->SpeakNewText(talkString1);
    co_await WaitSeconds{7};
    if (utt) utt->SpeakNewText(talkString2);
    co_await WaitSeconds{3};
    if (utt) utt->SpeakNewText(talkString3);
}

}  // namespace zelk
