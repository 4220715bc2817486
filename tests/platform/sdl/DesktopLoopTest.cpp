/*
 * Runs the desktop loop with a real engine and a fake window, and compares what was called, and in
 * which order, with a list of strings. The fake's pump plays the user: it presses keys or asks to
 * quit on chosen frames, before the world steps. The last test checks screenshot file names alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "platform/sdl/DesktopLoop.h"
#include "tests/support/TempDir.h"

namespace zelk::platform {
namespace {

// A window stand-in that records the loop's calls and presses keys on given frames.
struct FakeWindow {
    std::vector<std::string> calls;
    // Filled in when a DesktopLoop is constructed, so keys can be pressed only after that.
    std::function<void(Key)> key_handler;
    std::function<void(int frame)> on_pump;
    int frames = 0;

    // The callbacks hold this object's address, so the window has to outlive the loop and must not
    // be moved.
    LoopWindow loop_window() {
        return {[this](engine::World&) {
                    // Counted before on_pump runs, so the first frame is number 1.
                    ++frames;
                    calls.push_back("pump");
                    if (on_pump) on_pump(frames);
                },
                [] { return PixelSize{60, 120}; }, [this] { calls.push_back("swap"); },
                [this](std::function<void(Key)> h) { key_handler = std::move(h); }};
    }
};

class DesktopLoopTest : public ::testing::Test {
protected:
    // A quit request is kept outside the engine object, so it has to be cleared or it could end
    // the next test's loop early.
    void TearDown() override { engine::App::reset_for_tests(); }
    engine::test::TempDir dir;
    engine::LogCapture log;
};

TEST_F(DesktopLoopTest, RunsFramesInOrderUntilQuitWithScreenshotsBeforeTheSwap) {
    engine::EngineSettings settings;
    settings.data_directory = dir.path();
    engine::Engine engine(settings);
    FakeWindow window;
    window.on_pump = [&window](int frame) {
        if (frame == 2) window.key_handler(Key::Screenshot);
        if (frame == 3) window.key_handler(Key::ToggleOverlay);
        if (frame == 4) engine::App::quit();  // this frame still finishes
    };
    DesktopLoop loop(engine, window.loop_window());
    std::vector<std::string> shots;
    loop.set_draw([&window](int w, int h) { window.calls.push_back("draw " + std::to_string(w) + "x" + std::to_string(h)); });
    loop.set_screenshot([&](const std::filesystem::path& file, int w, int h) {
        window.calls.push_back("shot");
        // Only the directory is kept, as the file name carries the current time.
        shots.push_back(file.parent_path().string() + " " + std::to_string(w) + "x" + std::to_string(h));
        return true;
    });
    loop.run();

    EXPECT_EQ(engine.world().frame_count(), 4u);
    const std::vector<std::string> frame = {"pump", "draw 60x120", "swap"};
    std::vector<std::string> want;
    for (int i = 1; i <= 4; ++i) {
        want.insert(want.end(), frame.begin(), frame.end());
        // Goes in before the last entry, so frame 2 reads pump, draw, shot, swap: the picture is
        // taken while the drawn frame is still there to read.
        if (i == 2) want.insert(want.end() - 1, "shot");
    }
    EXPECT_EQ(window.calls, want);
    EXPECT_EQ(shots, std::vector<std::string>{dir.path().string() + " 60x120"});
    EXPECT_TRUE(loop.overlay().visible());
    EXPECT_TRUE(log.contains("screenshot saved to "));
}

TEST_F(DesktopLoopTest, TheReloadKeyGoesToTheAppBeforeTheFramesStep) {
    engine::EngineSettings settings;
    settings.data_directory = dir.path();
    engine::Engine engine(settings);
    FakeWindow window;
    window.on_pump = [&window](int frame) {
        if (frame == 2) window.key_handler(Key::Reload);
        if (frame == 3) window.key_handler(Key::ToggleOverlay);  // the loop's own key is not passed on
        if (frame == 3) engine::App::quit();
    };
    DesktopLoop loop(engine, window.loop_window());
    std::vector<std::string> keys;
    loop.set_key([&](Key k) {
        // The key arrives in frame 2's pump, when the world has stepped once, which gives "after 1
        // steps".
        keys.push_back("key " + std::to_string(static_cast<int>(k)) + " after " +
                       std::to_string(engine.world().frame_count()) + " steps");
    });
    loop.run();
    EXPECT_EQ(keys, std::vector<std::string>{"key " + std::to_string(static_cast<int>(Key::Reload)) + " after 1 steps"});
}

TEST_F(DesktopLoopTest, AFailedOrMissingScreenshotIsLoggedNotFatal) {
    engine::EngineSettings settings;
    settings.data_directory = dir.path();
    engine::Engine engine(settings);
    FakeWindow window;
    DesktopLoop loop(engine, window.loop_window());
    // The handler only notes the request; the next frame() carries it out.
    window.key_handler(Key::Screenshot);
    loop.frame(1.0 / 60);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "screenshot: this build cannot save one"));
    // A missing saver is a warning, but one that reports failure is an error, so the two can be
    // told apart in the log.
    loop.set_screenshot([](const std::filesystem::path&, int, int) { return false; });
    window.key_handler(Key::Screenshot);
    loop.frame(1.0 / 60);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "could not be written"));
    // The request is cleared even when saving fails, so this frame adds no second error.
    loop.frame(1.0 / 60);  // asked once, tried once
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
}

TEST(ScreenshotPath, StampsUtcTimeAndAvoidsExistingFiles) {
    engine::test::TempDir dir;
    const std::time_t when = 1700000000;  // 2023-11-14 22:13:20 UTC
    const auto first = screenshot_path(dir.path(), when);
    EXPECT_EQ(first, dir.path() / "screenshot-20231114-221320.png");
    // An empty file is enough to take the name, so the same second then gets the suffix -2.
    std::FILE* f = std::fopen(first.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(screenshot_path(dir.path(), when), dir.path() / "screenshot-20231114-221320-2.png");
}

}  // namespace
}  // namespace zelk::platform
