/*
 * Checks how a UIRect becomes a rectangle in screen pixels, from its anchors, pivot, offset and
 * size, the canvas scale and the object's own scale and rotation. A table of layouts is compared
 * with rectangles worked out by hand; the tests after it cover nesting, missing canvases, hit
 * tests on turned rectangles, the canvas scale factor and the lookup of a widget's centre by path.
 * The screen size is global state, so tests that need another one hold a ScreenSize, which puts
 * the default back at the end of its scope.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/math/Quat.h"
#include "engine/services/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "tests/engine/math/MathTestPrint.h"

namespace engine::test {
namespace {

// The tolerance of a thousandth of a pixel absorbs float rounding from rotations and from scales
// such as sqrt(2).
void expect_rect(const ScreenRect& r, Vec2 min, Vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

// The size is shared by the whole process. Restoring it in the destructor keeps a test that leaves
// early from changing the layout of those after it, which rely on 1080 x 2400.
struct ScreenSize {
    explicit ScreenSize(int w, int h) { Screen::set_size(w, h); }
    ~ScreenSize() { Screen::set_size(1080, 2400); }
};

struct Layout {
    const char* name;
    int width, height;  // screen
    Vec2 reference;
    float match;
    // The size is the span between the anchors plus size_delta. For StretchedWithMargins the
    // anchors span 1080 x 2400, so (-20, -40) gives 1060 x 2360, centred: (10, 20) to (1070,
    // 2380).
    Vec2 anchor_min, anchor_max, pivot, anchored, size_delta;
    Vec3 scale;
    float turn;  // degrees about z
    Vec2 min, max;  // the screen rectangle, worked out by hand
};

class UIRectLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(UIRectLayout, MatchesTheHandComputedScreenRectangle) {
    const Layout& c = GetParam();
    // Has to live until the last rectangle is read, since the layout depends on the current screen
    // size.
    ScreenSize screen(c.width, c.height);
    World world;
    auto& root = world.create("Canvas");
    auto& canvas = root.add_component<Canvas>();
    canvas.referenceResolution = c.reference;
    canvas.matchWidthOrHeight = c.match;
    auto& o = world.create("Widget", &root);
    auto& rect = o.add_component<UIRect>();
    rect.anchorMin = c.anchor_min;
    rect.anchorMax = c.anchor_max;
    rect.pivot = c.pivot;
    rect.anchoredPosition = c.anchored;
    rect.sizeDelta = c.size_delta;
    // Scale and rotation act about the pivot, after the size has been worked out.
    o.transform().set_local_scale(c.scale);
    o.transform().set_local_rotation(Quat::euler(0, 0, c.turn));
    expect_rect(rect.screen_rect(), c.min, c.max);
    // The centre of the bounds is also the rectangle's centre, turned or not, so the two must
    // agree. It need not be the pivot: for ScaledAboutACornerPivot it is (640, 1300), with the
    // pivot at (540, 1200).
    const Vec2 centre = rect.screen_rect().center();
    EXPECT_NEAR(rect.screen_center().x, centre.x, 1e-3f);
    EXPECT_NEAR(rect.screen_center().y, centre.y, 1e-3f);
}

// As a reference on a screen of the same size this gives scale 1, so units and pixels agree in
// most rows.
constexpr Vec2 kPhone{1080, 2400};
constexpr Vec2 kMid{0.5f, 0.5f};
constexpr Vec3 kOne{1, 1, 1};

// Anchors and offsets are worked out in canvas units, then scaled. TopRightOnAHalfSizeScreen has
// scale 0.5 and a canvas of 1080 x 2400 units: the corner less 10 is (1070, 2390), the other end
// is (970, 2290), and half of each gives the expected pixels. TurnedAQuarter swaps its sides, so
// 200 x 100 covers 100 x 200.
INSTANTIATE_TEST_SUITE_P(
    UIRect, UIRectLayout,
    ::testing::Values(
        //     name, screen, reference, match,
        //     anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, scale, turn, expected min and max
        Layout{"CentredDefault", 1080, 2400, kPhone, 1,
               kMid, kMid, kMid, {0, 0}, {100, 100}, kOne, 0, {490, 1150}, {590, 1250}},
        Layout{"BottomLeftCorner", 1080, 2400, kPhone, 1,
               {0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}, kOne, 0, {10, 20}, {210, 70}},
        Layout{"StretchedWithMargins", 1080, 2400, kPhone, 1,
               {0, 0}, {1, 1}, kMid, {0, 0}, {-20, -40}, kOne, 0, {10, 20}, {1070, 2380}},
        Layout{"TopRightOnAHalfSizeScreen", 540, 1200, kPhone, 1,
               {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}, kOne, 0, {485, 1145}, {535, 1195}},
        // Wider screen matched by width: scale 2, the canvas is 1080 x 1200 units.
        Layout{"MatchWidth", 2160, 2400, kPhone, 0,
               kMid, kMid, kMid, {0, 0}, {100, 100}, kOne, 0, {980, 1100}, {1180, 1300}},
        Layout{"MatchHeightIgnoresWidth", 2160, 2400, kPhone, 1,
               {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}, kOne, 0, {0, 0}, {100, 100}},
        // Ratios 2 and 1 halfway between on a log scale: sqrt(2).
        Layout{"LogarithmicBlend", 2160, 2400, kPhone, 0.5f,
               {0, 0}, {0, 0}, {0, 0}, {10, 0}, {100, 100}, kOne, 0,
               {10 * std::sqrt(2.0f), 0}, {110 * std::sqrt(2.0f), 100 * std::sqrt(2.0f)}},
        Layout{"ScaledAboutThePivot", 1080, 2400, kPhone, 1,
               kMid, kMid, kMid, {0, 0}, {100, 100}, {2, 1, 1}, 0, {440, 1150}, {640, 1250}},
        Layout{"ScaledAboutACornerPivot", 1080, 2400, kPhone, 1,
               kMid, kMid, {0, 0}, {0, 0}, {100, 100}, {2, 2, 1}, 0, {540, 1200}, {740, 1400}},
        Layout{"TurnedAQuarter", 1080, 2400, kPhone, 1,
               kMid, kMid, kMid, {0, 0}, {200, 100}, kOne, 90, {490, 1100}, {590, 1300}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(UIRect, NestedRectanglesLayOutInsideTheirParent) {
    World world;
    auto& root = world.create("Canvas");
    root.add_component<Canvas>();
    auto& panel = world.create("Panel", &root);
    auto& outer = panel.add_component<UIRect>();
    outer.sizeDelta = {400, 200};
    outer.anchoredPosition = {100, 0};  // (440, 1100) to (840, 1300)
    auto& left = world.create("Left", &panel);
    auto& inner = left.add_component<UIRect>();
    // Anchored to the left half of the panel: half of its 400 units plus a sizeDelta of 0 makes
    // 200 wide, at the panel's full height.
    inner.anchorMin = {0, 0};
    inner.anchorMax = {0.5f, 1};
    inner.pivot = {0, 0.5f};
    inner.sizeDelta = {0, 0};
    expect_rect(outer.screen_rect(), {440, 1100}, {840, 1300});
    expect_rect(inner.screen_rect(), {440, 1100}, {640, 1300});
    EXPECT_NEAR(inner.size().x, 200, 1e-4f);

    // The parent's scale carries the child's offsets with it; objects between without a UIRect do not count.
    panel.transform().set_local_scale({2, 2, 1});
    auto& group = world.create("Group", &panel);
    // This scale must be ignored. The panel's centre is (640, 1200) and its scale 2, so Dot's
    // offset of 50 becomes 100 and its size 10 becomes 20: x runs from 730 to 750. Counting the 5
    // as well would make it five times as large.
    group.transform().set_local_scale({5, 5, 5});
    auto& dot = world.create("Dot", &group);
    auto& small = dot.add_component<UIRect>();
    small.sizeDelta = {10, 10};
    small.anchoredPosition = {50, 0};
    expect_rect(small.screen_rect(), {730, 1190}, {750, 1210});
}

TEST(UIRect, ACanvasOnTheObjectMakesItTheWholeScreen) {
    ScreenSize screen(540, 1200);
    World world;
    auto& root = world.create("Canvas");
    root.add_component<Canvas>();
    auto& rect = root.add_component<UIRect>();  // its own fields do not matter
    rect.sizeDelta = {5, 5};
    expect_rect(rect.screen_rect(), {0, 0}, {540, 1200});
}

TEST(UIRect, WithoutACanvasItLaysOutAgainstTheScreen) {
    World world;
    auto& o = world.create("Loose");
    auto& rect = o.add_component<UIRect>();
    // Centred, 100 x 100 and one pixel to a unit: the defaults of a UIRect, measured against the
    // 1080 x 2400 screen itself.
    expect_rect(rect.screen_rect(), {490, 1150}, {590, 1250});
    EXPECT_EQ(rect.canvas(), nullptr);
}

TEST(UIRect, ContainsIsExactForTurnedRectangles) {
    World world;
    auto& root = world.create("Canvas");
    root.add_component<Canvas>();
    auto& o = world.create("Bar", &root);
    auto& rect = o.add_component<UIRect>();
    rect.sizeDelta = {200, 20};  // (440, 1190) to (640, 1210)
    EXPECT_TRUE(rect.contains({440, 1190}));  // edges count
    EXPECT_TRUE(rect.contains({640, 1210}));
    EXPECT_FALSE(rect.contains({439, 1200}));
    EXPECT_FALSE(rect.contains({540, 1211}));

    o.transform().set_local_rotation(Quat::euler(0, 0, 45));
    // The point is (60, 60) from the centre, about 85 along a bar that reaches 100 each way. The
    // next point, (60, -60), is as far off but straight across the bar, which is only 10 thick on
    // each side. The bounds reach about 78 in x and y, so they hold both points.
    EXPECT_TRUE(rect.contains({600, 1260}));    // along the turned bar
    EXPECT_FALSE(rect.contains({600, 1140}));   // inside its bounds, outside the bar
    EXPECT_TRUE(rect.screen_rect().contains({600, 1140}));

    o.transform().set_local_scale({0, 1, 1});
    EXPECT_FALSE(rect.contains(rect.screen_center()));  // flattened: covers nothing
}

TEST(UIRect, ScreenPointsAreFractionsOfTheRectangle) {
    World world;
    auto& root = world.create("Canvas");
    root.add_component<Canvas>();
    auto& o = world.create("Box", &root);
    auto& rect = o.add_component<UIRect>();
    EXPECT_EQ(rect.screen_point({0, 0}), (Vec2{490, 1150}));
    // (0, 0) is the minimum corner and (1, 1) the maximum, so x is 490 + 100 and y is 1150 + 0.5 x
    // 100.
    EXPECT_EQ(rect.screen_point({1, 0.5f}), (Vec2{590, 1200}));
}

TEST(Canvas, ScaleFactor) {
    struct Case {
        int width, height;
        Vec2 reference;
        float match, scale;
    };
    // The blend is between logarithms: 2160 x 1200 has the ratios 2 and 0.5, which meet at 1,
    // where a plain average would give 1.25.
    const Case cases[] = {
        {1080, 2400, {1080, 2400}, 1, 1},    {540, 1200, {1080, 2400}, 1, 0.5f},
        {2160, 2400, {1080, 2400}, 0, 2},    {2160, 2400, {1080, 2400}, 1, 1},
        {2160, 1200, {1080, 2400}, 0.5f, 1}, {2160, 2400, {1080, 2400}, 7, 1},  // match clamped to 1
        {1080, 2400, {0, 2400}, 1, 1},  // no usable reference
    };
    World world;
    // One canvas serves all the cases, so the scale factor has to follow the current screen and
    // fields, not values kept from when the canvas was made.
    auto& canvas = world.create("Canvas").add_component<Canvas>();
    for (const Case& c : cases) {
        ScreenSize screen(c.width, c.height);
        canvas.referenceResolution = c.reference;
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.scale_factor(), c.scale, 1e-5f) << c.width << "x" << c.height << " match " << c.match;
    }
}

TEST(Canvas, ANonPositiveReferenceIsReported) {
    // Created before the canvas, so that it is listening when the warning comes. The check stands
    // after the inner block because the batch ends with it.
    LogCapture log;
    World world;
    {
        auto batch = world.batch();  // awake() comes once the fields are set
        world.create("Menu").add_component<Canvas>().referenceResolution = {1080, -1};
    }
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Menu (Canvas): referenceResolution must be positive"));
}

TEST(UIRect, WidgetCentreNeedsAnActiveObjectWithAUIRect) {
    World world;
    auto& root = world.create("Canvas");
    root.add_component<Canvas>();
    auto& a = world.create("A", &root);
    a.add_component<UIRect>().anchoredPosition = {10, 0};
    world.create("Plain", &root);
    // The screen centre, (540, 1200), moved by the offset of 10. The refusals below give an empty
    // optional and not a point, so a script cannot mistake a missing widget for one at the corner.
    EXPECT_EQ(widget_center(world, "Canvas/A"), (std::optional<Vec2>{Vec2{550, 1200}}));
    EXPECT_EQ(widget_center(world, "Canvas/Plain"), std::nullopt);
    EXPECT_EQ(widget_center(world, "Canvas/Nothing"), std::nullopt);
    a.set_active(false);
    EXPECT_EQ(widget_center(world, "Canvas/A"), std::nullopt);
}

}  // namespace
}  // namespace engine::test
