/*
 * Checks a counter whose new numbers wait in a queue, each shown by one pop of the rectangle that
 * changes the text partway through. A full pop lasts 0.3 s and changes the text after 0.2 s; with
 * three numbers waiting it runs at half length. Numbers can be queued while the object is switched
 * off, and popping starts or resumes when it comes on. The fixture therefore starts with the
 * object off, and its stepping helper measures when the label changes.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Curve.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "presentation/UINumberUpdateAndAnim.h"
#include "tests/presentation/PresentationFixture.h"

namespace zelk::test {
namespace {

using engine::Curve;
using engine::LogLevel;
using engine::SceneObject;
using engine::Text;
using engine::UIRect;
using Format = UINumberUpdateAndAnim::Format;

class NumberAnimTest : public PresentationTest {
protected:
    NumberAnimTest() : object(world().create("Counter")) {
        object.set_active(false);
        object.add_component<UIRect>();
        label = &object.add_component<Text>();
        label->text = "old";
        number = &object.add_component<UINumberUpdateAndAnim>();
        number->numberText = label;
        // A flat curve keeps the scale at 1.5 during a pop, so the first frame can be checked
        // without knowing how far the pop has come.
        number->textAnimCurve = Curve::constant(1.5f);
    }
    float scale() const { return object.transform().local_scale().x; }
    // Steps until the label changes; the seconds that took (or -1).
    double secondsUntilTextChanges() {
        const std::string before = label->text;
        // 120 frames are 2 s, far longer than a pop, so a label that stays the same ends the loop
        // with -1, which fails the time checks.
        for (int i = 1; i <= 120; ++i) {
            frames();
            if (label->text != before) return i * kFrame;
        }
        return -1;
    }

    SceneObject& object;
    Text* label;
    UINumberUpdateAndAnim* number;
};

TEST_F(NumberAnimTest, NumbersAreWrittenInTheirFormat) {
    struct Case {
        Format format;
        int value;
        const char* shown;
    };
    // Time pads its seconds to two digits but not its minutes: 75 is 1 * 60 + 15, and 5 gets a
    // leading zero. Both strings are set for every row, so the TextBefore and TextAfter rows also
    // show that the other string is left out.
    const Case cases[] = {
        {Format::Score, 1250, "1250"},
        {Format::Time, 75, "1:15"},
        {Format::Time, 5, "0:05"},
        {Format::Time, 600, "10:00"},
        {Format::TextBefore, 3, "x3"},
        {Format::TextAfter, 3, "3/5"},
        {Format::TextBeforeAndAfter, 3, "x3/5"},
    };
    number->addStringBefore = "x";
    number->addStringAfter = "/5";
    for (const Case& c : cases) {
        number->format = c.format;
        EXPECT_EQ(number->FormatNumber(c.value), c.shown);
    }
}

TEST_F(NumberAnimTest, TextChangesAtTheChangePointWhileTheRectanglePops) {
    number->format = Format::Time;
    object.set_active(true);
    number->UpdateText(75);
    EXPECT_EQ(scale(), 1.5f);  // popping from the first frame
    EXPECT_EQ(label->text, "old");
    EXPECT_NEAR(secondsUntilTextChanges(), 0.2 + kFrame, kFrame + 1e-6);
    EXPECT_EQ(label->text, "1:15");
}

TEST_F(NumberAnimTest, LongQueueRunsItsFirstPopAtHalfLength) {
    number->UpdateText(1);  // queued while switched off
    number->UpdateText(2);
    number->UpdateText(3);
    EXPECT_EQ(label->text, "old");

    object.set_active(true);
    // Three queued: a 0.15 s pop changing at 0.1 s. Then two queued: full length, changing 0.2 s in.
    EXPECT_NEAR(secondsUntilTextChanges(), 0.1 + kFrame, kFrame + 1e-6);
    EXPECT_EQ(label->text, "1");
    const double second = secondsUntilTextChanges();
    EXPECT_EQ(label->text, "2");
    // After its change the short pop has 0.05 s left, then the next needs 0.2 s: 0.25 s in all,
    // with slack for rounding to frames.
    EXPECT_NEAR(second, (0.15 - 0.1) + 0.2, 2 * kFrame + 1e-6);
    const double third = secondsUntilTextChanges();
    EXPECT_EQ(label->text, "3");
    EXPECT_NEAR(third, (0.3 - 0.2) + 0.2, 2 * kFrame + 1e-6);
}

TEST_F(NumberAnimTest, PopShorterThanItsChangePointWritesAtItsEnd) {
    number->animTime = 0.1f;
    object.set_active(true);
    number->UpdateText(9);
    EXPECT_NEAR(secondsUntilTextChanges(), 0.1, kFrame + 1e-6);
    EXPECT_EQ(label->text, "9");
}

TEST_F(NumberAnimTest, SwitchedOffMidPopItShowsTheRestWhenBackOn) {
    object.set_active(true);
    number->UpdateText(4);
    // 3 frames are 0.05 s, well before 0.2 s, so 4 is still unwritten and has to stay ahead of 5.
    frames(3);
    object.set_active(false);  // stops the pop before the change point
    number->UpdateText(5);
    frames(30);
    EXPECT_EQ(label->text, "old");

    object.set_active(true);
    secondsUntilTextChanges();
    EXPECT_EQ(label->text, "4");
    secondsUntilTextChanges();
    EXPECT_EQ(label->text, "5");
}

TEST_F(NumberAnimTest, MissingLabelAndRectangleAreLoggedAndUpdatesStillRun) {
    SceneObject& bare = world().create("Bare");
    bare.set_active(false);
    auto& anim = bare.add_component<UINumberUpdateAndAnim>();
    bare.set_active(true);
    EXPECT_TRUE(log.contains(LogLevel::Error, "numberText not found on Bare"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "RectTransform not found on Bare"));
    anim.UpdateText(1);
    anim.UpdateText(2);
    // Two pops of at most 0.3 s fit into this second, so the queue is empty before 3 is added.
    seconds(1);
    // Both numbers went through the queue: the next one pops again.
    anim.UpdateText(3);
    EXPECT_EQ(anim.routine_count(), 1u);
}

}  // namespace
}  // namespace zelk::test
