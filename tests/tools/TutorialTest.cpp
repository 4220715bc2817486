// The tutorial helper through find, swap and zap (hints, the changer's arrow, the outline), what
// counts as having scanned the target, and the swerve hand's fade.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/Jammer.h"
#include "engine/camera/Camera.h"
#include "engine/core/Transform.h"
#include "engine/render/Outline.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/game/GameFixture.h"
#include "tools/ChangeTool.h"
#include "tools/Tutorial.h"

namespace zelk::test {
namespace {

using namespace engine;

class Tutorial : public GameFixture {
protected:
    // A main interface with both hints, a level with a changer and a jamming target, and the helper.
    void build(bool withOutline = true) {
        game = &make_game();
        UIControl& ui = make_ui();
        find = &panel("Find");
        zap = &panel("Zap");
        ui.findUI = find;
        ui.zapUI = zap;
        ui.zapTutorialText = &world().create("Zap Text", &ui.object()).add_component<Text>();
        level = &make_level();
        SceneObject& c = world().create("Tool Changer", &level->object());
        c.set_active(false);
        level->changeTool = &c.add_component<ChangeTool>();
        arrow = &world().create("Arrow", &c);
        arrow->set_active(false);
        level->changeTool->bouncyArrowPrompt = arrow;
        SceneObject& target = world().create("Target", &level->object());
        jammer = &target.add_component<Jammer>();
        outline = &target.add_component<Outline>();
        // Starts at zero, so any width seen later was put there by the helper.
        outline->outlineWidth = 0;
        SceneObject& t = world().create("Tutorial");
        helper = &t.add_component<TutorialHelper>();
        helper->outlinedJammer = jammer;
        helper->zapTutorialString = "点它";
        if (withOutline) helper->outlines = {outline};
        frames(2);
        // A failed ASSERT only returns from build(); the test that called it carries on with
        // whatever was set up so far.
        ASSERT_EQ(GameControl::CurrentLevel(), level);
        game->RunLevel();
        frames(1);
        tap();  // the first touch
        frames(1);
    }
    // Switches the mode and lets the hints' transitions finish.
    void mode(GameMode m) {
        GameControl::SetMode(m);
        seconds(0.3f);
    }
    // With anyScan set, the rectangle does not have to meet a target area, so any broadcast while
    // the level runs counts.
    void scan_anywhere() {
        helper->anyScan = true;
        GameControl::SetScannerBounds({0.4f, 0.4f, 0.6f, 0.6f});
        seconds(0.3f);
    }
    struct Seen {
        bool find, zap, arrow;
    };
    // Reads each object's own switch, so the arrow counts as shown even if the tool changer above
    // it is inactive.
    void expect(Seen s, const char* step) {
        EXPECT_EQ(find->object().active_self(), s.find) << step;
        EXPECT_EQ(zap->object().active_self(), s.zap) << step;
        EXPECT_EQ(arrow->active_self(), s.arrow) << step;
    }

    GameControl* game = nullptr;
    LevelControl* level = nullptr;
    UITransition* find = nullptr;
    UITransition* zap = nullptr;
    SceneObject* arrow = nullptr;
    Jammer* jammer = nullptr;
    Outline* outline = nullptr;
    TutorialHelper* helper = nullptr;
};

TEST_F(Tutorial, FollowsFindSwapAndZapThenRemovesItself) {
    build();
    // The helper destroys itself in this test. The Ref turns false when that happens, while the
    // plain pointer in the fixture would be left dangling.
    Ref<TutorialHelper> h = helper;
    EXPECT_EQ(UIControl::inst->zapTutorialText->text, "点它");
    // The first touch put the opening hint away; holding the gun before scanning asks for a swap.
    expect({false, false, false}, "first touch");
    mode(GameMode::Shooting);
    expect({false, false, true}, "gun before scanning");
    mode(GameMode::Scanning);
    expect({true, false, false}, "scanner back");
    scan_anywhere();
    EXPECT_TRUE(h->target_scanned());
    // The same arrow serves both directions: before the scan it sends the player back to the
    // scanner, after it on to the gun.
    expect({false, false, true}, "scanned, scanner in hand");
    EXPECT_FALSE(outline->enabled());

    mode(GameMode::Shooting);
    expect({false, true, false}, "gun out");
    EXPECT_TRUE(outline->enabled());
    // The width grows by 32 a second, so the 0.3 s spent in mode() give 9.6. The tolerance of 0.6
    // is just over one frame's growth, 32 / 60 = 0.53.
    EXPECT_NEAR(outline->outlineWidth, 32 * 0.3f, 0.6f);
    seconds(1);
    // Growth stops at 16, reached after half a second; without the limit the width would be past
    // 40 by now.
    EXPECT_FLOAT_EQ(outline->outlineWidth, 16);

    mode(GameMode::Scanning);
    expect({false, false, true}, "swapped back");
    EXPECT_TRUE(outline->enabled());
    // The outline shrinks before it is switched off: 0.3 s after the swap it is thinner but still
    // enabled, and half a second later it is gone.
    EXPECT_LT(outline->outlineWidth, 16);
    seconds(0.5f);
    EXPECT_FALSE(outline->enabled());

    mode(GameMode::Shooting);
    EXPECT_TRUE(outline->enabled());
    // Ending the jam is what tells the helper that the target was dealt with. Two frames later
    // both helper and outline are off, with no shrinking this time, as nothing would be left to
    // drive it.
    jammer->isJamming = false;
    frames(2);
    EXPECT_FALSE(h);
    EXPECT_FALSE(outline->enabled());
    // The zap hint leaves through its own transition, which outlives the helper, so it gets time
    // to finish.
    seconds(0.3f);
    expect({false, false, false}, "dealt with");
}

// However the target goes before it was scanned, the arrow the helper put up goes with it.
class TutorialTargetGone : public Tutorial, public ::testing::WithParamInterface<bool> {};

TEST_P(TutorialTargetGone, BeforeItWasScannedTakesTheArrowDown) {
    // True destroys the target's object, so the helper's reference to it goes empty; false leaves
    // the object in place and only ends the jam. The helper has to notice both.
    const bool removed = GetParam();
    build();
    Ref<TutorialHelper> h = helper;
    mode(GameMode::Shooting);
    ASSERT_TRUE(arrow->active_self());
    if (removed)
        world().destroy(jammer->object());
    else
        jammer->isJamming = false;
    frames(2);
    EXPECT_FALSE(h);
    EXPECT_FALSE(arrow->active_self());
    // With the helper gone, a mode change must not bring the arrow back.
    mode(GameMode::Scanning);
    EXPECT_FALSE(arrow->active_self());
}
INSTANTIATE_TEST_SUITE_P(Ways, TutorialTargetGone, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Removed" : "StoppedJamming"; });

TEST_F(Tutorial, MissingPiecesAreReportedOnceAndSkipped) {
    build(false);
    // The unset entry comes first on purpose: skipping it must not stop the helper from driving
    // the real outline after it.
    helper->outlines = {Ref<Outline>(), outline};
    level->changeTool = nullptr;
    UIControl::inst->zapUI = nullptr;
    log.clear();  // what the bare fixture's start said
    scan_anywhere();
    // Two full rounds meet the same missing pieces twice, so a message logged on each swap would
    // be counted twice below.
    for (int i = 0; i < 2; ++i) {
        mode(GameMode::Shooting);
        tap();
        seconds(0.5f);
        EXPECT_TRUE(outline->enabled());
        mode(GameMode::Scanning);
        tap();
        seconds(0.5f);
    }
    const auto times = [&](const std::string& text) {
        // Adds one for each log entry containing the text, however often the text occurs inside
        // that entry.
        int n = 0;
        for (const auto& m : log.entries()) n += m.text.find(text) != std::string::npos;
        return n;
    };
    EXPECT_EQ(times("unset entry in outlines"), 1);
    EXPECT_EQ(times("tool changer not found"), 1);
    EXPECT_EQ(times("zap hint panel not set"), 1);
    // The interface itself exists and only its zap panel is unset, so the report must name the
    // panel and not the whole interface.
    EXPECT_EQ(times("ui is null"), 0);
}

TEST_F(Tutorial, OnlyARectangleMeetingTheTargetAreaCountsAsScanning) {
    build();
    SceneObject& camObj = world().create("Camera");
    GameControl::activeCamera = &camObj.add_component<Camera>();
    SceneObject& low = world().create("Low");
    SceneObject& high = world().create("High");
    // Opposite corners of the target area, 10 units along z. Projected below, they give the area's
    // left and bottom edges in a and its right and top edges in b.
    low.transform().set_position({-1, -1, 10});
    high.transform().set_position({1, 1, 10});
    const Vec3 a = GameControl::activeCamera->world_to_viewport_point(low.transform().position());
    const Vec3 b = GameControl::activeCamera->world_to_viewport_point(high.transform().position());
    struct Case {
        const char* what;
        Vec4 rect;
        bool scanned;
    };
    // The edges are inclusive: a rectangle whose right side equals a.x counts as scanning, while
    // one that ends 0.01 short of it does not.
    const Case cases[] = {
        {"left of the area", {a.x - 0.2f, a.y, a.x - 0.01f, b.y}, false},
        {"above the area", {a.x, b.y + 0.01f, b.x, b.y + 0.2f}, false},
        {"touching its left edge", {a.x - 0.2f, a.y, a.x, b.y}, true},
        {"touching its top edge", {a.x, b.y, b.x, b.y + 0.2f}, true},
        {"inside it", {a.x + 0.01f, a.y + 0.01f, b.x - 0.01f, b.y - 0.01f}, true},
    };
    for (const Case& c : cases)
        for (bool swapped : {false, true}) {
            // Corners given the other way round (the target turned) span the same area.
            TutorialHelper& h = world().create("Case").add_component<TutorialHelper>();
            h.outlinedJammer = jammer;
            // Set before the broadcast, because the result is read straight after it with no frame
            // in between.
            h.botLeftGO = swapped ? &high : &low;
            h.topRightGO = swapped ? &low : &high;
            GameControl::SetScannerBounds(c.rect);
            EXPECT_EQ(h.target_scanned(), c.scanned) << c.what << (swapped ? ", corners swapped" : "");
            // Every case gets a fresh helper, since one that has counted a scan could not show
            // that a later rectangle misses. The frame lets the old one go before the next is
            // made.
            world().destroy(h.object());
            frames(1);
        }
}

TEST_F(Tutorial, ScanningBeforeTheLevelRunsDoesNotCount) {
    build();
    GameControl::SetMode(GameMode::Waiting);
    // With anyScan and a rectangle over the whole view, the mode is the only thing left that can
    // keep this from counting.
    helper->anyScan = true;
    GameControl::SetScannerBounds({0, 0, 1, 1});
    EXPECT_FALSE(helper->target_scanned());
    GameControl::DeactivateScanner();
    GameControl::SetMode(GameMode::Scanning);
    // Putting the scanner away is broadcast too. Even in Scanning mode, and with anyScan set, that
    // must not be taken for a scan.
    GameControl::DeactivateScanner();
    EXPECT_FALSE(helper->target_scanned());
}

class Swerve : public GameFixture {
protected:
    void build() {
        SceneObject& o = world().create("Swerve");
        // Stays inactive until show(), so the fade begins with every field already in place.
        o.set_active(false);
        o.add_component<UIRect>();
        hand = &world().create("Hand", &o).add_component<UIRect>();
        image = &world().create("Palm", &hand->object()).add_component<Image>();
        // Three different colour channels, so a fade that writes a whole colour instead of only
        // the alpha is noticed.
        image->color = {0.2f, 0.4f, 0.6f, 1};
        swerve = &o.add_component<SwerveTutorial>();
        swerve->handRect = hand;
        swerve->fadeImages = {image};
        swerve->fadeTime = 0.5f;
        swerve->startPos = {10, 20};
        swerve->speed = 2;
        swerve->xScale = 100;
        swerve->yScale = 50;
    }
    void show() {
        frames(1);  // shown from within a running game, where frames have a length
        swerve->object().set_active(true);
        frames(1);
    }
    float alpha() const { return image->color.a; }

    UIRect* hand = nullptr;
    Image* image = nullptr;
    SwerveTutorial* swerve = nullptr;
};

TEST_F(Swerve, FadesInKeepingItsColourAndSweepsAFigureOfEight) {
    build();
    show();
    EXPECT_GT(alpha(), 0);
    // One frame of a 0.5 s fade adds about 0.033, so the alpha has started to rise but is far from
    // full.
    EXPECT_LT(alpha(), 0.1f);
    EXPECT_FLOAT_EQ(image->color.r, 0.2f);
    seconds(0.6f);
    EXPECT_FLOAT_EQ(alpha(), 1);
    EXPECT_FALSE(swerve->is_fading());
    // The sweep follows the time since the level loaded, not since the hand was shown, so the
    // expected place is worked out from that clock. The x sine runs once while the y sine runs
    // twice, which draws the eight.
    const float t = static_cast<float>(world().time_since_level_load());
    EXPECT_NEAR(hand->anchoredPosition.x, 10 + std::sin(t) * 100, 1e-3f);
    EXPECT_NEAR(hand->anchoredPosition.y, 20 - std::sin(t * 2) * 50, 1e-3f);
}

TEST_F(Swerve, HiddenMidFadeTurnsTheSameFadeRoundThenDeactivates) {
    build();
    show();
    seconds(0.25f);
    const float before = alpha();
    ASSERT_GT(before, 0.4f);
    swerve->HideTutorial();
    // Hiding must not add a second fade beside the first, or the two would pull the alpha in
    // opposite directions.
    EXPECT_EQ(swerve->routine_count(), 1u);
    frames(1);
    EXPECT_LT(alpha(), before);
    // One frame takes off about 0.033. A fade restarted from 1 would fail the check above, and a
    // jump straight to 0 fails this one.
    EXPECT_GT(alpha(), before - 0.1f);
    seconds(0.5f);
    // The object switches itself off once the fade has run out, so callers need only call
    // HideTutorial().
    EXPECT_FALSE(swerve->object().active_self());
    EXPECT_FLOAT_EQ(alpha(), 0);
}

TEST_F(Swerve, ShownAgainAfterBeingSwitchedOffMidFadeFadesIn) {
    build();
    show();
    seconds(0.25f);
    swerve->HideTutorial();
    frames(2);
    // Switched off while hiding, so both the stopped fade and its downward direction are left
    // over. The next showing must drop them, or the hand would stay dim or switch itself off
    // again.
    swerve->object().set_active(false);  // the fade stops with its object
    show();
    seconds(0.6f);
    EXPECT_FLOAT_EQ(alpha(), 1);
    EXPECT_TRUE(swerve->object().active_self());
}

}  // namespace
}  // namespace zelk::test
