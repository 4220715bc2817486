/*
 * Checks how a repeating curve drives the alpha of a text. The fixture leaves the object inactive,
 * so each test sets its curve first and the pulse starts on activation.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Curve.h"
#include "engine/render/WorldText.h"
#include "presentation/PulseText.h"
#include "tests/presentation/PresentationFixture.h"

namespace zelk::test {
namespace {

using engine::Color;
using engine::Curve;
using engine::WorldText;

class PulseTextTest : public PresentationTest {
protected:
    PulseTextTest() {
        auto& o = world().create("Tap to play");
        o.set_active(false);
        text = &o.add_component<WorldText>();
        text->color = Color{1, 0.5f, 0, 1};
        pulse = &o.add_component<PulseText>();
        pulse->text = text;
        pulse->pulseTime = 2;
    }
    WorldText* text;
    PulseText* pulse;
};

TEST_F(PulseTextTest, AlphaFollowsTheRepeatingCurveAndKeepsTheColour) {
    Curve curve = Curve::linear(0, 0, 1, 1);
    curve.post_wrap = engine::WrapMode::Loop;
    pulse->pulseCurve = curve;
    pulse->object().set_active(true);
    seconds(1);
    EXPECT_NEAR(text->color.a, 0.5f, 1e-3);
    EXPECT_EQ(text->color.r, 1);
    EXPECT_EQ(text->color.g, 0.5f);
    seconds(1.5);  // 2.5 s: a quarter into the second pulse
    // Alpha is one minus the curve: 2.5 s over a 2 s pulse is 1.25, which Loop wraps to 0.25,
    // giving 0.75.
    EXPECT_NEAR(text->color.a, 0.75f, 1e-3);
}

TEST_F(PulseTextTest, BlendIsHeldBetweenTheTwoColours) {
    pulse->pulseCurve = Curve::linear(0, -1, 1, 3);
    pulse->object().set_active(true);
    frames();
    EXPECT_EQ(text->color.a, 1);  // the curve is below 0
    // The curve climbs from -1 to 3, so at about 1.5 s, three quarters through, it is near 2 and
    // is held at 1.
    seconds(1.5);
    EXPECT_EQ(text->color.a, 0);  // and above 1
}

}  // namespace
}  // namespace zelk::test
