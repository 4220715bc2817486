/*
 * Checks how a percentage label is worded and how its scale answers new and hidden numbers. The
 * fixture puts the bouncing component on a parent and its text on a child; the tests change the
 * number, step frames and read the child's text and scale.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/WorldText.h"
#include "presentation/BouncyNumberUpdate.h"
#include "tests/presentation/PresentationFixture.h"

namespace zelk::test {
namespace {

using engine::Vec3;
using engine::WorldText;

class BouncyNumberTest : public PresentationTest {
protected:
    BouncyNumberTest() {
        auto& o = world().create("Stand");
        text = &world().create("Percent", &o).add_component<WorldText>();
        text->text = "";
        bouncy = &o.add_component<BouncyNumberUpdate>();
        bouncy->number = text;
    }
    float scale() const { return text->transform().local_scale().x; }

    WorldText* text;
    BouncyNumberUpdate* bouncy;
};

TEST_F(BouncyNumberTest, ChannelsThatUnlockDifferentlyHideLowPercentages) {
    struct Case {
        int value;
        bool xingtu;
        const char* shown;
    };
    // 80 is the last hidden value when the flag is set: 81 is written out, and without the flag
    // even 0 is.
    const Case cases[] = {
        {80, true, "正在解锁"}, {0, true, "正在解锁"}, {81, true, "81%"},
        {90, true, "90%"},     {80, false, "80%"},   {0, false, "0%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BouncyNumberUpdate::NumberText(c.value, c.xingtu), c.shown) << c.value << " " << c.xingtu;
}

TEST_F(BouncyNumberTest, ANewNumberBouncesAndEasesBackOnlyWhenItChanges) {
    bouncy->UpdateNumber(100);  // the starting value: nothing happens
    EXPECT_EQ(text->text, "");
    EXPECT_EQ(scale(), 1);

    bouncy->UpdateNumber(40);
    EXPECT_EQ(text->text, "40%");
    EXPECT_FLOAT_EQ(scale(), 1.1f);
    frames();
    // bounceSpeed is the length of the scale vector's step, shared by its three axes.
    EXPECT_NEAR(scale(), 1.1f - 2 * kFrame / std::sqrt(3.0), 1e-5);
    // From 1.1 to 1 the vector covers 0.1 * sqrt(3), about 0.173; at 2 / 60 a frame, six frames
    // are enough.
    frames(10);
    EXPECT_EQ(scale(), 1);

    bouncy->UpdateNumber(40);
    EXPECT_EQ(scale(), 1);
}

TEST_F(BouncyNumberTest, HiddenNumberShrinksToNothingAtTheBounceSpeed) {
    bouncy->UpdateNumber(50);
    bouncy->set_ShowNumber(false);
    seconds(0.5);
    // Half a second at speed 2 is a step of 1, so each axis falls from 1.1 to about 0.523; the
    // whole way, 1.1 * sqrt(3) or about 1.905, is done in under a second.
    EXPECT_NEAR(scale(), 1.1f - 1.0f / std::sqrt(3.0), 1e-4);
    seconds(0.5);
    EXPECT_EQ(text->transform().local_scale(), Vec3::zero());
}

}  // namespace
}  // namespace zelk::test
