/*
 * Checks in which frame a coroutine resumes after each kind of wait, and what ends it early.
 * Script supplies the coroutine bodies and stamps its notes with the current frame, so one list
 * shows both order and timing. start_routine runs a body at once up to its first unfinished wait;
 * frames(n) then moves the world on. RoutineStops repeats one scenario with different changes to
 * the owner, and the last test covers the world's clock.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// Journal of (frame, text) pairs written by routines.
struct Seen {
    uint64_t frame;
    std::string what;
    // ElementsAre compares entries with this, and the stream operator below makes a failure
    // readable, as in "3:tick".
    friend bool operator==(const Seen&, const Seen&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Seen& s) { return os << s.frame << ":" << s.what; }
};

class Script : public Behaviour {
public:
    explicit Script(std::vector<Seen>& seen) : seen_(&seen) {}
    void note(std::string what) { seen_->push_back({Time::frame_count(), std::move(what)}); }

    Routine WaitOneSecond() {
        note("begin");
        co_await WaitSeconds(1);
        note("end");
    }
    Routine WaitReal(float s) {
        co_await WaitRealSeconds(s);
        note("real");
    }
    // The tag is taken by value because the coroutine outlives the call that makes it; a reference
    // to a temporary would dangle at the first resume. The wait comes before the note, so nothing
    // is noted in the call that starts it.
    Routine Frames(int n, std::string tag) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame();
            note(tag);
        }
    }
    Routine Inner() {
        note("inner-begin");
        co_await NextFrame();
        co_await NextFrame();
        note("inner-end");
    }
    Routine Outer() {
        note("outer-begin");
        // Awaits the inner routine directly, without a handle of its own, so stopping the outer
        // one has to end both.
        co_await Inner();
        note("outer-after");
        co_await Instant();
        note("outer-end");
    }
    Routine Instant() {
        note("instant");
        co_return;
    }
    Routine UntilFlag() {
        // The condition reads the member through this, so a test can flip the flag from outside
        // between frames.
        co_await WaitUntil([this] { return flag; });
        note("flag");
        co_await WaitWhile([this] { return flag; });
        note("cleared");
    }
    Routine EndOfFrame() {
        co_await WaitEndOfFrame();
        note("end-of-frame");
    }
    Routine StopsItself() {
        note("before");
        // The body is still running here and goes on to the next co_await, where it is left for
        // good.
        stop_all_routines();
        co_await NextFrame();
        note("never");
    }
    Routine Throws() {
        co_await NextFrame();
        throw std::runtime_error("boom");
    }
    Routine Waits(RoutineHandle other) {
        co_await other;
        note("other-done");
    }

    bool flag = false;
    bool start_in_update = false;

protected:
    void update() override {
        if (!start_in_update) return;
        // Cleared before the start so that later updates do not start another routine.
        start_in_update = false;
        start_routine(Frames(1, "from-update"));
    }

private:
    std::vector<Seen>* seen_;
};

class Routines : public ::testing::Test {
protected:
    Routines() {
        world.set_fixed_frame_time(1.0 / 60.0);
        script = &world.create("script").add_component<Script>(seen);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step();
    }

    // Declared before the world, so it is destroyed after the world and the scripts that point to
    // it.
    std::vector<Seen> seen;
    World world;
    // Not an owner: the pointer is good only while the world keeps the object alive.
    Script* script;
};

TEST_F(Routines, OneSecondWaitResumesOnTheSixtiethFrame) {
    world.step();  // frame 1
    script->start_routine(script->WaitOneSecond());
    // The wait begins in frame 1 and needs 60 frames of 1/60, so it ends in frame 61. After 59 it
    // must still be waiting, and since 1/60 is not exact in binary, rounding must not push the end
    // to frame 62.
    frames(59);
    EXPECT_THAT(seen, ElementsAre(Seen{1, "begin"}));
    frames(1);
    EXPECT_THAT(seen, ElementsAre(Seen{1, "begin"}, Seen{61, "end"}));
}

TEST_F(Routines, FrameWaitResumesOnlyInLaterFrames) {
    world.step();
    script->start_routine(script->Frames(2, "tick"));
    frames(2);
    EXPECT_THAT(seen, ElementsAre(Seen{2, "tick"}, Seen{3, "tick"}));
}

TEST_F(Routines, FrameWaitBegunInUpdateResumesNextFrame) {
    world.step();
    script->start_in_update = true;
    frames(2);
    // Update starts the routine in frame 2, and the wait must not be satisfied later in that same
    // frame.
    EXPECT_THAT(seen, ElementsAre(Seen{3, "from-update"}));
}

TEST_F(Routines, ConditionAlreadyTruePassesAtOnce) {
    script->flag = true;
    script->start_routine(script->UntilFlag());
    EXPECT_THAT(seen, ElementsAre(Seen{0, "flag"})) << "tested at once, no frame passes";
    // The flag is still set, so the second wait holds through frames 1 to 3 and passes in frame 4,
    // after the flag is cleared.
    frames(3);
    script->flag = false;
    frames(1);
    EXPECT_THAT(seen, ElementsAre(Seen{0, "flag"}, Seen{4, "cleared"}));
}

TEST_F(Routines, NestedRoutineResumesItsCallerInTheFrameItEnds) {
    world.step();
    script->start_routine(script->Outer());
    frames(2);
    // Two frame waits carry the inner routine from frame 1 to frame 3. The rest of the outer one
    // follows in frame 3, since a routine that never waits costs no frame.
    EXPECT_THAT(seen, ElementsAre(Seen{1, "outer-begin"}, Seen{1, "inner-begin"}, Seen{3, "inner-end"},
                                  Seen{3, "outer-after"}, Seen{3, "instant"}, Seen{3, "outer-end"}));
}

TEST_F(Routines, TimeScaleZeroFreezesScaledWaitsOnly) {
    world.set_time_scale(0);
    script->start_routine(script->WaitOneSecond());
    script->start_routine(script->WaitReal(0.5f));
    frames(120);
    // Half a real second is 30 frames, whatever the time scale. The scaled wait gains nothing in
    // these 120 frames, then needs its full 60 and ends in frame 180.
    EXPECT_THAT(seen, ElementsAre(Seen{0, "begin"}, Seen{30, "real"}));
    world.set_time_scale(1);
    frames(60);
    EXPECT_EQ(seen.back(), (Seen{180, "end"}));
}

TEST_F(Routines, ResumeInTheOrderTheyLastWaited) {
    script->start_routine(script->Frames(2, "a"));
    script->start_routine(script->Frames(2, "b"));
    frames(2);
    EXPECT_THAT(seen, ElementsAre(Seen{1, "a"}, Seen{1, "b"}, Seen{2, "a"}, Seen{2, "b"}));
}

TEST_F(Routines, EndOfFrameWaitEndsInTheSameFrame) {
    world.step();
    script->start_routine(script->EndOfFrame());
    EXPECT_TRUE(seen.empty());
    world.step();
    EXPECT_THAT(seen, ElementsAre(Seen{2, "end-of-frame"}));
}

struct StopCase {
    // Becomes part of the test name, so gtest needs it to be unique and made of letters, digits
    // and underscores.
    const char* name;
    // A plain function pointer; the lambdas below convert to it because they capture nothing.
    void (*act)(World&, Script&);
    bool keeps_running;
    size_t ticks_seen;  // the first tick happens before the change
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface
// instead of TestWithParam.
class RoutineStops : public Routines, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RoutineStops, OwnerChangesDecideWhetherRoutinesGoOn) {
    // Five ticks outlast the four frames of the test, so a routine that is left alone is still
    // running at the end, with four ticks seen.
    RoutineHandle h = script->start_routine(script->Frames(5, "tick"));
    world.step();
    GetParam().act(world, *script);
    frames(3);
    EXPECT_EQ(h.running(), GetParam().keeps_running);
    EXPECT_EQ(seen.size(), GetParam().ticks_seen);
}

// Disabling the component leaves its routines running, while deactivating the object, directly or
// through a parent, ends them.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoutineStops,
    ::testing::Values(StopCase{"DisablingTheComponent", [](World&, Script& s) { s.set_enabled(false); }, true, 4},
                      StopCase{"DeactivatingTheObject", [](World&, Script& s) { s.object().set_active(false); }, false, 1},
                      StopCase{"DeactivatingAParent",
                               [](World& w, Script& s) {
                                   SceneObject& p = w.create("parent");
                                   s.object().set_parent(&p);
                                   p.set_active(false);
                               },
                               false, 1},
                      // Destruction is deferred to the end of the next frame, which still ticks.
                      StopCase{"DestroyingTheObject", [](World& w, Script& s) { w.destroy(s.object()); }, false, 2},
                      StopCase{"StopAll", [](World&, Script& s) { s.stop_all_routines(); }, false, 1}),
    [](const auto& c) { return c.param.name; });

TEST_F(Routines, ReactivationDoesNotRevive) {
    script->start_routine(script->Frames(5, "tick"));
    script->object().set_active(false);
    // Nothing is stepped between the two calls, so the routine must already have ended at the
    // deactivation itself.
    script->object().set_active(true);
    frames(3);
    EXPECT_TRUE(seen.empty());
}

// The routine's code belongs to `script`, but another behaviour owns it.
TEST_F(Routines, RoutineWhoseObjectIsDestroyedNeverResumes) {
    // The owner stays alive throughout, but the body uses script as its this pointer, so resuming
    // it after that object is gone would touch freed memory.
    Script& owner = world.create("owner").add_component<Script>(seen);
    RoutineHandle h = owner.start_routine(script->Frames(10, "tick"));
    world.step();
    world.destroy(script->object());
    world.step();  // the destruction takes effect at the end of this frame
    size_t before = seen.size();
    frames(3);
    EXPECT_EQ(seen.size(), before);
    EXPECT_FALSE(h.running());
}

TEST_F(Routines, StartingOnAnInactiveOwnerWarnsAndDoesNothing) {
    LogCapture log;
    script->object().set_active(false);
    RoutineHandle h = script->start_routine(script->Frames(1, "tick"));
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "script (Script)"));
}

TEST_F(Routines, StoppingItselfWhileRunning) {
    RoutineHandle h = script->start_routine(script->StopsItself());
    // The handle reports the end as soon as start_routine returns, without waiting for a frame.
    EXPECT_FALSE(h.running());
    frames(2);
    EXPECT_THAT(seen, ElementsAre(Seen{0, "before"}));
}

TEST_F(Routines, WaitingForAStoppedRoutineResumes) {
    world.step();
    RoutineHandle long_one = script->start_routine(script->Frames(100, "x"));
    Script& other = world.create("other").add_component<Script>(seen);
    other.start_routine(other.Waits(long_one));
    frames(1);
    // A stopped routine counts as finished for the one waiting on it, which resumes in the next
    // frame, 3.
    script->stop_routine(long_one);
    frames(1);
    EXPECT_EQ(seen.back(), (Seen{3, "other-done"}));
}

TEST_F(Routines, WaitingForAHandleResumesInTheFrameItEnds) {
    world.step();
    RoutineHandle two = script->start_routine(script->Frames(2, "x"));
    Script& other = world.create("other").add_component<Script>(seen);
    other.start_routine(other.Waits(two));
    frames(2);
    EXPECT_THAT(seen, ElementsAre(Seen{2, "x"}, Seen{3, "x"}, Seen{3, "other-done"}));
}

TEST_F(Routines, StoppingTheOuterStopsTheInner) {
    RoutineHandle outer = script->start_routine(script->Outer());
    // The inner routine is waiting for a frame at this point; the count of 0 below shows that
    // neither of the two is left behind.
    script->stop_routine(outer);
    frames(3);
    EXPECT_THAT(seen, ElementsAre(Seen{0, "outer-begin"}, Seen{0, "inner-begin"}));
    EXPECT_EQ(script->routine_count(), 0u);
}

TEST_F(Routines, AnExceptionEndsTheRoutineAndIsLogged) {
    LogCapture log;
    RoutineHandle h = script->start_routine(script->Throws());
    // The exception is thrown inside this step and must not leave it, or the test itself would
    // fail here.
    frames(1);
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(log.contains(LogLevel::Exception, "boom"));
}

TEST(Time, FrameTimeIsCappedAndScaled) {
    World world;
    // The frame time is capped at 0.1, but real_time() takes the full 0.5.
    world.step(0.5);
    EXPECT_FLOAT_EQ(world.unscaled_delta_time(), 0.1f);
    EXPECT_DOUBLE_EQ(world.real_time(), 0.5);
    world.set_time_scale(2);
    world.step(0.05);
    EXPECT_FLOAT_EQ(world.delta_time(), 0.1f);
    // The capped 0.1 of the first frame plus 0.05 doubled by the time scale.
    EXPECT_NEAR(world.time(), 0.2, 1e-6);
    world.mark_level_loaded();
    world.step(0.05);
    // The level was marked at 0.2, and one more frame of 0.05 at scale 2 adds 0.1.
    EXPECT_NEAR(world.time_since_level_load(), 0.1, 1e-6);
    EXPECT_EQ(world.frame_count(), 3u);
}

}  // namespace
}  // namespace engine::test
