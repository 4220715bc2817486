#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "app/Runner.h"
#include "engine/assets/Assets.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/SafeFile.h"
#include "tests/support/TempDir.h"

namespace zelk {
namespace {

using engine::test::TempDir;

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

    auto dump = nlohmann::json::parse(engine::read_file(dir / "dump.json").value_or("{}"));
    ASSERT_EQ(dump["scenes"].size(), 1u);
    EXPECT_EQ(dump["scenes"][0]["name"], "test");
    EXPECT_EQ(dump["scenes"][0]["buildIndex"], 0);
    const auto& toggle = dump["scenes"][0]["objects"][2]["children"][0];
    EXPECT_EQ(toggle["path"], "UI/Toggle");
    EXPECT_EQ(toggle["components"][2]["fields"]["isOn"], true) << "the scripted tap reached the toggle";
    std::string recorded = engine::read_file(dir / "recorded.txt").value_or("");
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
    write(dir / "data/prefs.json", R"({"format": 1, "values": {"Money": {"float": 1e309}}})");
    write(dir / "data/zelk.log", "[info] the run before\n");
    Options o;
    o.headless = true;
    o.content = dir / "content";
    o.data_dir = dir / "data";
    o.max_seconds = 0.1;
    EXPECT_EQ(run(o), 0);
    engine::App::reset_for_tests();
    engine::Assets::set_root("content");

    const std::string text = engine::read_file(dir / "data/zelk.log").value_or("");
    EXPECT_NE(text.find("prefs.json' is damaged (not valid JSON: line 1, column 45: number overflow"), std::string::npos)
        << text;
    EXPECT_EQ(engine::read_file(dir / "data/zelk.log.1"), "[info] the run before\n");
    bool kept = false;
    for (const auto& e : std::filesystem::directory_iterator(dir / "data"))
        kept = kept || e.path().filename().string().starts_with("prefs.json.damaged-");
    EXPECT_TRUE(kept);
}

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

}  // namespace
}  // namespace zelk
