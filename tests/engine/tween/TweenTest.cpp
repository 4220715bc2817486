/*
 * Steps a World by a fixed frame time and checks, frame by frame, what tweens do to transforms,
 * alphas and colours. A tween is made by a static call that returns a handle; ease, delay, clock
 * and completion are chained onto it, and world.step then moves it on. Because the frame time is
 * fixed, a duration turns into a known number of steps, and the expected values follow from that
 * number. The first part runs one shared test over a table of tween kinds, and the rest covers
 * easing, clocks, start timing and early endings.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/math/MathTestPrint.h"

namespace engine::test {
namespace {

constexpr double kSixteenth = 1.0 / 16;  // exact in binary, so values can be compared exactly

class Tweens : public ::testing::Test {
protected:
    // At a sixteenth of a second a frame, 0.125 s is exactly two frames, 0.25 s four and 1 s
    // sixteen; the tests below count on this.
    Tweens() { world.set_fixed_frame_time(kSixteenth); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step();
    }
    // Must stay above box, whose initialiser creates an object in it.
    World world;
    SceneObject& box = world.create("Box");
};

// -- Every kind ends exactly on its target, completing in that frame ------------------------------

struct Targets {
    SceneObject* parent;
    SceneObject* object;
    FadeGroup* group;
    Image* image;
    Text* text;
};

// One row of the table. Values are read as a Vec3 so that a single test body fits them all; a lone
// alpha goes into x, with y and z left at 0.
struct Kind {
    const char* name;
    std::function<TweenHandle(Targets&)> start;
    std::function<Vec3(Targets&)> read;
    Vec3 target;
};

class TweenKinds : public ::testing::TestWithParam<Kind> {};

TEST_P(TweenKinds, EndExactlyOnTargetAndCompleteInThatFrame) {
    World world;
    // As a double, 0.1f is about 0.1000000015, so five steps of 0.02 end some 1.5 ns short.
    // Without slack the tween would need a sixth frame.
    world.set_fixed_frame_time(1.0 / 50);  // 0.1 s is five of these only within the 1 µs slack
    Targets t;
    t.parent = &world.create("Parent");
    // Moved and scaled so that world and local positions differ: the world target {10, 20, 30} is
    // {4.5, 9, 13.5} in local terms, and mixing the two up would show.
    t.parent->transform().set_position({1, 2, 3});
    t.parent->transform().set_local_scale({2, 2, 2});
    t.object = &world.create("Thing", t.parent);
    t.group = &t.object->add_component<FadeGroup>();
    t.image = &t.object->add_component<Image>();
    t.text = &t.object->add_component<Text>();
    // 0 stands for not completed yet; the first step is frame 1, so no completion can store it.
    uint64_t completed_in = 0;
    // Read before the tween is made, to prove below that the value has left its start by the first
    // frame.
    const Vec3 start = GetParam().read(t);
    TweenHandle h = GetParam().start(t).on_complete([&] { completed_in = world.frame_count(); });
    for (int frame = 1; frame <= 4; ++frame) {
        world.step();
        const Vec3 v = GetParam().read(t);
        // Holds for the default ease, which climbs steadily without passing the target; an
        // overshooting one might cross it on the way.
        EXPECT_NE(v, GetParam().target) << "frame " << frame;
        EXPECT_NE(v, start) << "frame " << frame;
    }
    EXPECT_EQ(completed_in, 0u);
    world.step();
    const Vec3 end = GetParam().read(t);
    EXPECT_NEAR(end.x, GetParam().target.x, 1e-5f);  // world values go through the parent's matrix
    EXPECT_NEAR(end.y, GetParam().target.y, 1e-5f);
    EXPECT_NEAR(end.z, GetParam().target.z, 1e-5f);
    EXPECT_EQ(completed_in, 5u);
    EXPECT_FALSE(h.active());
    // One step more shows that the completion doesn't run again, which would store 6.
    world.step();
    EXPECT_EQ(completed_in, 5u);
}

// The end value stands twice in each row, in the call and as the expected target, so change both
// together. It must also differ from what a new object starts with, or the in-between checks fail.
INSTANTIATE_TEST_SUITE_P(
    Tween, TweenKinds,
    ::testing::Values(
        Kind{"Move", [](Targets& on) { return Tween::move(*on.object, {10, 20, 30}, 0.1f); },
             [](Targets& on) { return on.object->transform().position(); }, {10, 20, 30}},
        Kind{"LocalMove", [](Targets& on) { return Tween::local_move(*on.object, {-4, 0.5f, 8}, 0.1f); },
             [](Targets& on) { return on.object->transform().local_position(); }, {-4, 0.5f, 8}},
        Kind{"Scale", [](Targets& on) { return Tween::scale(*on.object, {3, 0.25f, 1}, 0.1f); },
             [](Targets& on) { return on.object->transform().local_scale(); }, {3, 0.25f, 1}},
        Kind{"UniformScale", [](Targets& on) { return Tween::scale(*on.object, 0.3f, 0.1f); },
             [](Targets& on) { return on.object->transform().local_scale(); }, {0.3f, 0.3f, 0.3f}},
        Kind{"FadeGroup", [](Targets& on) { return Tween::fade(*on.group, 0.3f, 0.1f); },
             [](Targets& on) { return Vec3{on.group->alpha, 0, 0}; }, {0.3f, 0, 0}},
        Kind{"FadeImage", [](Targets& on) { return Tween::fade(*on.image, 0.7f, 0.1f); },
             [](Targets& on) { return Vec3{on.image->color.a, 0, 0}; }, {0.7f, 0, 0}},
        Kind{"FadeText", [](Targets& on) { return Tween::fade(*on.text, 0, 0.1f); },
             [](Targets& on) { return Vec3{on.text->color.a, 0, 0}; }, {0, 0, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Tweens, LocalValuesEndBitExact) {
    // Three frames make 0.1875 s and four make 0.25 s, so the last step runs past 0.2 s and has to
    // be cut off at the end. Bit equality demands that the target itself is stored, since start
    // plus difference can round to a neighbouring float.
    Tween::local_move(box, {0.1f, 1.0f / 3, 7}, 0.2f);
    Tween::scale(box, {0.3f, 0.7f, 1.1f}, 0.2f).ease(Ease::OutBack);
    frames(4);
    EXPECT_EQ(box.transform().local_position().x, 0.1f);
    EXPECT_EQ(box.transform().local_position().y, 1.0f / 3);
    EXPECT_EQ(box.transform().local_scale().x, 0.3f);
    EXPECT_EQ(box.transform().local_scale().z, 1.1f);
}

// -- Easing ---------------------------------------------------------------------------------------

TEST_F(Tweens, DefaultEaseIsQuadraticOut) {
    Tween::local_move(box, {100, 0, 0}, 0.25f);
    frames(1);
    EXPECT_FLOAT_EQ(box.transform().local_position().x, 43.75f);  // 1 - 0.75²
    frames(1);
    // Half the time has passed: 1 - 0.5² = 0.75.
    EXPECT_FLOAT_EQ(box.transform().local_position().x, 75);
}

TEST_F(Tweens, AnEaseOrACurveShapesTheWayButNotTheEnd) {
    auto& other = world.create("Other");
    Tween::local_move(box, {100, 0, 0}, 0.25f).ease(Ease::Linear);
    // A constant curve holds the value at half way, 50, for as long as the tween runs. On the
    // fourth frame it must still jump to 100, although the curve gives 0.5 there too.
    Tween::local_move(other, {100, 0, 0}, 0.25f).ease(Curve::constant(0.5f));
    frames(3);
    EXPECT_FLOAT_EQ(box.transform().local_position().x, 75);
    EXPECT_FLOAT_EQ(other.transform().local_position().x, 50);
    frames(1);
    EXPECT_EQ(other.transform().local_position().x, 100);
}

TEST(Ease, Values) {
    struct Case {
        Ease ease;
        float t, value;
    };
    // InOutQuad shows the two halves: 2 · 0.25² = 0.125 at 0.25, and 1 - 2 · 0.25² = 0.875 at
    // 0.75. The Back eases leave the range 0 to 1 and mirror each other: 1 + 0.0876975 =
    // 1.0876975. Without clamping, OutQuad would give -3 at -1 and 0 at 2.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},      {Ease::InQuad, 0.5f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},  {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InOutSine, 0.5f, 0.5f}, {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutQuad, -1, 0},          {Ease::OutQuad, 2, 1},  // clamped
    };
    for (const Case& c : cases)
        EXPECT_NEAR(eased(c.ease, c.t), c.value, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
    // The null pointer only picks the overload by its type. Going through the listed values means
    // that an ease added to that list has its end points checked here as well.
    for (const auto& [name, value] : zelk_enum_info(static_cast<Ease*>(nullptr)).values) {
        EXPECT_NEAR(eased(static_cast<Ease>(value), 0), 0, 1e-6f) << name;
        EXPECT_NEAR(eased(static_cast<Ease>(value), 1), 1, 1e-6f) << name;
    }
}

// -- Clocks ---------------------------------------------------------------------------------------

TEST_F(Tweens, TimeScaleZeroFreezesScaledTweensButNotUnscaledOnes) {
    auto& menu = world.create("Menu");
    bool scaled_done = false, unscaled_done = false;
    Tween::local_move(box, {1, 0, 0}, 0.25f).on_complete([&] { scaled_done = true; });
    Tween::local_move(menu, {1, 0, 0}, 0.25f).unscaled().on_complete([&] { unscaled_done = true; });
    // Four frames still pass on the unscaled clock, which is just enough for the menu's 0.25 s,
    // while the scaled clock gains nothing.
    world.set_time_scale(0);
    frames(4);
    EXPECT_EQ(box.transform().local_position().x, 0);
    EXPECT_FALSE(scaled_done);
    EXPECT_TRUE(unscaled_done);
    EXPECT_EQ(menu.transform().local_position().x, 1);
    world.set_time_scale(1);
    // The frozen tween made no progress, so it needs its full four frames from here.
    frames(4);
    EXPECT_TRUE(scaled_done);
}

TEST_F(Tweens, ADelayWaitsThenStartsFromWhereTheTargetIsThen) {
    // Frames 1 and 2 are the delay. The way then runs from 20 to 100 in steps of 20: 40 in frame
    // 3, 60 in frame 4 and 100 in frame 6. A start value taken at creation would give 50 in frame
    // 4.
    auto h = Tween::local_move(box, {100, 0, 0}, 0.25f).ease(Ease::Linear).delay(0.125f);
    frames(1);
    box.transform().set_local_position({20, 0, 0});  // moved by something else during the delay
    frames(1);
    EXPECT_EQ(box.transform().local_position().x, 20);
    frames(2);
    EXPECT_FLOAT_EQ(box.transform().local_position().x, 60);
    frames(2);
    EXPECT_EQ(box.transform().local_position().x, 100);
    EXPECT_FALSE(h.active());
}

// Runs a given function from inside the update phase and then drops it, so it acts in one frame
// only. This lets a test create a tween in the middle of a step.
class Starter : public Behaviour {
public:
    std::function<void()> on_update;

protected:
    void update() override {
        if (on_update) on_update();
        on_update = nullptr;
    }
};

TEST_F(Tweens, ATweenAdvancesFromTheFrameAfterItWasMade) {
    std::vector<uint64_t> done;
    auto& starter = box.add_component<Starter>();
    // Frame 1 makes the move in update, where it stays at 0 despite its zero duration. Frame 2
    // finishes it, and its completion makes the scale. Frame 3 finishes that one, which gives the
    // list {2, 3}.
    starter.on_update = [&] {
        Tween::local_move(box, {1, 0, 0}, 0).on_complete([&] {
            done.push_back(world.frame_count());
            // Made during the tween phase: it waits for the next one.
            Tween::scale(box, 2.0f, kSixteenth).on_complete([&] { done.push_back(world.frame_count()); });
        });
    };
    frames(1);
    EXPECT_EQ(box.transform().local_position().x, 0);
    frames(1);
    EXPECT_EQ(box.transform().local_position().x, 1);
    EXPECT_EQ(box.transform().local_scale().x, 1);
    frames(1);
    EXPECT_EQ(done, (std::vector<uint64_t>{2, 3}));
    EXPECT_EQ(box.transform().local_scale().x, 2);
}

// -- Ending early ---------------------------------------------------------------------------------

TEST_F(Tweens, ADestroyedTargetEndsItSilently) {
    auto& panel = world.create("Panel");
    auto& group = panel.add_component<FadeGroup>();
    int completions = 0;
    auto moving = Tween::move(box, {5, 5, 5}, 1).on_complete([&] { ++completions; });
    auto fading = Tween::fade(group, 0, 1).on_complete([&] { ++completions; });
    frames(2);
    world.destroy(box);
    // Only the component goes; its object, the panel, lives on. That alone has to end the fade.
    world.destroy(group);
    // Both tweens last 16 frames and have run for 2, so 20 more go well past the point where a
    // completion would have fired.
    frames(20);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(moving.active());
    EXPECT_FALSE(fading.active());
    EXPECT_EQ(Tween::active_count(world), 0u);
    moving.ease(Ease::Linear).kill(true);  // handles of ended tweens do nothing
}

TEST_F(Tweens, ANewTweenOfTheSameKindOnTheSameTargetReplacesTheOld) {
    auto& image = box.add_component<Image>();
    auto& text = box.add_component<Text>();
    std::vector<std::string> done;
    auto first = Tween::move(box, {100, 0, 0}, 0.25f).on_complete([&] { done.push_back("first"); });
    frames(1);
    // Both calls drive the object's position, so they count as one kind although one takes a world
    // target and the other a local one. The scale and the two fades run alongside, the fades
    // because image and text are separate targets on the same object.
    auto second = Tween::local_move(box, {0, 50, 0}, 0.25f).on_complete([&] { done.push_back("second"); });
    EXPECT_FALSE(first.active());
    Tween::scale(box, 3.0f, 0.25f).on_complete([&] { done.push_back("scale"); });
    Tween::fade(image, 0, 0.25f).on_complete([&] { done.push_back("image"); });
    Tween::fade(text, 0, 0.25f).on_complete([&] { done.push_back("text"); });
    EXPECT_TRUE(second.active());
    frames(4);
    // The replaced tween's completion is missing, and those that finish in the same frame report
    // in the order they were made.
    EXPECT_EQ(done, (std::vector<std::string>{"second", "scale", "image", "text"}));
    EXPECT_EQ(box.transform().local_position(), (Vec3{0, 50, 0}));
}

TEST_F(Tweens, KillStopsWhereItIsOrJumpsToTheEnd) {
    auto& other = world.create("Other");
    int completions = 0;
    auto a = Tween::local_move(box, {100, 0, 0}, 1).on_complete([&] { ++completions; });
    auto b = Tween::local_move(other, {100, 0, 0}, 1).on_complete([&] { ++completions; });
    frames(1);
    const float x = box.transform().local_position().x;
    a.kill();
    b.kill(true);
    // Checked before the next step: kill(true) moves the target to its end and runs the completion
    // within the call, while plain kill does neither.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(other.transform().local_position().x, 100);
    frames(3);
    EXPECT_EQ(box.transform().local_position().x, x);
    EXPECT_EQ(completions, 1);
}

TEST_F(Tweens, KillAllStopsTheTweensOfAnObjectAndItsComponents) {
    auto& group = box.add_component<FadeGroup>();
    auto& other = world.create("Other");
    Tween::scale(box, 2.0f, 1);
    Tween::fade(group, 0, 1);
    auto kept = Tween::scale(other, 2.0f, 1);
    Tween::kill_all(box);
    // The count has dropped without a step in between, and killing by object also reached the
    // fade, whose target is a component of it.
    EXPECT_EQ(Tween::active_count(world), 1u);
    EXPECT_TRUE(kept.active());
}

TEST_F(Tweens, AThrowingCompletionIsLogged) {
    LogCapture log;
    bool later = false;
    // The throwing tween is made first, so its completion runs before the other; that later is set
    // shows that the exception didn't stop the rest of the phase.
    Tween::scale(box, 2.0f, kSixteenth).on_complete([] { throw std::runtime_error("oops"); });
    Tween::local_move(box, {1, 0, 0}, kSixteenth).on_complete([&] { later = true; });
    frames(1);
    EXPECT_TRUE(log.contains(LogLevel::Exception, "a tween's completion threw: oops"));
    EXPECT_TRUE(later);
}

TEST_F(Tweens, NegativeTimesCountAsZero) {
    Tween::local_move(box, {3, 0, 0}, -1).delay(-5);
    // Zero time still takes one step, since making a tween doesn't apply its end value by itself.
    frames(1);
    EXPECT_EQ(box.transform().local_position().x, 3);
}

}  // namespace
}  // namespace engine::test
