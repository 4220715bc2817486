/*
 * Checks UI elements that animate in when their object is switched on, and on HideUIElement()
 * animate out and switch it off. By default a show runs through start delay, own animation and
 * then the children, while a hide lets the children finish first and has no delay. The fixture
 * builds elements switched off and with a straight 0 to 1 curve, so a plain scaling element's
 * scale is the fraction of its time played. The tests compare scale, alpha, rotation and active
 * state with those times and with the total the element reports, also for interrupted, one-sided
 * and incomplete elements.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Curve.h"
#include "engine/math/Quat.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "presentation/UITransition.h"
#include "tests/presentation/PresentationFixture.h"

namespace zelk::test {
namespace {

using engine::Color;
using engine::Curve;
using engine::Image;
using engine::LogLevel;
using engine::Quat;
using engine::SceneObject;
using engine::UIRect;
using engine::Vec3;

class UITransitionTest : public PresentationTest {
protected:
    // Elements start switched off, as panels do in the scenes; activating one shows it.
    UITransition& make(const std::string& name, float time, SceneObject* parent = nullptr,
                       Transition kind = Transition::Scale, bool withTarget = true) {
        SceneObject& o = world().create(name, parent);
        // Off before the component is added, so that the show starts only when a test switches the
        // object on with every field set.
        o.set_active(false);
        if (withTarget) {
            // A fade works on the Image's alpha, the other kinds on the UIRect; withTarget false
            // leaves both out to provoke the error reports. The red colour lets a test see that
            // only alpha changes.
            if (kind == Transition::Fade)
                o.add_component<Image>().color = Color{1, 0, 0, 1};
            else
                o.add_component<UIRect>();
        }
        auto& t = o.add_component<UITransition>();
        t.transition = kind;
        t.transitionTime = time;
        t.transitionCurve = Curve::linear(0, 0, 1, 1);
        return t;
    }
    static float scale(const UITransition& t) { return t.object().transform().local_scale().x; }
    // Asks the whole hierarchy, so a child counts as inactive while its parent is off, whatever
    // its own flag says.
    static bool active(const UITransition& t) { return t.object().active_in_hierarchy(); }

    // The example panel: 0.5 s after a 0.2 s delay, with children of 0.3 s and 0.7 s.
    struct Panel {
        UITransition* parent;
        UITransition* shortChild;
        UITransition* longChild;
    };
    Panel panel() {
        UITransition& p = make("Panel", 0.5f);
        p.startDelay = 0.2f;
        UITransition& a = make("Short", 0.3f, &p.object());
        UITransition& b = make("Long", 0.7f, &p.object());
        // This list, not the object tree, decides what adds to the totals: the "no children" case
        // clears it and leaves the objects parented.
        p.childTransitions = {&a, &b};
        return {&p, &a, &b};
    }
};

TEST_F(UITransitionTest, TotalsAddOwnTimeDelayAndLongestChild) {
    struct Case {
        const char* name;
        bool waitBeforeChildrenShow, waitAfterChildrenHide, children, grandchild;
        float show, hide;
    };
    // With both waits a show takes 0.2 + 0.5 + 0.7 = 1.4 s and a hide 0.5 + 0.7 = 1.2 s, as the
    // delay counts only for showing. Without a wait the children add nothing, even though the
    // longer one, at 0.7 s, outlasts its parent's own 0.5 s.
    const Case cases[] = {
        {"both waits", true, true, true, false, 1.4f, 1.2f},
        {"children show with it", false, true, true, false, 0.7f, 1.2f},
        {"hides with its children", true, false, true, false, 1.4f, 0.5f},
        {"no children", true, true, false, false, 0.7f, 0.5f},
        // The short child's own child of 0.8 s makes it the longest: 0.3 + 0.8.
        {"nested", true, true, true, true, 1.8f, 1.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh panel for each case, because a total is kept once it has been asked for.
        Panel p = panel();
        p.parent->waitBeforeChildrenShow = c.waitBeforeChildrenShow;
        p.parent->waitAfterChildrenHide = c.waitAfterChildrenHide;
        if (!c.children) p.parent->childTransitions.clear();
        if (c.grandchild) p.shortChild->childTransitions = {&make("Grandchild", 0.8f, &p.shortChild->object())};
        EXPECT_NEAR(p.parent->TotalTransitionTime(true), c.show, 1e-5);
        EXPECT_NEAR(p.parent->TotalTransitionTime(false), c.hide, 1e-5);
    }
}

TEST_F(UITransitionTest, TotalsAreWorkedOutOncePerDirection) {
    Panel p = panel();
    EXPECT_NEAR(p.parent->TotalTransitionTime(true), 1.4f, 1e-5);
    // The show total is already stored and stays at 1.4 s. The hide total is stored separately, so
    // its first request below gives the new 3 s with no children.
    p.parent->transitionTime = 3;
    p.parent->childTransitions.clear();
    EXPECT_NEAR(p.parent->TotalTransitionTime(true), 1.4f, 1e-5);
    EXPECT_NEAR(p.parent->TotalTransitionTime(false), 3.0f, 1e-5);  // first asked after the change
}

TEST_F(UITransitionTest, ShowPlaysAfterItsDelayThenShowsChildrenWithinTheReportedTotal) {
    Panel p = panel();
    const float total = p.parent->TotalTransitionTime(true);
    p.parent->object().set_active(true);
    EXPECT_EQ(scale(*p.parent), 0);
    EXPECT_TRUE(p.parent->show);

    seconds(0.15);
    EXPECT_EQ(scale(*p.parent), 0);  // still in its start delay
    seconds(0.30);  // 0.45 s: 16 frames into its own 0.5 s (the frame its delay ends counts)
    EXPECT_NEAR(scale(*p.parent), 16 * kFrame / 0.5, 1e-4);
    EXPECT_FALSE(active(*p.longChild));

    seconds(0.30);  // 0.75 s: its own part is over, the children play
    EXPECT_EQ(scale(*p.parent), 1);
    ASSERT_TRUE(active(*p.longChild));
    EXPECT_LT(scale(*p.longChild), 1);

    // Steps to 1.3 s, where the long child, started at about 0.7 s, still has some 0.1 s to go;
    // the next step passes 1.4 s, with two frames for rounding.
    seconds(total - 0.75 - 0.1);
    EXPECT_LT(scale(*p.longChild), 1);
    seconds(0.1 + 2 * kFrame);
    EXPECT_EQ(scale(*p.shortChild), 1);
    EXPECT_EQ(scale(*p.longChild), 1);
    EXPECT_EQ(scale(*p.parent), 1);
}

TEST_F(UITransitionTest, ChildrenCanShowTogetherWithTheirParent) {
    Panel p = panel();
    p.parent->waitBeforeChildrenShow = false;
    p.parent->object().set_active(true);
    seconds(0.1);
    EXPECT_FALSE(active(*p.shortChild));  // not during the parent's own delay
    // At 0.25 s the delay is over but the parent has played only about 0.05 s of its 0.5 s, so the
    // children have not waited for it.
    seconds(0.15);
    EXPECT_TRUE(active(*p.shortChild));
    EXPECT_TRUE(active(*p.longChild));
    EXPECT_LT(scale(*p.parent), 0.5f);
}

TEST_F(UITransitionTest, HideWaitsForTheChildrenThenSwitchesItselfOffWithinTheReportedTotal) {
    Panel p = panel();
    p.parent->object().set_active(true);
    seconds(p.parent->TotalTransitionTime(true) + 0.1);
    ASSERT_EQ(scale(*p.longChild), 1);

    const float total = p.parent->TotalTransitionTime(false);
    p.parent->HideUIElement();
    // Both flags fall within the call, before any animation: show tells what is wanted, not what
    // is still visible.
    EXPECT_FALSE(p.parent->show);
    EXPECT_FALSE(p.longChild->show);
    seconds(0.5);
    EXPECT_EQ(scale(*p.parent), 1);  // its children are still hiding
    EXPECT_FALSE(p.shortChild->object().active_self());
    EXPECT_NEAR(scale(*p.longChild), 1 - 0.5 / 0.7, 1e-4);

    // Steps to 1.05 s: the long child ended at about 0.7 s, so the parent is some 0.35 s into its
    // own 0.5 s hide and still on.
    seconds(total - 0.5 - 0.15);
    EXPECT_TRUE(active(*p.parent));
    EXPECT_LT(scale(*p.parent), 1);
    seconds(0.15 + 2 * kFrame);
    EXPECT_FALSE(p.parent->object().active_self());
    EXPECT_FALSE(p.longChild->object().active_self());
    EXPECT_EQ(scale(*p.parent), 0);
}

TEST_F(UITransitionTest, HideDuringAShowPlaysItBackFromWhereItWas) {
    UITransition& t = make("Button", 0.5f);
    t.object().set_active(true);
    frames(15);
    float last = scale(t);
    ASSERT_GT(last, 0.4f);
    ASSERT_LT(last, 0.6f);

    t.HideUIElement();
    int framesToHide = 0;
    // The cap of 60 frames ends the loop if the button never goes off. A full hide would need 30
    // frames; the limit of 17 below allows for the 15 already shown plus rounding.
    while (active(t) && framesToHide < 60) {
        frames();
        ++framesToHide;
        EXPECT_LT(scale(t), last) << "frame " << framesToHide;  // never jumps back up, never stalls
        last = scale(t);
    }
    EXPECT_FALSE(active(t));
    EXPECT_LE(framesToHide, 17);  // about as long as it had been showing
    EXPECT_EQ(scale(t), 0);
}

TEST_F(UITransitionTest, ShowOnlyElementVanishesAtOnceAndAnimatesInAgain) {
    UITransition& t = make("Tip", 0.5f);
    // Only the show is animated, so hiding skips the shrink and switches the object off within the
    // call.
    t.whenTo = WhenTo::Show;
    t.object().set_active(true);
    seconds(0.6);
    ASSERT_EQ(scale(t), 1);

    t.HideUIElement();
    EXPECT_FALSE(t.object().active_self());
    EXPECT_FALSE(t.show);

    t.object().set_active(true);
    EXPECT_EQ(scale(t), 0);
    seconds(0.25);
    EXPECT_NEAR(scale(t), 0.5, 1e-4);  // half way along the linear curve
}

TEST_F(UITransitionTest, HideOnlyElementAppearsFinishedWithItsChildren) {
    UITransition& t = make("Banner", 0.5f);
    // Only the hide is animated: switching on gives full scale and turns the child on in the same
    // call.
    t.whenTo = WhenTo::Hide;
    UITransition& child = make("Label", 0.3f, &t.object());
    t.childTransitions = {&child};
    t.object().set_active(true);
    EXPECT_EQ(scale(t), 1);
    EXPECT_TRUE(active(child));

    t.HideUIElement();
    seconds(0.3 + 0.25);  // the child's 0.3 s, then 16 frames of its own 0.5 s
    EXPECT_NEAR(scale(t), 1 - 16 * kFrame / 0.5, 1e-4);
    seconds(0.25 + 2 * kFrame);
    EXPECT_FALSE(t.object().active_self());
}

TEST_F(UITransitionTest, HidingAnInactiveElementOnlyMarksItSoTheNextShowAnimates) {
    UITransition& t = make("Panel", 0.5f);
    t.object().set_active(true);
    seconds(0.6);
    t.object().set_active(false);  // switched off from outside: still counts as shown
    t.object().set_active(true);
    EXPECT_EQ(scale(t), 1);

    t.object().set_active(false);
    // With the object off there is nothing to animate, so this call just clears show. That makes
    // the next switch-on start from 0 and not from 1 as above.
    t.HideUIElement();
    EXPECT_FALSE(t.show);
    EXPECT_FALSE(t.object().active_self());
    frames(2);

    t.object().set_active(true);
    EXPECT_EQ(scale(t), 0);
    seconds(0.25);
    EXPECT_NEAR(scale(t), 0.5, 1e-4);  // half way along the linear curve
}

TEST_F(UITransitionTest, OvershootingCurveScalesPastOneThenSnapsToOne) {
    for (Transition kind : {Transition::Scale, Transition::SpinPop}) {
        SCOPED_TRACE(static_cast<int>(kind));
        UITransition& t = make("Pop", 0.5f, nullptr, kind);
        // Peaks at 1.6 halfway through, so a scale held at 1 would miss the 1.2 below. SpinPop
        // stands at only 0.9 when a straight curve reaches 1, so it needs the final snap to end on
        // 1.
        t.transitionCurve = Curve({{0, 0, 0, 0}, {0.5f, 1.6f, 0, 0}, {1, 1, 0, 0}});
        t.object().set_active(true);
        float largest = 0;
        for (int i = 0; i < 40; ++i) {
            frames();
            largest = std::max(largest, scale(t));
        }
        EXPECT_GT(largest, 1.2f);
        EXPECT_EQ(scale(t), 1);
    }
}

TEST_F(UITransitionTest, FadeKeepsTheColourAndEndsOnTheCurvesLastValue) {
    UITransition& t = make("Cover", 0.5f, nullptr, Transition::Fade);
    // The curve stops at 0.8 because a fade ends on the curve's last value, where a scale is set
    // to 1.
    t.transitionCurve = Curve::linear(0, 0, 1, 0.8f);
    Image& image = *t.object().get_component<Image>();
    t.object().set_active(true);
    EXPECT_EQ(image.color.a, 0);
    seconds(0.25);
    EXPECT_NEAR(image.color.a, 0.4, 1e-4);  // half way to the curve's 0.8
    EXPECT_EQ(image.color.r, 1);
    seconds(0.3);
    EXPECT_FLOAT_EQ(image.color.a, 0.8f);

    t.HideUIElement();
    seconds(0.5 + 2 * kFrame);
    EXPECT_EQ(image.color.a, 0);
    EXPECT_EQ(image.color.r, 1);
    EXPECT_FALSE(active(t));
}

TEST_F(UITransitionTest, SpinPopTurnsTwiceAroundItsOwnRotationWhileGrowing) {
    UITransition& t = make("Star", 0.5f, nullptr, Transition::SpinPop);
    const Quat authored = Quat::euler(0, 0, 30);
    t.object().transform().set_local_rotation(authored);
    t.object().set_active(true);
    seconds(0.2);
    // With a straight curve the progress can be read back from the scale, 0.1 at 0 to 0.9 at 1.
    const float progress = (scale(t) - 0.1f) / 0.8f;
    ASSERT_GT(progress, 0.2f);
    ASSERT_LT(progress, 0.6f);
    // At a progress of 0.4, for example, the scale is 0.42 and the spin 0.4 * 720 = 288 degrees,
    // on top of the authored 30.
    EXPECT_EQ(t.object().transform().local_rotation(), authored * Quat::euler(0, 0, progress * 720));

    seconds(0.35);
    EXPECT_EQ(scale(t), 1);
    EXPECT_EQ(t.object().transform().local_rotation(), authored);
}

TEST_F(UITransitionTest, MissingTargetIsReportedAndTheElementStillShowsAndHides) {
    struct Case {
        Transition kind;
        const char* logged;
        const char* report;
    };
    const Case cases[] = {
        {Transition::Scale, "Rect missing on Bare", "Rect missing"},
        {Transition::SpinPop, "Rect missing on Bare", "Rect missing"},
        {Transition::Fade, "Fade Image missing on Bare", "fade image missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // The first two cases expect the same texts, so leftovers from one would let the next pass
        // without reporting anything.
        log.clear();
        forget_reports();
        UITransition& t = make("Bare", 0.2f, nullptr, c.kind, false);
        t.object().set_active(true);
        EXPECT_TRUE(log.contains(LogLevel::Error, c.logged));
        EXPECT_TRUE(reported(c.report));
        seconds(0.3);
        t.HideUIElement();
        seconds(0.3);
        EXPECT_FALSE(t.object().active_self());
    }
}

TEST_F(UITransitionTest, MissingChildIsReportedAndTheOthersStillShow) {
    UITransition& t = make("Panel", 0.1f);
    UITransition& child = make("Child", 0.1f, &t.object());
    // The null entry comes first, so the child shows only if the walk goes on past it.
    t.childTransitions = {nullptr, &child};
    t.object().set_active(true);
    seconds(0.2);
    EXPECT_TRUE(active(child));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Child Transition Missing Panel (UITransition)"));
    EXPECT_TRUE(reported("UI Child transition Missing"));
}

TEST_F(UITransitionTest, ChildListsThatLeadBackDoNotRecurseForEver) {
    UITransition& a = make("A", 0.1f);
    UITransition& b = make("B", 0.1f, &a.object());
    a.childTransitions = {&b};
    // Each lists the other, so following the lists without a stop would never end, in the totals
    // as well as in showing and hiding.
    b.childTransitions = {&a};
    EXPECT_GT(a.TotalTransitionTime(true), 0);
    a.object().set_active(true);
    seconds(0.5);
    EXPECT_TRUE(active(b));
    a.HideUIElement();
    seconds(1);
    EXPECT_FALSE(a.object().active_self());
}

}  // namespace
}  // namespace zelk::test
