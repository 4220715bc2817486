/*
 * Runs the application in process through run(Options) and judges it by its exit status, its log
 * and the files it leaves. Most tests write a small scene into a temporary folder, fill in the
 * options, call run, and then reset the App state and the asset root before reading the results,
 * because both outlive a run. The statuses checked are 0 for a good run, 1 for a screenshot that
 * was not written and 2 for a script that cannot be parsed. Tests that need drawing first probe
 * for an offscreen context or window and skip those checks where there is none.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "app/Runner.h"
#include "engine/assets/Assets.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/SafeFile.h"
#include "platform/gl/OffscreenContext.h"
#include "platform/sdl/Window.h"
#include "tests/support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zelk {
namespace {

using engine::test::TempDir;

// Creates the parent folders first, since ofstream does not. The stream is a temporary that closes
// at the end of its statement, so the file is complete before run reads it.
void write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// The whole executable's path, headless: a scene file, a script aiming at a widget and an object,
// the state dump and the recorded input written at exit.
TEST(Run, ScriptedHeadlessRunDumpsStateAndRecordsInput) {
    TempDir dir;
    engine::LogCapture log;
    write(dir / "content/build.json", R"({"scenes": ["scenes/test.json"]})");
    write(dir / "content/scenes/test.json", R"({"objects": [
      {"name": "Camera", "components": [{"type": "Camera", "main": true}]},
      {"name": "Target", "position": [0, 0, 10], "components": [{"type": "SphereCollider"}]},
      {"name": "UI", "components": [{"type": "Canvas"}, {"type": "UIRect"}], "children": [
        {"name": "Toggle", "components": [{"type": "UIRect", "anchoredPosition": [0, -600], "sizeDelta": [200, 200]},
                                          {"type": "Image"}, {"type": "Toggle"}]}]}
    ]})");
    // Both taps name objects, not coordinates, so the run has to work out the screen points; the
    // recording checked below shows which ones it chose.
    write(dir / "script.txt", "frames 2\ntap-widget UI/Toggle\ntap-object Target\nframes 2\n");
    Options o;
    o.headless = true;
    o.content = dir / "content";
    o.data_dir = dir / "data";
    o.scene = dir / "content/scenes/test.json";
    o.script = dir / "script.txt";
    o.quit_after_script = true;
    o.dump_state = dir / "dump.json";
    o.record = dir / "recorded.txt";
    EXPECT_EQ(run(o), 0);
    engine::App::reset_for_tests();
    engine::Assets::set_root("content");

    // If the dump is missing, the "{}" gives a null "scenes" of size 0, and the assertion below
    // stops the test before anything is indexed.
    auto dump = nlohmann::json::parse(engine::read_file(dir / "dump.json").value_or("{}"));
    ASSERT_EQ(dump["scenes"].size(), 1u);
    EXPECT_EQ(dump["scenes"][0]["name"], "test");
    EXPECT_EQ(dump["scenes"][0]["buildIndex"], 0);
    // The indices follow the scene text above: object 2 is UI, its child 0 is Toggle, and
    // component 2 is the Toggle after UIRect and Image.
    const auto& toggle = dump["scenes"][0]["objects"][2]["children"][0];
    EXPECT_EQ(toggle["path"], "UI/Toggle");
    EXPECT_EQ(toggle["components"][2]["fields"]["isOn"], true) << "the scripted tap reached the toggle";
    std::string recorded = engine::read_file(dir / "recorded.txt").value_or("");
    // The sphere straight ahead of the camera is pressed at 540 1200. The toggle's anchored offset
    // of -600 puts it at y 1200 - 600 = 600.
    EXPECT_NE(recorded.find("press 540 600"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("press 540 1200"), std::string::npos) << "tap-object aims at the collider's centre";
    EXPECT_TRUE(engine::read_file(dir / "data/zelk.log").has_value());
}

// A number too large for a double once aborted every launch before the file could be kept aside.
TEST(Run, ADamagedPreferencesFileIsKeptAsideAndLoggedAtLaunch) {
    TempDir dir;
    engine::LogCapture log;
    write(dir / "content/build.json", R"({"scenes": ["scenes/test.json"]})");
    write(dir / "content/scenes/test.json", R"({"objects": [{"name": "Camera", "components": [{"type": "Camera"}]}]})");
    // The largest double is about 1.8e308, so 1e309 overflows. The number begins at column 45 of
    // this text, the column the log message must name.
    write(dir / "data/prefs.json", R"({"format": 1, "values": {"Money": {"float": 1e309}}})");
    // An older log is put in place to show that a launch moves it to zelk.log.1 and does not
    // append to it.
    write(dir / "data/zelk.log", "[info] the run before\n");
    Options o;
    o.headless = true;
    o.content = dir / "content";
    o.data_dir = dir / "data";
    // No scene or script is given: the build list supplies the scene and the time limit ends the
    // run.
    o.max_seconds = 0.1;
    EXPECT_EQ(run(o), 0);
    engine::App::reset_for_tests();
    engine::Assets::set_root("content");

    const std::string text = engine::read_file(dir / "data/zelk.log").value_or("");
    EXPECT_NE(text.find("prefs.json' is damaged (not valid JSON: line 1, column 45: number overflow"), std::string::npos)
        << text;
    EXPECT_EQ(engine::read_file(dir / "data/zelk.log.1"), "[info] the run before\n");
    bool kept = false;
    // Only the start of the kept file's name is fixed here, so the folder is searched by prefix.
    for (const auto& e : std::filesystem::directory_iterator(dir / "data"))
        kept = kept || e.path().filename().string().starts_with("prefs.json.damaged-");
    EXPECT_TRUE(kept);
}

// The first script line is valid and the second is not. The whole script is refused with status 2,
// so the good line does not get to run either.
TEST(Run, ABrokenScriptStopsBeforeAnythingRuns) {
    TempDir dir;
    write(dir / "script.txt", "tap 1 2\nfly away\n");
    Options o;
    o.headless = true;
    o.script = dir / "script.txt";
    o.data_dir = dir / "data";
    EXPECT_EQ(run(o), 2);
    engine::App::reset_for_tests();
}

// A headless run of a one-camera scene of dir, data in dir/data; the run's exit status.
int run_small_scene(const TempDir& dir, Options o) {
    write(dir / "content/build.json", R"({"scenes": ["scenes/small.json"]})");
    write(dir / "content/scenes/small.json", R"({"objects": [
      {"name": "Camera", "components": [{"type": "Camera", "main": true}]},
      {"name": "Target", "position": [0, 0, 10], "components": [{"type": "SphereCollider"}]},
      {"name": "UI", "components": [{"type": "Canvas"}, {"type": "UIRect"}], "children": [
        {"name": "Hidden", "active": false, "components": [{"type": "UIRect"}]}]}
    ]})");
    // These options override whatever the caller set; only data_dir is kept when given, which the
    // read-only folder test relies on. The options come by value, so the caller's copy stays as it
    // was.
    o.headless = true;
    o.screen_width = 64;
    o.screen_height = 128;
    o.content = dir / "content";
    if (!o.data_dir) o.data_dir = dir / "data";
    o.scene = dir / "content/scenes/small.json";
    const int status = run(o);
    engine::App::reset_for_tests();
    engine::Assets::set_root("content");
    return status;
}

// Creates a tiny context and drops it at once, just to learn whether this machine can draw; the
// reason for a failure is not used.
bool can_draw_offscreen() {
    std::string why;
    return zelk::gl::OffscreenContext::create(4, 4, &why) != nullptr;
}

// Searching backwards from position 0 can match only at the very start, so this tests the file's
// first four bytes. A missing file reads as empty and gives false.
bool is_png(const std::filesystem::path& file) {
    const std::string data = engine::read_file(file).value_or("");
    return data.rfind("\x89PNG", 0) == 0;
}

// A screenshot that was asked for and not written fails the run, whoever asked for it.
TEST(Run, AScreenshotThatIsNotWrittenFailsTheRun) {
    struct Case {
        const char* name;
        double at;           // --screenshot-at, or < 0 for the script's `screenshot`
        const char* file;    // relative to the test folder
        bool needs_drawing;  // the shot gets as far as drawing
        const char* logged;
    };
    // The first case asks for a shot at 2 s of a run that ends at 0.5 s, so it fails without
    // drawing and can run on a machine with no offscreen context.
    const Case cases[] = {
        {"after the run's end", 2.0, "shot.png", false, "before the 2 s it was asked for"},
        {"into a missing folder", 0.1, "missing/shot.png", true, "missing/shot.png: cannot write the file"},
        {"by the script into a missing folder", -1, "missing/shot.png", true, "missing/shot.png: cannot write the file"},
    };
    const bool drawing = can_draw_offscreen();
    for (const Case& c : cases) {
        if (c.needs_drawing && !drawing) continue;  // no offscreen drawing here: the first case still runs
        SCOPED_TRACE(c.name);
        TempDir dir;
        engine::LogCapture log;
        Options o;
        o.max_seconds = 0.5;
        if (c.at >= 0) {
            o.screenshot_at = c.at;
            o.screenshot_file = dir / c.file;
        } else {
            // The script gets the full path, as the folder is a temporary one outside the working
            // directory.
            write(dir / "script.txt", "frames 2\nscreenshot " + (dir / c.file).string() + "\nframes 2\n");
            o.script = dir / "script.txt";
            o.quit_after_script = true;
        }
        // A wrong status alone is not enough: the error log must also say why, so each case pins
        // its own message.
        EXPECT_EQ(run_small_scene(dir, o), 1);
        EXPECT_TRUE(log.contains(engine::LogLevel::Error, c.logged));
    }
}

// The shot time equals the run's length, the boundary that must still count as inside the run.
TEST(Run, AScreenshotAskedForTheLastFrameIsWritten) {
    if (!can_draw_offscreen()) GTEST_SKIP() << "no offscreen drawing here";
    TempDir dir;
    Options o;
    o.max_seconds = 0.5;
    o.screenshot_at = 0.5;
    o.screenshot_file = dir / "shot.png";
    EXPECT_EQ(run_small_scene(dir, o), 0);
    EXPECT_TRUE(is_png(dir / "shot.png"));
}

// The same with a window, on the video driver that needs no display.
TEST(Run, AScreenshotInAWindowIsWrittenOrFailsTheRun) {
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver behind the window keeps allocations the leak checker cannot trace.
    __lsan::ScopedDisabler driver_allocations;
#endif
    const char* before = std::getenv("SDL_VIDEODRIVER");
    // setenv may invalidate the pointer from getenv, so the value is copied first. Afterwards the
    // pointer serves only to tell a variable that was unset from one that was set.
    const std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string why;
    if (!zelk::platform::Window::open({}, &why)) {
        // GTEST_SKIP returns from the test, so the environment has to be restored before it, not
        // only at the end.
        before ? setenv("SDL_VIDEODRIVER", saved.c_str(), 1) : unsetenv("SDL_VIDEODRIVER");
        GTEST_SKIP() << "no offscreen window here: " << why;
    }
    struct Case {
        double at;
        const char* file;
        int status;
    };
    // Time 0 asks for a shot at the start, and 5 s lies past the end of the 0.25 s run. A missing
    // folder and a late shot both give status 1.
    for (const Case& c : {Case{0, "shot.png", 0}, Case{0, "missing/shot.png", 1}, Case{5, "late.png", 1}}) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        engine::LogCapture log;
        Options o;
        o.max_seconds = 0.25;  // of real time: a window runs on the measured frame time
        o.screenshot_at = c.at;
        o.screenshot_file = dir / c.file;
        // The scene is written here because run_small_scene forces a headless run, and this test
        // needs the window.
        write(dir / "content/build.json", R"({"scenes": ["scenes/small.json"]})");
        write(dir / "content/scenes/small.json", R"({"objects": [{"name": "Camera", "components": [{"type": "Camera", "main": true}]}]})");
        o.content = dir / "content";
        o.data_dir = dir / "data";
        EXPECT_EQ(run(o), c.status);
        engine::App::reset_for_tests();
        engine::Assets::set_root("content");
        // Works both ways: a good run must leave a PNG, and a failed one must leave none under
        // that name.
        EXPECT_EQ(is_png(dir / c.file), c.status == 0);
    }
    before ? setenv("SDL_VIDEODRIVER", saved.c_str(), 1) : unsetenv("SDL_VIDEODRIVER");
}

TEST(Run, ListObjectsPrintsThePathsAScriptCanNameAndWhatEachIsFor) {
    TempDir dir;
    Options o;
    o.list_objects = true;
    ::testing::internal::CaptureStdout();
    // The list goes to standard output, so the capture has to start before the run and be
    // collected after it.
    const int status = run_small_scene(dir, o);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    // Parents come before their children, with paths joined by slashes. The hidden object is
    // listed too, marked inactive, and the camera has no tag.
    EXPECT_EQ(out, "Camera\nTarget  [collider]\nUI  [widget]\nUI/Hidden  [widget, inactive]\n");
}

TEST(Run, AReadOnlyDataFolderIsSaidOnceAtStartAndTheRunGoesOn) {
    TempDir dir;
    engine::LogCapture log;
    Options o;
    o.data_dir = "/proc";  // takes no new files, whoever runs the test
    o.max_seconds = 0.2;
    o.dump_state = dir / "dump.json";
    EXPECT_EQ(run_small_scene(dir, o), 0);
    const auto& e = log.entries();
    // The captured log is searched, since a log file in the data folder could not be written.
    // Counting to exactly 1 catches a warning repeated for each file that fails.
    EXPECT_EQ(std::count_if(e.begin(), e.end(), [](const auto& x) { return x.text.find("cannot be written") != std::string::npos; }), 1);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "data folder '/proc' cannot be written"));
    // The dump goes to the temporary folder, not the data folder, so it can still be written.
    EXPECT_TRUE(engine::read_file(dir / "dump.json").has_value()) << "the run did not go on";
}

// The demo script the README offers plays the shipped first level to its win.
TEST(Run, TheDemoScriptWinsTheFirstLevel) {
    TempDir dir;
    engine::LogCapture log;
    Options o;
    o.headless = true;
    o.data_dir = dir / "data";
    // No scene is named, so the run starts from the shipped build list and the script has to get
    // from there into the level.
    o.content = std::filesystem::path(ZELK_SOURCE_DIR) / "content";
    o.script = *o.content / "scripts/demo-level-1.txt";
    o.quit_after_script = true;
    o.dump_state = dir / "after.json";
    EXPECT_EQ(run(o), 0);
    engine::App::reset_for_tests();
    engine::Assets::set_root("content");
    auto dump = nlohmann::json::parse(engine::read_file(dir / "after.json").value_or("{}"));
    ASSERT_EQ(dump["scenes"].size(), 2u);  // the main scene and the level
    // Winning moves on to the next level, so level-02 being loaded beside the main scene shows the
    // win, and the saved money shows its reward.
    EXPECT_EQ(dump["scenes"][1]["name"], "level-02");
    EXPECT_EQ(dump["prefs"]["Money"], 20);
}

}  // namespace
}  // namespace zelk
