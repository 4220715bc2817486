/*
 * Covers input scripts from text to frames and back. Text is parsed into actions, a ScriptPlayer
 * installed as the world's input source plays them while the world is stepped, and the tests read
 * the resulting frame, the log or the hook calls. ScriptRecorder goes the other way: it writes the
 * frames of a running world as script text, which is replayed in a fresh world and compared. The
 * playing tests fix the frame time first, because waits and drags are measured in scaled seconds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Script.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/SafeFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "tests/engine/input/InputPrint.h"
#include "tests/engine/math/MathTestPrint.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

using Kind = InputScriptAction::Kind;
constexpr double kFrame = 1.0 / 50;  // sums of it fall short of round times: the slack matters

// For scripts meant to be valid. The check does not stop the test, and the script is returned even
// when it fails. The name given here is the prefix that later tests look for in the log, as in
// "test.script:2:".
InputScript parsed(std::string_view text) {
    InputScript s = parse_input_script(text, "test.script");
    EXPECT_TRUE(s.ok()) << s.error;
    return s;
}

// -- Parsing --------------------------------------------------------------------------------------

TEST(InputScriptParse, ReadsEveryActionWithItsLine) {
    // The text mixes in a comment line, a trailing comment, a blank line and a Windows line ending
    // on the last action, none of which may disturb the parsing.
    const auto s = parsed(
        "# a demo\n"
        "wait 0.5\n"
        "frames 3   # trailing comment\n"
        "\n"
        "press 10 20.5\n"
        "move -3 4e2\n"
        "release\n"
        "tap 1 2\n"
        "drag 1 2 3 4 0.25\n"
        "press-object World/Crowd Member 3\n"
        "tap-object Hero\n"
        "tap-widget Canvas/Menu/Start\n"
        "key back\n"
        "secondary-press\n"
        "secondary-release\n"
        "dump state.json\n"
        "screenshot shot 1.png\n"
        "quit\r\n");
    ASSERT_EQ(s.actions.size(), 16u);
    const Kind kinds[] = {Kind::Wait, Kind::Frames, Kind::Press, Kind::Move, Kind::Release, Kind::Tap,
                          Kind::Drag, Kind::PressObject, Kind::TapObject, Kind::TapWidget, Kind::KeyBack,
                          Kind::SecondaryPress, Kind::SecondaryRelease, Kind::Dump, Kind::Screenshot, Kind::Quit};
    for (size_t i = 0; i < s.actions.size(); ++i) EXPECT_EQ(s.actions[i].kind, kinds[i]) << i;
    EXPECT_EQ(s.actions[0].line, 2);
    EXPECT_FLOAT_EQ(s.actions[0].seconds, 0.5f);
    EXPECT_EQ(s.actions[1].frames, 3);
    EXPECT_EQ(s.actions[2].line, 5);
    EXPECT_EQ(s.actions[2].from, (Vec2{10, 20.5f}));
    EXPECT_EQ(s.actions[3].from, (Vec2{-3, 400}));
    EXPECT_EQ(s.actions[6].from, (Vec2{1, 2}));
    EXPECT_EQ(s.actions[6].to, (Vec2{3, 4}));
    EXPECT_FLOAT_EQ(s.actions[6].seconds, 0.25f);
    EXPECT_EQ(s.actions[7].text, "World/Crowd Member 3");  // paths keep their spaces
    EXPECT_EQ(s.actions[9].text, "Canvas/Menu/Start");
    EXPECT_EQ(s.actions[14].text, "shot 1.png");
    EXPECT_EQ(s.actions[15].line, 18);
}

// A faulty script and the exact message it must produce, with file name and line in front.
struct ParseError {
    const char* text;
    const char* message;
};

class InputScriptErrors : public ::testing::TestWithParam<ParseError> {};

TEST_P(InputScriptErrors, NameTheFileAndLine) {
    const auto s = parse_input_script(GetParam().text, "demo.script");
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    InputScript, InputScriptErrors,
    ::testing::Values(
        ParseError{"jump 1 2", "demo.script:1: unknown action 'jump'"},
        ParseError{"Tap 1 2", "demo.script:1: unknown action 'Tap'"},
        ParseError{"# intro\n\ntap 1", "demo.script:3: 'tap' takes 2 arguments (X Y), got 1"},
        ParseError{"tap 1 2 3", "demo.script:1: 'tap' takes 2 arguments (X Y), got 3"},
        ParseError{"drag 1 2 3 4", "demo.script:1: 'drag' takes 5 arguments (X1 Y1 X2 Y2 S), got 4"},
        ParseError{"wait", "demo.script:1: 'wait' takes 1 argument (S), got 0"},
        ParseError{"release now", "demo.script:1: 'release' takes no arguments, got 1"},
        ParseError{"tap 1 x", "demo.script:1: 'x' is not a number"},
        ParseError{"move 1 2px", "demo.script:1: '2px' is not a number"},
        ParseError{"press nan 1", "demo.script:1: 'nan' is not a number"},
        ParseError{"press 1e999 1", "demo.script:1: '1e999' is not a number"},
        ParseError{"wait -1", "demo.script:1: seconds must not be negative, got -1"},
        ParseError{"drag 0 0 1 1 -2", "demo.script:1: seconds must not be negative, got -2"},
        ParseError{"frames 2.5", "demo.script:1: '2.5' is not a whole number of frames"},
        ParseError{"frames -1", "demo.script:1: '-1' is not a whole number of frames"},
        ParseError{"key menu", "demo.script:1: unknown key 'menu' (known: back)"},
        ParseError{"tap-object", "demo.script:1: 'tap-object' needs an object path"},
        ParseError{"dump   # no file", "demo.script:1: 'dump' needs a file name"}));

// Parsing stops at the first bad line: the tap and the frames before "hop" are kept, the valid tap
// after it is not. The player relies on this to play a broken script up to its error.
TEST(InputScriptParse, KeepsTheActionsBeforeTheFirstError) {
    const auto s = parse_input_script("tap 1 1\nframes 2\nhop\ntap 2 2\n", "x");
    EXPECT_EQ(s.error_line, 3);
    EXPECT_EQ(s.actions.size(), 2u);
}

TEST(InputScriptParse, AnUnreadableFileIsAnErrorNamingIt) {
    TempDir dir;
    const auto s = load_input_script(dir / "missing.script");
    EXPECT_FALSE(s.ok());
    EXPECT_THAT(s.error, ::testing::HasSubstr("missing.script"));
    EXPECT_TRUE(s.actions.empty());
}

TEST(InputScriptParse, LoadsAFile) {
    TempDir dir;
    ASSERT_TRUE(write_file_atomically(dir / "a.script", "tap 1 2\nbogus\n"));
    const auto s = load_input_script(dir / "a.script");
    // A loaded script is named by its full path in messages, not by the bare file name.
    EXPECT_EQ(s.error, (dir / "a.script").string() + ":2: unknown action 'bogus'");
}

// -- Playing: which frame sees what ---------------------------------------------------------------

struct Timing {
    const char* name;
    const char* script;
    std::vector<const char*> frames;  // pointer letters for frames 1, 2, ...
};

class InputScriptTiming : public ::testing::TestWithParam<Timing> {};

// Plays a script at 50 frames per second and compares the pointer letters after each step. An
// action that ends within a frame lets the next one begin in that same frame.
TEST_P(InputScriptTiming, EachActionStartsInTheFrameThePreviousOneEnded) {
    World world;
    world.set_fixed_frame_time(kFrame);
    ScriptPlayer::install(world, parsed(GetParam().script));
    int n = 0;
    for (const char* expected : GetParam().frames) {
        world.step();
        EXPECT_EQ(letters(Input::of(world).frame().pointer), expected) << "frame " << ++n;
    }
}

// A "frames N" begun in some frame hands over N frames later, so in HoldForFrames the press frame
// counts as the first of the three and the release falls in frame 4. A wait does not count the
// frame it begins in: "wait 0.1" begins in frame 1, needs five more frames of 0.02 s and lets the
// tap start in frame 6. For the same reason "wait 0" still costs one frame.
INSTANTIATE_TEST_SUITE_P(
    InputScript, InputScriptTiming,
    ::testing::Values(
        Timing{"Tap", "tap 1 1", {"DH.", "..U", "..."}},
        Timing{"PressAndReleaseShareAFrame", "press 1 1\nrelease", {"DHU", "..."}},
        Timing{"HoldForFrames", "press 1 1\nframes 3\nrelease", {"DH.", ".H.", ".H.", "..U", "..."}},
        Timing{"FramesThenTap", "frames 2\ntap 5 5", {"...", "...", "DH.", "..U"}},
        Timing{"FramesZeroTakesNoFrame", "frames 0\ntap 5 5", {"DH.", "..U"}},
        // 0.1 s is five frames of 1/50 s only with the 1 µs slack.
        Timing{"WaitScaledSeconds", "wait 0.1\ntap 5 5", {"...", "...", "...", "...", "...", "DH.", "..U"}},
        Timing{"WaitZeroEndsNextFrame", "wait 0\ntap 5 5", {"...", "DH.", "..U"}},
        Timing{"Drag", "drag 0 0 90 0 0.06", {"DH.", ".H.", ".H.", "..U", "..."}},
        // A press right after a release of the same frame takes the next frame.
        Timing{"TapTap", "tap 1 1\ntap 2 2", {"DH.", "..U", "DH.", "..U"}},
        Timing{"DragThenTap", "drag 0 0 1 1 0\ntap 2 2", {"DH.", "..U", "DH.", "..U"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(InputScriptPlayer, DragMovesAlongTheLineOneStepPerFrame) {
    World world;
    // A sixteenth of a second is exact in binary, so the 0.25 s drag takes exactly four frames and
    // the positions can be compared without rounding slack.
    world.set_fixed_frame_time(1.0 / 16);
    ScriptPlayer::install(world, parsed("drag 0 100 80 20 0.25"));
    std::vector<Vec2> seen;
    for (int i = 0; i < 5; ++i) {
        world.step();
        seen.push_back(Input::of(world).frame().position);
    }
    // Each frame covers a quarter of the way, 20 to the right and 20 off y. The press is at the
    // start point, and the release comes in the fifth frame, at the end point itself.
    EXPECT_EQ(seen, (std::vector<Vec2>{{0, 100}, {20, 80}, {40, 60}, {60, 40}, {80, 20}}));
    EXPECT_TRUE(Input::of(world).frame().pointer.went_up);
}

TEST(InputScriptPlayer, WaitsAndDragsFollowScaledTime) {
    World world;
    world.set_fixed_frame_time(kFrame);
    auto& player = ScriptPlayer::install(world, parsed("wait 0.05\ntap 1 1"));
    world.set_time_scale(0);
    for (int i = 0; i < 10; ++i) world.step();
    EXPECT_EQ(player.line(), 1);
    world.set_time_scale(1);
    // Two frames give only 0.04 s of the 0.05 s wait. The third passes it, and the tap presses in
    // that same frame.
    for (int i = 0; i < 3; ++i) world.step();
    EXPECT_TRUE(Input::of(world).frame().pointer.went_down);
}

// Shared set-up for tests that need hooks or log messages: a world with a fixed frame time and a
// log capture.
struct InputScriptHooks : ::testing::Test {
    InputScriptHooks() { world.set_fixed_frame_time(kFrame); }
    // The quit request lives in App, not in the world, so it would carry over into later tests if
    // it were not reset.
    ~InputScriptHooks() override { App::reset_quit(); }
    // Returns the frame by value, so a result kept by a test does not change with later steps.
    InputFrame step() {
        world.step();
        return Input::of(world).frame();
    }
    World world;
    LogCapture log;
};

TEST_F(InputScriptHooks, ObjectsAreAimedAtThroughTheHook) {
    ScriptHooks hooks;
    std::vector<std::string> asked;
    // An empty result means that nothing was found at the path; the player then logs an error with
    // the script line and goes on.
    hooks.object_point = [&](std::string_view path) -> std::optional<Vec2> {
        asked.emplace_back(path);
        if (path == "Hero") return Vec2{300, 400};
        return std::nullopt;
    };
    auto& player = ScriptPlayer::install(world, parsed("tap-object Nobody\ntap-object Hero\npress-object Hero"), hooks);
    auto f = step();  // the unresolved tap is skipped at once, the next one starts in the same frame
    EXPECT_EQ(letters(f.pointer), "DH.");
    EXPECT_EQ(f.position, (Vec2{300, 400}));
    EXPECT_TRUE(log.contains(LogLevel::Error, "test.script:1: no object at 'Nobody'"));
    EXPECT_EQ(letters(step().pointer), "..U");
    EXPECT_EQ(letters(step().pointer), "DH.");
    EXPECT_TRUE(player.finished());
    // A path is looked up once, when its action starts. The tap's release in the second frame does
    // not ask again, so Hero appears twice: once for the tap and once for the press.
    EXPECT_EQ(asked, (std::vector<std::string>{"Nobody", "Hero", "Hero"}));
}

TEST_F(InputScriptHooks, WithoutAnObjectHookObjectActionsAreSkippedWithAnError) {
    // No hooks are passed. The first frame is used up by "frames 1"; in the second the object
    // press is skipped and the tap starts at once, so a skipped action costs no frame.
    ScriptPlayer::install(world, parsed("frames 1\npress-object Hero\ntap 5 5"));
    step();
    EXPECT_EQ(letters(step().pointer), "DH.");
    EXPECT_TRUE(log.contains(LogLevel::Error, "test.script:2:"));
}

TEST_F(InputScriptHooks, TapWidgetAimsAtTheCentreOfTheWidgetAndClicksIt) {
    auto& canvas = world.create("Canvas");
    canvas.add_component<Canvas>();
    auto& start = world.create("Start", &canvas);
    auto& rect = start.add_component<UIRect>();
    rect.anchoredPosition = {200, -300};
    auto& button = start.add_component<Button>();
    int clicks = 0;
    button.add_listener([&] { ++clicks; });
    ScriptHooks hooks;
    // The hook looks the path up when the action plays, not when the script is installed.
    hooks.widget_point = [&](std::string_view path) { return widget_center(world, path); };
    ScriptPlayer::install(world, parsed("tap-widget Canvas/Start\ntap-widget Canvas/Missing"), hooks);
    auto f = step();
    EXPECT_EQ(f.position, (Vec2{740, 900}));
    // The press goes through the normal input path, so the button's canvas takes it just as it
    // would a real one.
    EXPECT_TRUE(f.taken_by_interface);
    step();
    // Checked only after the second step, which delivers the tap's release.
    EXPECT_EQ(clicks, 1);
    step();  // its own frame after the release
    EXPECT_TRUE(log.contains(LogLevel::Error, "test.script:2: no widget at 'Canvas/Missing'"));
}

TEST_F(InputScriptHooks, DumpScreenshotAndQuitRunInTheirFrame) {
    std::vector<std::string> calls;
    ScriptHooks hooks;
    // Puts the world's frame count in front of each call, so the expected strings prove when a
    // hook ran as well as with which file.
    auto note = [&](const char* what, const std::string& file) {
        calls.push_back(std::to_string(world.frame_count()) + " " + what + " " + file);
    };
    hooks.dump = [&](const std::string& f) { note("dump", f); };
    hooks.screenshot = [&](const std::string& f) { note("shot", f); };
    ScriptPlayer::install(world, parsed("dump a.json\nframes 2\nscreenshot b.png\nquit"), hooks);
    for (int i = 0; i < 4; ++i) step();
    // The dump takes no time, so "frames 2" also begins in frame 1 and the screenshot runs in
    // frame 3, together with the quit. The fourth step shows that nothing runs twice.
    EXPECT_EQ(calls, (std::vector<std::string>{"1 dump a.json", "3 shot b.png"}));
    EXPECT_TRUE(App::quit_requested());  // no quit hook: the application's quit
}

TEST_F(InputScriptHooks, AHookMayReplaceThePlayingSource) {
    TestInputSource* next = nullptr;
    ScriptHooks hooks;
    // Installing a source from inside the hook replaces the player in the middle of its own step.
    // The press it has already sent must survive, and the tap after the quit must not play.
    hooks.quit = [&] { next = &TestInputSource::install(world); };  // the player is still running
    ScriptPlayer::install(world, parsed("press 1 1\nquit\ntap 2 2"), hooks);
    EXPECT_EQ(letters(step().pointer), "DH.");  // the rest of that frame's events still count
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Input::of(world).source(), next);
    EXPECT_EQ(letters(step().pointer), "..U");  // the new source ends the press in progress
}

// A missing hook costs an error but does not hold up the script: both lines are reported and
// passed in a single step.
TEST_F(InputScriptHooks, MissingDumpAndScreenshotHooksAreErrors) {
    auto& player = ScriptPlayer::install(world, parsed("dump a.json\nscreenshot b.png"));
    step();
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.contains("test.script:2:"));
}

TEST_F(InputScriptHooks, ABrokenScriptPlaysUpToTheBrokenLineThenStops) {
    // Parsed directly, because parsed() would fail the test on the error that is wanted here.
    auto& player = ScriptPlayer::install(world, parse_input_script("tap 1 1\nfly 2 2\ntap 3 3", "demo.script"));
    EXPECT_EQ(letters(step().pointer), "DH.");
    // The error is not logged at install or while the tap is still down, but when playing reaches
    // the broken line in the second frame.
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    EXPECT_EQ(letters(step().pointer), "..U");
    EXPECT_TRUE(player.finished());
    EXPECT_TRUE(log.contains(LogLevel::Error, "demo.script:2: unknown action 'fly'"));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(step().pointer.held);
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

// -- Record and replay ----------------------------------------------------------------------------

std::vector<InputFrame> run(World& world, int frames) {
    // Collects a copy of the frame after each step, so two runs can be compared frame by frame.
    std::vector<InputFrame> out;
    for (int i = 0; i < frames; ++i) {
        world.step();
        out.push_back(Input::of(world).frame());
    }
    return out;
}

// Plays recorded text in a world of its own with the same frame time as the recording. The player
// must have finished within the given frames, which catches a recording that runs longer than its
// source.
std::vector<InputFrame> replay(const std::string& text, int frames) {
    World world;
    world.set_fixed_frame_time(kFrame);
    auto& player = ScriptPlayer::install(world, parsed(text));
    auto seen = run(world, frames);
    EXPECT_TRUE(player.finished());
    return seen;
}

TEST(InputScriptRecorder, ReplayingARecordedScriptGivesTheSameInputEveryFrame) {
    constexpr int kFrames = 60;
    std::vector<InputFrame> played;
    std::string recorded;
    {
        World world;
        world.set_fixed_frame_time(kFrame);
        // The recorder is made before the first step, so no frame is missing from its text.
        ScriptRecorder recorder(world);
        // The script uses waits, drags and fractional positions, so the recording has to bring
        // back both the timing and the exact coordinates.
        ScriptPlayer::install(world, parsed("frames 3\ntap 10.25 20\ndrag 100 100 333.3 217.7 0.2\n"
                                            "wait 0.1\npress 5 5\nrelease\nsecondary-press\nframes 2\n"
                                            "secondary-release\nkey back\ntap 1 1\nmove 7 7\n"));
        played = run(world, kFrames);
        // The text is taken while the recorder still exists; it and its world end with this block,
        // before the replay builds another.
        recorded = recorder.text();
    }
    // Gaps are recorded as frame counts.
    EXPECT_THAT(recorded, ::testing::HasSubstr("frames "));
    EXPECT_EQ(replay(recorded, kFrames), played) << recorded;
}

// Here the events come from a plain test source, so the recorder cannot lean on script actions and
// has only the input itself to go by.
TEST(InputScriptRecorder, RecordsAnySourceIncludingSameFrameEdgesAndCarriedPresses) {
    constexpr int kFrames = 12;
    std::vector<InputFrame> played;
    std::string recorded;
    {
        World world;
        world.set_fixed_frame_time(kFrame);
        auto& source = TestInputSource::install(world);
        ScriptRecorder recorder(world);
        std::vector<InputFrame> seen;
        for (int i = 0; i < kFrames; ++i) {
            // One third has no finite decimal form, so the text must carry enough digits for the
            // float to read back unchanged.
            if (i == 1) source.press(1.0f / 3, 2), source.release(), source.press(3, 4);  // the second press is carried
            // Two back events in one step are reported in two successive frames, and the replay
            // must show both.
            if (i == 4) source.move(5, 6), source.back(), source.back();
            if (i == 6) source.release(), source.secondary_press(), source.secondary_release();
            world.step();
            played.push_back(Input::of(world).frame());
        }
        recorded = recorder.text();
    }
    EXPECT_EQ(replay(recorded, kFrames), played) << recorded;
}

TEST(InputScriptRecorder, SavesThroughTheSafeWriter) {
    TempDir dir;
    World world;
    world.set_fixed_frame_time(kFrame);
    auto& source = TestInputSource::install(world);
    ScriptRecorder recorder(world);
    world.step();
    source.press(1, 2);
    world.step();
    world.step();
    ASSERT_TRUE(recorder.save(dir / "run.script"));
    const auto s = load_input_script(dir / "run.script");
    ASSERT_TRUE(s.ok()) << s.error;
    // The three steps become "frames 1", the press in the second frame, and "frames 1" up to the
    // third. No release is written, as the pointer is still down when the recording is saved.
    ASSERT_EQ(s.actions.size(), 3u);
    EXPECT_EQ(s.actions[0].kind, Kind::Frames);
    EXPECT_EQ(s.actions[0].frames, 1);
    EXPECT_EQ(s.actions[1].kind, Kind::Press);
    EXPECT_EQ(s.actions[2].frames, 1);
}

}  // namespace
}  // namespace engine::test
