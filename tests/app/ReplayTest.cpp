// Whole runs through the executable's path, headless: a recorded session replays to the same state,
// the default start opens build index 0, and a fixed scripted level run ends in a pinned state.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/Runner.h"
#include "engine/assets/Assets.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/SafeFile.h"
#include "tests/support/TempDir.h"

namespace zelk {
namespace {

using json = nlohmann::json;
using engine::test::TempDir;

// The hash of the golden run's dump (see GoldenRun below). A change of game behaviour anywhere
// changes it; when the change is meant, take the new value from
//   build/release/tests/app_tests --gtest_filter='Replay.GoldenRun*'
// which prints it.
constexpr uint64_t kGoldenHash = 0x4cefbab65b954f80;

// The shipped first level: start, walk in, drag the scanner over the crowd, swap to the ray gun and
// zap the alien, then let the win play out.
constexpr const char* kLevelSession =
    "wait 1.5\n"
    "tap-widget Main/UI/Level Start/Start\n"
    "wait 4.5\n"
    "drag 300 1000 600 1100 1.0\n"
    "tap-object Player/Camera Rig/Main Camera/Tool Camera/Tool Changer/Button\n"
    "wait 0.8\n"
    "tap-object Crowd/Alien 1/Outside/Hit Volume\n"
    "wait 1.5\n";

struct RunResult {
    int status = -1;
    json dump;
};

// Runs headless with a fresh data folder under `dir`; `scene` empty for the default start.
RunResult play(const TempDir& dir, const std::string& name, const std::string& script, const std::string& scene,
               bool record = false, std::optional<double> max_seconds = {}) {
    std::ofstream(dir / (name + ".txt")) << script;
    Options o;
    o.headless = true;
    o.data_dir = dir / (name + "-data");
    o.content = std::filesystem::path(ZELK_SOURCE_DIR) / "content";
    if (!scene.empty()) o.scene = *o.content / scene;
    o.script = dir / (name + ".txt");
    o.quit_after_script = !max_seconds;
    o.max_seconds = max_seconds;
    o.dump_state = dir / (name + "-dump.json");
    if (record) o.record = dir / (name + "-recorded.txt");
    RunResult r;
    r.status = run(o);
    engine::App::reset_for_tests();
    engine::Assets::set_root("content");
    const std::string text = engine::read_file(*o.dump_state).value_or("");
    r.dump = json::parse(text, nullptr, false);
    return r;
}

// The dump without what differs between two runs of the same input.
json comparable(json dump) {
    if (dump.is_object()) dump.erase("wallSeconds");
    return dump;
}

uint64_t fnv1a(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

TEST(Replay, ARecordedSessionReplaysToTheSameState) {
    TempDir dir;
    engine::LogCapture log;
    RunResult first = play(dir, "session", kLevelSession, "scenes/level-01.json", true);
    ASSERT_EQ(first.status, 0);
    ASSERT_TRUE(first.dump.is_object());
    const std::string recorded = engine::read_file(dir / "session-recorded.txt").value_or("");
    ASSERT_FALSE(recorded.empty());

    RunResult replay = play(dir, "replay", recorded, "scenes/level-01.json");
    ASSERT_EQ(replay.status, 0);
    ASSERT_TRUE(replay.dump.is_object());
    EXPECT_EQ(replay.dump.value("frame", 0), first.dump.value("frame", 0));
    EXPECT_TRUE(comparable(replay.dump) == comparable(first.dump))
        << "first run:\n" << comparable(first.dump).dump(1).substr(0, 4000);
    EXPECT_TRUE(first.dump.contains("wallSeconds"));
    EXPECT_GE(first.dump.value("wallSeconds", -1.0), 0.0);
}

// No --scene: the build list's scene 0, the splash, which goes on to the first level.
TEST(Replay, TheDefaultStartOpensBuildIndexZero) {
    TempDir dir;
    engine::LogCapture log;
    struct Case {
        double seconds;
        const char* scene;
    } cases[] = {{0.05, "splash"}, {6.0, "level-01"}};
    for (const Case& c : cases) {
        RunResult r = play(dir, "default-" + std::to_string(c.seconds), "", "", false, c.seconds);
        ASSERT_EQ(r.status, 0) << c.seconds;
        ASSERT_TRUE(r.dump.is_object()) << c.seconds;
        bool found = false;
        for (const json& s : r.dump.value("scenes", json::array()))
            if (s.value("name", "") == c.scene) {
                found = true;
                if (std::string(c.scene) == "splash") {
                    EXPECT_EQ(s.value("buildIndex", -1), 0);
                }
            }
        EXPECT_TRUE(found) << "after " << c.seconds << " s: " << c.scene << " in\n" << r.dump.dump(1).substr(0, 2000);
    }
}

TEST(Replay, GoldenRunEndsInThePinnedState) {
    TempDir dir;
    engine::LogCapture log;
    RunResult r = play(dir, "golden", kLevelSession, "scenes/level-01.json");
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(r.dump.is_object());
    const uint64_t hash = fnv1a(comparable(r.dump).dump());
    std::printf("golden run hash: 0x%016" PRIx64 "\n", hash);
#if ZELK_PIN_GOLDEN_HASH
    EXPECT_EQ(hash, kGoldenHash) << "the scripted first-level run ends in another state than before; if the change "
                                    "is meant, set kGoldenHash in tests/app/ReplayTest.cpp to the value printed above";
#endif
}

}  // namespace
}  // namespace zelk
