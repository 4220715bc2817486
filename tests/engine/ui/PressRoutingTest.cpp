/*
 * Sends simulated presses through a World one frame at a time and checks which widget takes each
 * one, whether it becomes a click and whether game code still sees it. The fixture holds the
 * world, its input source, a PlayArea standing in for the game and a tally of clicks by button
 * name. Tests build canvases and buttons with its helpers, then press and release, each of which
 * steps one frame. The parameterized cases change one front stack of widgets above a back button.
 * The last tests use no input and cover click listeners, fade alphas and the drawing order of
 * canvases.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/services/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Interface.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIRect.h"

namespace engine::test {
namespace {

constexpr double kFrame = 1.0 / 60;
// A button made without an offset covers (440, 1100) to (640, 1300) around this point.
constexpr Vec2 kCentre{540, 1200};  // of the default 1080 x 2400 screen

// Game code: counts the presses that reach the play area.
class PlayArea : public Behaviour {
public:
    int touches = 0;

protected:
    // The interface has to route a press before this runs in the same frame. Otherwise the flag
    // would still be clear here, and a press on a button would count as a touch of the play area
    // too.
    void update() override {
        if (Input::pointer_went_down() && !Input::press_taken_by_interface()) ++touches;
    }
};

class PressRouting : public ::testing::Test {
protected:
    PressRouting() : source(TestInputSource::install(world)), play(world.create("Play").add_component<PlayArea>()) {}

    SceneObject& canvas(const char* name, int sort_order) {
        auto& o = world.create(name);
        o.add_component<Canvas>().sortOrder = sort_order;
        return o;
    }
    // Anchors and pivot keep their centred defaults, so the offset is measured from the parent's
    // centre. On the default screen and canvas one unit is one pixel.
    UIRect& rect(SceneObject& o, Vec2 offset, Vec2 size = {200, 200}) {
        auto& r = o.add_component<UIRect>();
        r.anchoredPosition = offset;
        r.sizeDelta = size;
        return r;
    }
    // A 200 x 200 button centred `offset` from the screen centre, counting its clicks by name.
    Button& button(const char* name, SceneObject& parent, Vec2 offset = {}) {
        auto& o = world.create(name, &parent);
        rect(o, offset);
        auto& b = o.add_component<Button>();
        // The lambda keeps the pointer, not a copy of the text, so name must outlive the button;
        // string literals do.
        b.add_listener([this, name] { ++clicks[name]; });
        return b;
    }
    // Leaves the pointer down, so a test can look at or change things before release().
    void press(Vec2 at) {
        source.press(at.x, at.y);
        world.step(kFrame);
    }
    // The move and the release fall in the same frame, so a pointer pressed elsewhere goes up at
    // this position without a frame of hovering there first.
    void release(Vec2 at) {
        source.move(at.x, at.y);
        source.release();
        world.step(kFrame);
    }
    void tap(Vec2 at) {
        press(at);
        release(at);
    }
    // The sum also shows clicks on buttons a test did not ask about. Reading clicks["X"] for a
    // button never clicked inserts a 0, which leaves the sum as it was.
    int total_clicks() const {
        int n = 0;
        for (auto& [name, count] : clicks) n += count;
        return n;
    }

    // Members are initialised in the order of declaration, and source and play are both made from
    // world, so world has to stay first.
    World world;
    TestInputSource& source;
    PlayArea& play;
    std::map<std::string, int> clicks;
};

TEST_F(PressRouting, AButtonTakesThePressBeforeThePlayArea) {
    auto& ui = canvas("Canvas", 0);
    button("Start", ui);
    // Pressed and released separately, because the flag is read while the frame with the press is
    // still the current one.
    press(kCentre);
    EXPECT_TRUE(Input::press_taken_by_interface());
    release(kCentre);
    EXPECT_EQ(clicks["Start"], 1);
    EXPECT_EQ(play.touches, 0);

    tap(kCentre + Vec2{300, 0});  // beside it: the play area's
    EXPECT_EQ(play.touches, 1);
    EXPECT_EQ(clicks["Start"], 1);
}

TEST_F(PressRouting, PressAndReleaseInOneFrameClick) {
    button("Start", canvas("Canvas", 0));
    // Both events wait for the same step, as with a quick tap on a slow frame. The click must not
    // depend on a frame passing between down and up.
    source.press(kCentre.x, kCentre.y);
    source.release();
    world.step(kFrame);
    EXPECT_EQ(clicks["Start"], 1);
}

TEST_F(PressRouting, AClickNeedsDownAndUpOnTheSameButton) {
    auto& ui = canvas("Canvas", 0);
    button("A", ui, {-300, 0});
    button("B", ui, {300, 0});
    const Vec2 a = kCentre + Vec2{-300, 0}, b = kCentre + Vec2{300, 0}, outside = kCentre + Vec2{0, 500};

    // Three pairs that must not click: down on A and up on B, down on nothing and up on A, down on
    // A and up on nothing. A spans x 140 to 340 and B 740 to 940, so the two do not overlap.
    press(a), release(b);
    press(outside), release(a);
    press(a), release(outside);
    EXPECT_EQ(total_clicks(), 0);
    EXPECT_EQ(play.touches, 1);  // only the press that went down outside

    press(a);
    // Leaving the button while held does not cancel the press. What counts is where the pointer
    // goes down and where it goes up.
    source.move(outside.x, outside.y);  // away and back while held
    world.step(kFrame);
    release(a);
    EXPECT_EQ(clicks["A"], 1);
    EXPECT_EQ(total_clicks(), 1);
}

TEST_F(PressRouting, HigherSortOrderComesFirstWhateverTheHierarchy) {
    auto& front = canvas("Front", 5);
    auto& back = canvas("Back", 0);  // later in the hierarchy, but below
    button("FrontButton", front);
    button("BackButton", back);
    tap(kCentre);
    EXPECT_EQ(clicks["FrontButton"], 1);
    // The order follows the current sortOrder, so a change between two taps already decides the
    // second.
    back.get_component<Canvas>()->sortOrder = 10;
    tap(kCentre);
    EXPECT_EQ(clicks["BackButton"], 1);
    EXPECT_EQ(total_clicks(), 2);
}

TEST_F(PressRouting, WithinASortOrderTheLaterInHierarchyOrderIsOnTop) {
    auto& first = canvas("First", 0);
    // The three buttons added after this one lie at the same place, so each tap shows which is on
    // top. The order is depth first: a parent, its children, its later siblings, then the next
    // root.
    auto& parent = button("Parent", first).object();
    button("Child", parent);  // drawn after its parent
    tap(kCentre);
    EXPECT_EQ(clicks["Child"], 1);

    button("LaterSibling", first);  // after Parent's whole branch
    tap(kCentre);
    EXPECT_EQ(clicks["LaterSibling"], 1);

    auto& second = canvas("Second", 0);  // a later root with the same sortOrder
    button("OnLaterCanvas", second);
    tap(kCentre);
    EXPECT_EQ(clicks["OnLaterCanvas"], 1);
    // One click for each tap: the buttons underneath get nothing.
    EXPECT_EQ(total_clicks(), 3);
}

TEST_F(PressRouting, APressOnAButtonsImageGoesToTheButton) {
    auto& ui = canvas("Canvas", 0);
    auto& b = button("Wide", ui);
    auto& art = world.create("Art", &b.object());
    rect(art, {150, 0}, {200, 200});  // sticks out to the right of the button
    art.add_component<Image>();
    // The tap is at x 740. The button itself ends at 640, while Art reaches from 590 to 790, so
    // only the image is hit and its parent button gets the click.
    tap(kCentre + Vec2{200, 0});
    EXPECT_EQ(clicks["Wide"], 1);
}

// A front canvas with a panel (with a fade group) holding a button with an image, over a button on
// a back canvas. Each case changes the front and says who gets the press.
struct Front {
    SceneObject* canvas;
    SceneObject* panel;
    FadeGroup* group;
    SceneObject* top;
    Button* button;
    Image* image;
};

struct Routing {
    const char* name;
    // Runs once the front is complete and before the press, so a case states just its difference
    // from the unchanged stack.
    std::function<void(Front&)> change;
    const char* clicked;  // "Top", "Bottom" or "" when the press is taken without a click
};

class PressRoutingCases : public PressRouting, public ::testing::WithParamInterface<Routing> {};

TEST_P(PressRoutingCases, ThePressGoesWhereExpected) {
    // Bottom lies exactly under Top on a lower canvas. It can be clicked only if the whole front
    // lets the press through.
    button("Bottom", canvas("Back", 0));
    Front f;
    f.canvas = &canvas("Front", 1);
    f.panel = &world.create("Panel", f.canvas);
    f.group = &f.panel->add_component<FadeGroup>();
    f.button = &button("Top", *f.panel);
    f.top = &f.button->object();
    f.image = &f.top->add_component<Image>();
    GetParam().change(f);

    press(kCentre);
    const bool taken = Input::press_taken_by_interface();
    release(kCentre);
    const std::string expected = GetParam().clicked;
    EXPECT_TRUE(taken);  // by one widget or the other
    EXPECT_EQ(play.touches, 0);
    // With no name expected, the press must still be taken but click nothing, not even Bottom: a
    // blocked press does not fall through.
    EXPECT_EQ(total_clicks(), expected.empty() ? 0 : 1);
    if (!expected.empty()) {
        EXPECT_EQ(clicks[expected], 1);
    }
}

// Top has two ways to catch a press, the button and its image, so the cases meant to let it
// through turn off both; with the button alone disabled the image still blocks. Not being
// interactable stops the click but not the press. A group lets presses through at alpha 0 but not
// at 0.01, and a disabled group's alpha is ignored.
INSTANTIATE_TEST_SUITE_P(
    PressRouting, PressRoutingCases,
    ::testing::Values(
        Routing{"Unchanged", [](Front&) {}, "Top"},
        Routing{"AlmostTransparentStillTakes", [](Front& f) { f.group->alpha = 0.01f; }, "Top"},
        Routing{"ObjectInactive", [](Front& f) { f.top->set_active(false); }, "Bottom"},
        Routing{"ParentInactive", [](Front& f) { f.panel->set_active(false); }, "Bottom"},
        Routing{"WidgetsDisabled",
                [](Front& f) { f.button->set_enabled(false), f.image->set_enabled(false); }, "Bottom"},
        Routing{"ImageNotARaycastTarget",
                [](Front& f) { f.button->set_enabled(false), f.image->raycastTarget = false; }, "Bottom"},
        Routing{"GroupTransparent", [](Front& f) { f.group->alpha = 0; }, "Bottom"},
        Routing{"GroupLetsPressesThrough", [](Front& f) { f.group->blocksRaycasts = false; }, "Bottom"},
        Routing{"CanvasDisabled", [](Front& f) { f.canvas->get_component<Canvas>()->set_enabled(false); }, "Bottom"},
        Routing{"DisabledGroupCountsAsAbsent",
                [](Front& f) { f.group->alpha = 0, f.group->set_enabled(false); }, "Top"},
        Routing{"ButtonNotInteractableStillBlocks", [](Front& f) { f.button->interactable = false; }, ""},
        Routing{"GroupNotInteractableStillBlocks", [](Front& f) { f.group->interactable = false; }, ""},
        Routing{"ImageOfADisabledButtonBlocks", [](Front& f) { f.button->set_enabled(false); }, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PressRouting, ChangesBetweenDownAndUpCancelTheClick) {
    auto& ui = canvas("Canvas", 0);
    auto& b = button("Start", ui);
    press(kCentre);
    // The button takes the press while interactable, so the release has to check again before it
    // clicks.
    b.interactable = false;
    release(kCentre);
    EXPECT_EQ(total_clicks(), 0);

    b.interactable = true;
    press(kCentre);
    // The held button no longer exists when the pointer goes up. The release must cope with that
    // and not call into the destroyed object.
    world.destroy(b.object());
    world.step(kFrame);  // gone at the end of this frame
    release(kCentre);
    EXPECT_EQ(total_clicks(), 0);
}

TEST_F(PressRouting, AToggleFlipsOnClickAndTellsItsListeners) {
    auto& ui = canvas("Canvas", 0);
    auto& o = world.create("Sound", &ui);
    rect(o, {});
    auto& toggle = o.add_component<Toggle>();
    std::vector<bool> told;
    toggle.add_listener([&](bool on) { told.push_back(on); });
    tap(kCentre);
    tap(kCentre);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    // Two taps have brought the toggle back to off, so this sets the value it already has. The
    // next line does change it, but silently, which is why told keeps its two entries.
    toggle.set_is_on(false);  // no change: no news
    toggle.set_is_on_without_notify(true);
    EXPECT_TRUE(toggle.isOn);
    toggle.interactable = false;
    // A toggle that is not interactable keeps its value but still takes the press, so the play
    // area counts no touch.
    tap(kCentre);
    EXPECT_TRUE(toggle.isOn);
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(play.touches, 0);
}

TEST(ButtonListeners, RunInOrderAndSurviveRemovalAndThrowing) {
    LogCapture log;
    World world;
    auto& b = world.create("Start").add_component<Button>();
    std::vector<std::string> calls;
    // Declared before the first listener, which captures it by reference and reads the id only
    // when the click comes, after the second listener has been added.
    ListenerId second = 0;
    b.add_listener([&] {
        calls.push_back("first");
        b.remove_listener(second);  // while the click is being delivered
    });
    second = b.add_listener([&] { calls.push_back("second"); });
    // The exception must not leave click() or stop the listeners after it: it is logged with the
    // object's name and "last" still runs.
    b.add_listener([&] { throw std::runtime_error("broken"); });
    b.add_listener([&] { calls.push_back("last"); });
    b.click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"}));
    EXPECT_TRUE(log.contains(LogLevel::Exception, "Start (Button): a click listener threw: broken"));
    b.remove_all_listeners();
    b.click();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(b.listener_count(), 0u);
}

TEST(FadeGroup, AlphasMultiplyDownTheHierarchy) {
    World world;
    auto& outer = world.create("Outer");
    auto& outer_group = outer.add_component<FadeGroup>();
    outer_group.alpha = 0.5f;
    auto& inner = world.create("Inner", &outer);
    auto& inner_group = inner.add_component<FadeGroup>();
    inner_group.alpha = 0.5f;
    auto& leaf = world.create("Leaf", &inner);
    auto& image = leaf.add_component<Image>();
    image.color = {1, 1, 1, 0.8f};
    auto& text = leaf.add_component<Text>();
    EXPECT_FLOAT_EQ(outer_group.effective_alpha(), 0.5f);
    // The product of both groups, 0.5 x 0.5 = 0.25. The image multiplies in its own 0.8 and shows
    // 0.2, while the text has a default alpha of 1 and shows 0.25.
    EXPECT_FLOAT_EQ(inner_group.effective_alpha(), 0.25f);
    EXPECT_FLOAT_EQ(image.shown_color().a, 0.2f);
    EXPECT_FLOAT_EQ(text.shown_color().a, 0.25f);
    outer_group.set_enabled(false);
    EXPECT_FLOAT_EQ(inner_group.effective_alpha(), 0.5f);
    inner_group.alpha = 3;  // out of range counts as 1
    // The leaf has no group of its own and takes the alpha from those above it: outer is disabled
    // and left out, and inner's 3 is held to 1.
    EXPECT_FLOAT_EQ(FadeGroup::alpha_at(leaf), 1.0f);
}

TEST(Canvas, DrawOrderIsBySortOrderThenHierarchy) {
    World world;
    auto& a = world.create("A").add_component<Canvas>();
    auto& b = world.create("B").add_component<Canvas>();
    auto& c = world.create("C").add_component<Canvas>();
    auto& hidden = world.create("Hidden").add_component<Canvas>();
    a.sortOrder = 2;
    hidden.set_enabled(false);
    // B and C share sortOrder 0 and keep their order of creation, A with 2 comes last and the
    // disabled canvas is left out.
    EXPECT_EQ(Canvas::in_draw_order(world), (std::vector<Canvas*>{&b, &c, &a}));
}

}  // namespace
}  // namespace engine::test
