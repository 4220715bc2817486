/*
 * Checks how button events queued on a test source turn into the frame that Input reports after a
 * world step. A test installs the source into a world, pushes events, steps the world once and
 * reads the edges, position and back flag for that step. Events that cannot share a frame with
 * earlier ones are carried into the next step. The later tests add press handlers, which may claim
 * a press before the play area sees it and then own it until its release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "tests/engine/input/InputPrint.h"
#include "tests/engine/math/MathTestPrint.h"

namespace engine::test {
namespace {

// Events pushed before a frame, one letter each: P press at (10, 20), M move to (30, 40), R release,
// S / s secondary press / release, B back.
void push(TestInputSource& source, std::string_view events) {
    // The case of the letter matters: 'S' presses the secondary button and 's' releases it. A
    // letter without a case pushes nothing, so a mistyped one shows up only as a failed
    // expectation.
    for (char c : events) switch (c) {
            case 'P': source.press(10, 20); break;
            case 'M': source.move(30, 40); break;
            case 'R': source.release(); break;
            case 'S': source.secondary_press(); break;
            case 's': source.secondary_release(); break;
            case 'B': source.back(); break;
            default: break;
        }
}

// One step of a case: the events pushed before it and what the frame must read after it. The
// defaults let a row about the pointer leave out the secondary button and the back key.
struct Frame {
    const char* events;
    const char* pointer;
    const char* secondary = "...";
    bool back = false;
};

struct EdgeCase {
    const char* name;
    std::vector<Frame> frames;
};

class InputEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(InputEdges, EachFrameReportsItsEdges) {
    World world;
    auto& source = TestInputSource::install(world);
    int n = 0;
    for (const Frame& f : GetParam().frames) {
        // Counted before the checks, so a failure in the first row is reported as frame 1.
        ++n;
        push(source, f.events);
        world.step(1.0 / 60);
        const InputFrame& in = Input::of(world).frame();
        EXPECT_EQ(letters(in.pointer), f.pointer) << "frame " << n;
        EXPECT_EQ(letters(in.secondary), f.secondary) << "frame " << n;
        EXPECT_EQ(in.back, f.back) << "frame " << n;
    }
}

// Each row gives the events, then the pointer letters, the secondary letters and the back flag. In
// PressReleasePressInOneFrame, "PRP" reads DHU in its own frame; the leftover press makes the next
// frame DH. although nothing is pushed, and only the third frame is a plain hold. The case name
// becomes the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Input, InputEdges,
    ::testing::Values(
        EdgeCase{"HeldAcrossFrames", {{"P", "DH."}, {"", ".H."}, {"M", ".H."}, {"R", "..U"}, {"", "..."}}},
        EdgeCase{"PressAndReleaseInOneFrame", {{"PR", "DHU"}, {"", "..."}}},
        // The second press of a frame waits for the next one, so no frame ends one press and starts another.
        EdgeCase{"ReleaseThenPressInOneFrame", {{"P", "DH."}, {"RP", "..U"}, {"", "DH."}, {"R", "..U"}}},
        EdgeCase{"PressReleasePressInOneFrame", {{"PRP", "DHU"}, {"", "DH."}, {"", ".H."}}},
        EdgeCase{"PressWhileDownIsAMove", {{"P", "DH."}, {"P", ".H."}, {"R", "..U"}}},
        EdgeCase{"ReleaseWhileUpIsIgnored", {{"R", "..."}, {"P", "DH."}}},
        EdgeCase{"Secondary", {{"S", "...", "DH."}, {"", "...", ".H."}, {"s", "...", "..U"}, {"Ss", "...", "DHU"}}},
        EdgeCase{"SecondaryBesidePointer", {{"PS", "DH.", "DH."}, {"Rs", "..U", "..U"}}},
        EdgeCase{"BackKey", {{"B", "...", "...", true}, {"", "...", "...", false}}},
        EdgeCase{"TwoBacksInOneFrameTakeTwoFrames",
                 {{"BB", "...", "...", true}, {"", "...", "...", true}, {"", "...", "...", false}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Input, PositionFollowsPressAndMovesAndStaysAfterRelease) {
    World world;
    auto& source = TestInputSource::install(world);
    source.move(5, 6);  // hover before any press
    world.step(1.0 / 60);
    EXPECT_EQ(Input::pointer_position(), (Vec2{5, 6}));
    // Press and move land in one frame: the press edge is reported, but the position is the last
    // one, (30, 40), not the point of the press.
    source.press(10, 20);
    source.move(30, 40);
    world.step(1.0 / 60);
    EXPECT_TRUE(Input::pointer_went_down());
    EXPECT_EQ(Input::pointer_position(), (Vec2{30, 40}));
    source.release();
    world.step(1.0 / 60);
    EXPECT_TRUE(Input::pointer_went_up());
    EXPECT_EQ(Input::pointer_position(), (Vec2{30, 40}));
}

// The static accessors take no world, so they must find the one stepped here by themselves and
// agree with the events pushed into its source.
TEST(Input, StaticAccessorsReadTheCurrentWorld) {
    World world;
    auto& source = TestInputSource::install(world);
    source.press(1, 2);
    source.secondary_press();
    source.back();
    world.step(1.0 / 60);
    EXPECT_TRUE(Input::pointer_went_down() && Input::pointer_held() && !Input::pointer_went_up());
    EXPECT_TRUE(Input::secondary_went_down() && Input::secondary_held() && !Input::secondary_went_up());
    EXPECT_TRUE(Input::back_went_down());
    EXPECT_FALSE(Input::press_taken_by_interface());
}

TEST(Input, ReplacingTheSourceEndsAPressInProgress) {
    World world;
    auto& first = TestInputSource::install(world);
    first.press(1, 1);
    first.secondary_press();
    world.step(1.0 / 60);
    first.release();  // never delivered: the source goes away
    // Installing a second source while both buttons are down must still give each of them a
    // went-up edge, or game code would see them held for good.
    auto& second = TestInputSource::install(world);
    world.step(1.0 / 60);
    EXPECT_EQ(letters(Input::of(world).frame().pointer), "..U");
    EXPECT_EQ(letters(Input::of(world).frame().secondary), "..U");
    // The ended press leaves no trace: the new source's first press starts as a normal one.
    second.press(2, 2);
    world.step(1.0 / 60);
    EXPECT_EQ(letters(Input::of(world).frame().pointer), "DH.");
}

TEST(Input, WithoutASourceNothingHappens) {
    World world;
    Input::of(world);
    world.step(1.0 / 60);
    EXPECT_EQ(Input::of(world).frame(), InputFrame{});
}

// -- Press handlers (how the interface comes before the play area) --------------------------------

struct HandlerLog {
    std::vector<std::string> calls;
};

// Handlers are asked in the order they were added, and asking stops at the first that returns
// true. Only that handler gets the release callback, with the position at the release rather than
// at the press.
TEST(InputPressHandlers, TheFirstHandlerToTakeAPressOwnsItUntilItGoesUp) {
    World world;
    auto& source = TestInputSource::install(world);
    HandlerLog log;
    auto& input = Input::of(world);
    input.add_press_handler([&](Vec2 at) {
        log.calls.push_back("first@" + std::to_string(int(at.x)));
        // This makes the press at x = 50 the first handler's, while the one at x = 500 is passed
        // on to the second.
        return at.x < 100;
    }, [&](Vec2 at) { log.calls.push_back("first-up@" + std::to_string(int(at.x))); });
    input.add_press_handler([&](Vec2) {
        log.calls.push_back("second");
        return false;
    }, [&](Vec2) { log.calls.push_back("second-up"); });

    source.press(50, 0);
    world.step(1.0 / 60);
    EXPECT_TRUE(Input::press_taken_by_interface());
    world.step(1.0 / 60);
    EXPECT_TRUE(Input::press_taken_by_interface());  // held
    source.move(70, 0);
    source.release();
    world.step(1.0 / 60);
    EXPECT_TRUE(Input::press_taken_by_interface());  // through its went-up frame
    world.step(1.0 / 60);
    EXPECT_FALSE(Input::press_taken_by_interface());

    source.press(500, 0);  // nobody takes it: the play area's
    source.release();
    world.step(1.0 / 60);
    EXPECT_FALSE(Input::press_taken_by_interface());
    // The press at 50 never reaches the second handler and its release arrives at 70, where the
    // pointer had moved. The press at 500 is refused by both, so neither release callback runs for
    // it.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first@50", "first-up@70", "first@500", "second"}));
}

TEST(InputPressHandlers, PressAndReleaseInOneFrameStillReachTheHandler) {
    World world;
    auto& source = TestInputSource::install(world);
    int downs = 0, ups = 0;
    // The comma operator counts the call and then returns true, which takes the press.
    Input::of(world).add_press_handler([&](Vec2) { return ++downs, true; }, [&](Vec2) { ++ups; });
    source.press(1, 1);
    source.release();
    world.step(1.0 / 60);
    EXPECT_TRUE(Input::press_taken_by_interface());
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}

TEST(InputPressHandlers, ARemovedHandlerIsNotAskedAndGetsNoRelease) {
    World world;
    auto& source = TestInputSource::install(world);
    int downs = 0, ups = 0;
    auto& input = Input::of(world);
    const auto id = input.add_press_handler([&](Vec2) { return ++downs, true; }, [&](Vec2) { ++ups; });
    source.press(1, 1);
    world.step(1.0 / 60);
    input.remove_press_handler(id);
    source.release();
    // The release comes first in this frame, so this press waits for the following step. Two steps
    // are therefore needed before the counts prove that the removed handler was not asked again.
    source.press(1, 1);
    world.step(1.0 / 60);
    world.step(1.0 / 60);  // the carried press
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 0);
    EXPECT_FALSE(Input::press_taken_by_interface());
}

}  // namespace
}  // namespace engine::test
