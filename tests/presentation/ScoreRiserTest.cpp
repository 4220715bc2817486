/*
 * Checks a score popup that climbs 150 units in 0.5 s while it grows along a curve, then switches
 * its object off for reuse. The fixture builds one such object with rectangle and text, and
 * start() switches it on before initializing the riser. The tests step fixed frames and compare
 * position, scale and active state, also for a second start in mid rise and for an object without
 * its text.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Curve.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "presentation/ScoreRiser.h"
#include "tests/presentation/PresentationFixture.h"

namespace zelk::test {
namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Text;
using engine::UIRect;
using engine::Vec2;

class ScoreRiserTest : public PresentationTest {
protected:
    ScoreRiserTest() : object(world().create("Miss")) {
        object.set_active(false);  // pooled risers wait switched off
        rect = &object.add_component<UIRect>();
        text = &object.add_component<Text>();
        riser = &object.add_component<ScoreRiser>();
        // The curve runs to 2, past the limit of 1, so the tests can see both the growth and the
        // cap.
        riser->scaleCurve = engine::Curve::linear(0, 0, 1, 2);
    }
    void start(Vec2 at) {
        object.set_active(true);
        riser->InitializeRiser(at, "未击中", 64);
    }
    float scale() const { return object.transform().local_scale().x; }

    SceneObject& object;
    UIRect* rect;
    Text* text;
    ScoreRiser* riser;
};

// A frame is 1/60 s and the rise 0.5 s: after n frames the rise is n/30 of the way.
TEST_F(ScoreRiserTest, RisesByItsHeightAndSwitchesOffAtTheTop) {
    start({100, 200});
    EXPECT_EQ(text->text, "未击中");
    EXPECT_EQ(text->fontSize, 64);
    EXPECT_EQ(rect->anchoredPosition, (Vec2{100, 200}));

    frames(6);
    EXPECT_NEAR(rect->anchoredPosition.y, 200 + 150 * 0.2f, 1e-3);
    EXPECT_NEAR(scale(), 0.4f, 1e-4);
    frames(15);
    EXPECT_EQ(scale(), 1);  // the curve's 1.4 is held at 1
    // 29 frames in, one short of the 30 that make 0.5 s; two more carry it past the top.
    frames(8);
    EXPECT_TRUE(object.active_self());
    frames(2);
    EXPECT_FALSE(object.active_self());
}

TEST_F(ScoreRiserTest, StartedAgainWhileRisingItStartsOverFromTheNewPlace) {
    start({100, 200});
    frames(18);
    riser->InitializeRiser({400, 50}, "未击中", 64);
    EXPECT_EQ(rect->anchoredPosition, (Vec2{400, 50}));
    // 18 + 27 = 45 frames outlast the first 30-frame rise, so being active here shows that the old
    // rise no longer switches the object off.
    frames(27);
    EXPECT_TRUE(object.active_self());
    EXPECT_NEAR(rect->anchoredPosition.y, 50 + 150 * 0.9f, 1e-3);
    frames(4);
    EXPECT_FALSE(object.active_self());
}

TEST_F(ScoreRiserTest, SwitchedOffMidRiseItRisesAgainNextTime) {
    start({0, 0});
    frames(12);
    object.set_active(false);
    start({10, 10});
    frames(15);
    EXPECT_NEAR(rect->anchoredPosition.y, 10 + 75, 1e-3);
    frames(16);
    EXPECT_FALSE(object.active_self());
}

TEST_F(ScoreRiserTest, RiserWithoutItsTextRemovesItself) {
    SceneObject& bare = world().create("Bare");
    bare.add_component<UIRect>();
    auto& broken = bare.add_component<ScoreRiser>();
    // The reference turns false when its object is destroyed, which is how the removal is seen.
    Ref<SceneObject> ref = &bare;
    broken.InitializeRiser({0, 0}, "未击中", 64);
    frames();
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace zelk::test
