/*
 * Checks a level marker that compares its own position with the current one and sets its size,
 * colour and skull to match. A marker ahead of the current position is gray, one behind it green,
 * and the one being played yellow and taller. The skull is a UITransition on a child object, so
 * hiding it takes time and the tests let it finish before they look. The same redraw runs when the
 * marker is switched on.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Curve.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "presentation/UIProgressIndicator.h"
#include "presentation/UITransition.h"
#include "tests/presentation/PresentationFixture.h"

namespace zelk::test {
namespace {

using engine::Color;
using engine::Image;
using engine::LogLevel;
using engine::SceneObject;
using engine::UIRect;
using engine::Vec2;

class ProgressDotTest : public PresentationTest {
protected:
    ProgressDotTest() : dotObject(world().create("Dot")) {
        dotObject.set_active(false);
        rect = &dotObject.add_component<UIRect>();
        image = &dotObject.add_component<Image>();
        dot = &dotObject.add_component<UIProgressIndicator>();
        dot->myPosition = 2;
        dot->completedColor = Color::green();
        dot->inCompleteColor = Color::gray();
        dot->currentColor = Color::yellow();
        SceneObject& skullObject = world().create("Skull", &dotObject);
        skullObject.add_component<UIRect>();
        skull = &skullObject.add_component<UITransition>();
        skull->transitionTime = 0.2f;
        skull->transitionCurve = engine::Curve::linear(0, 0, 1, 1);
        dot->Skull = skull;
    }

    SceneObject& dotObject;
    UIRect* rect;
    Image* image;
    UIProgressIndicator* dot;
    UITransition* skull;
};

TEST_F(ProgressDotTest, DotShowsWhetherItsLevelIsAheadPlayedOrDone) {
    dotObject.set_active(true);
    struct Case {
        int current;
        Vec2 size;
        Color color;
        bool skullShown;
    };
    const Case cases[] = {
        {1, {46, 46}, Color::gray(), true},     // not reached yet
        {3, {46, 46}, Color::green(), false},   // passed
        {2, {46, 80}, Color::yellow(), false},  // being played: the skull hides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        // The previous case may have hidden the skull, so it is shown again and given 0.3 s,
        // longer than its 0.2 s transition, to settle.
        skull->object().set_active(true);
        seconds(0.3);
        dot->currentPosition = c.current;
        dot->SetIndicator();
        EXPECT_EQ(rect->sizeDelta, c.size);
        EXPECT_EQ(image->color, c.color);
        // The skull's object goes off only after its 0.2 s hide, so its state is read afterwards.
        seconds(0.3);
        EXPECT_EQ(skull->object().active_self(), c.skullShown);
    }
}

TEST_F(ProgressDotTest, DotRedrawsWhenSwitchedOn) {
    // Set while switched off, and no SetIndicator() call follows, so switching on must itself draw
    // the dot.
    dot->currentPosition = 2;
    dotObject.set_active(true);
    EXPECT_EQ(rect->sizeDelta, (Vec2{46, 80}));
    EXPECT_EQ(image->color, Color::yellow());
}

TEST_F(ProgressDotTest, MissingRectangleAndImageAreReported) {
    SceneObject& bare = world().create("Bare");
    bare.set_active(false);
    auto& other = bare.add_component<UIProgressIndicator>();
    other.currentPosition = 1;
    bare.set_active(true);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Rect missing on Bare"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Image missing on Bare"));
    EXPECT_TRUE(reported("Rect missing"));
    EXPECT_TRUE(reported("Image missing"));
    // Drawing with neither component present has to return normally.
    other.SetIndicator();
}

}  // namespace
}  // namespace zelk::test
