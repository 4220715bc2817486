/*
 * Tests the reload of an edited level in two settings. The fixture builds a small content tree in
 * a temporary directory and calls the separate steps on it: the decision whether to reload, the
 * list of files a level depends on, and the watch over those files. The last test runs the real
 * game on a copy of a shipped level and follows a reload across frames, first with a good file and
 * then with a broken one. Throughout, a refused reload must carry a message naming the cause.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/HotReload.h"
#include "engine/assets/Assets.h"
#include "engine/content/SceneManager.h"
#include "game/GameControl.h"
#include "tests/app/ShippedLevel.h"

namespace zelk {
namespace {

namespace fs = std::filesystem;

// Each test gets its own content root with one good template, lamp. The asset root is global
// state, so it is pointed at the directory in SetUp and put back in TearDown.
class HotReload : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zelk-hot-reload-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed and test name can be the same in a later run, so whatever an interrupted run
        // left behind is cleared first.
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        write("templates/lamp.json", R"({"name": "Lamp", "components": [{"type": "Light", "intensity": 1}]})");
        engine::Assets::set_root(dir);
    }
    void TearDown() override {
        // The root is moved away before the directory it names is deleted.
        engine::Assets::set_root("content");
        fs::remove_all(dir);
    }
    // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
    // text is on disk when this returns.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    fs::path dir;
};

TEST_F(HotReload, ABrokenFileKeepsTheOldLevelAndSaysWhy) {
    struct Case {
        const char* what;
        std::string scene;     // text of scenes/level.json ("" leaves it missing)
        std::string lamp;      // text of templates/lamp.json after the first, good, decision
        std::string names;     // what the message must contain; "" when the level reloads
    };
    const std::string good_lamp = R"({"name": "Lamp", "components": [{"type": "Light", "intensity": 1}]})";
    const Case cases[] = {
        {"a good edit reloads", R"({"objects": [{"template": "lamp", "name": "L"}, {"name": "Other"}]})", good_lamp, ""},
        {"broken JSON", R"({"objects": [{"name": )", good_lamp, "level.json"},
        {"an unknown component type", R"({"objects": [{"name": "X", "components": [{"type": "NoSuchThing"}]}]})",
         good_lamp, "NoSuchThing"},
        {"a template broken after it was read once", R"({"objects": [{"template": "lamp"}]})", R"({"name": )",
         "lamp"},
        {"a template that went away", R"({"objects": [{"template": "lamp"}]})", "", "lamp"},
        {"a missing scene file", "", good_lamp, "level.json"},
    };
    for (const Case& c : cases) {
        // Every case starts from good files and a successful decision. That undoes the damage of
        // the case before, and it means the lamp template has been read once already, so an answer
        // based on a remembered copy would miss the template cases.
        write("templates/lamp.json", good_lamp);
        write("scenes/level.json", R"({"objects": [{"template": "lamp"}]})");
        ASSERT_TRUE(decide_reload(dir / "scenes/level.json").reload) << c.what << ": the starting files are good";
        // Empty text stands for a file that is gone, not for an empty file.
        if (c.scene.empty())
            fs::remove(dir / "scenes/level.json");
        else
            write("scenes/level.json", c.scene);
        if (c.lamp.empty())
            fs::remove(dir / "templates/lamp.json");
        else
            write("templates/lamp.json", c.lamp);
        ReloadDecision d = decide_reload(dir / "scenes/level.json");
        // An empty names field means that the reload is expected, and then the message must be
        // empty too.
        EXPECT_EQ(d.reload, c.names.empty()) << c.what << ": " << d.message;
        if (!c.names.empty()) EXPECT_NE(d.message.find(c.names), std::string::npos) << c.what << ": " << d.message;
        else EXPECT_EQ(d.message, "") << c.what;
    }
}

TEST_F(HotReload, LevelFilesFollowTemplatesInsideTemplates) {
    // The post template contains itself, so a walk that didn't remember visited files would never
    // end.
    write("templates/post.json", R"({"name": "Post", "children": [{"template": "lamp"}, {"template": "post"}]})");
    // This reference sits inside a "set" value and not in a list of children, and bulb is
    // reachable only through it.
    write("templates/lamp.json", R"({"name": "Lamp", "set": {"x": {"template": "bulb"}}})");
    write("templates/bulb.json", R"({"name": "Bulb"})");
    write("scenes/level.json", R"({"objects": [{"name": "A", "children": [{"template": "post"}]}, {"template": "lamp"}]})");
    std::vector<fs::path> files = level_files(dir / "scenes/level.json", dir);
    // The scene itself must come first, and the order of the rest is left open, so only the tail
    // is sorted. Lamp is reached both through post and directly, yet is expected once.
    std::sort(files.begin() + 1, files.end());
    const std::vector<fs::path> expected{dir / "scenes/level.json", dir / "templates/bulb.json",
                                         dir / "templates/lamp.json", dir / "templates/post.json"};
    EXPECT_EQ(files, expected);
}

TEST_F(HotReload, TheWatchSeesEveryKindOfChangeOnce) {
    write("scenes/level.json", "{}");
    FileWatch watch;
    // The file later.json doesn't exist yet: a missing file can be watched, and its absence is the
    // state to compare with.
    watch.watch({dir / "scenes/level.json", dir / "templates/lamp.json", dir / "templates/later.json"});
    EXPECT_FALSE(watch.changed()) << "nothing moved";
    const auto t = fs::last_write_time(dir / "templates/lamp.json");
    // The time stamp is moved by two seconds instead of rewriting the file, because a quick
    // rewrite might get the same stamp on a file system with coarse times.
    fs::last_write_time(dir / "templates/lamp.json", t + std::chrono::seconds(2));
    EXPECT_TRUE(watch.changed()) << "an edit";
    // Asking also takes the present state as the new baseline, so one edit is reported once.
    EXPECT_FALSE(watch.changed()) << "the same edit again";
    write("templates/later.json", "{}");
    EXPECT_TRUE(watch.changed()) << "a file that appears";
    fs::remove(dir / "scenes/level.json");
    EXPECT_TRUE(watch.changed()) << "a file that goes";
    EXPECT_FALSE(watch.changed());
}

// The real game: a level file played with the main scene, edited while it runs.
TEST(HotReloadInGame, ReloadsTheLevelSceneAloneAndKeepsItWhenBroken) {
    test::ShippedLevel game("scenes/level-01.json");
    const fs::path copy = game.dir.path() / "level.json";
    fs::copy_file(test::ShippedLevel::content() / "scenes/level-01.json", copy);
    engine::SceneManager& scenes = game.world().extension<engine::SceneManager>();
    // Played again from the copy, so that the test may break it.
    ASSERT_TRUE(play_level_alone(game.world(), copy));
    // About a second and a half for the level to load from the copy; the same wait is used after
    // the reload below.
    game.frames(95);
    ASSERT_EQ(current_level_file(game.world()), copy);
    const engine::Scene main = scenes.scene_by_build_index(1);
    ASSERT_TRUE(main.is_loaded());
    // The level is the last scene in the list. This handle is kept so that its scene can be seen
    // to go away.
    const engine::Scene level = scenes.scene_at(scenes.scene_count() - 1);

    ReloadDecision d = hot_reload(game.world());
    EXPECT_TRUE(d.reload) << d.message;
    // The first call only starts the reload, which needs frames to finish, so a second call before
    // any frame must be turned down.
    EXPECT_FALSE(hot_reload(game.world()).reload) << "not while the reload is under way";
    game.frames(95);
    EXPECT_TRUE(main.is_loaded()) << "the main scene stays";
    EXPECT_FALSE(level.is_loaded()) << "the level scene was made again";
    EXPECT_EQ(current_level_file(game.world()), copy);
    EXPECT_TRUE(LevelManager::SceneLoaded());
    // A fresh handle, since the earlier one belongs to the unloaded scene.
    const engine::Scene again = scenes.scene_at(scenes.scene_count() - 1);

    // This is valid JSON with a known component, so only a check of the field names can refuse it.
    std::ofstream(copy) << R"({"objects": [{"name": "Level", "components": [{"type": "LevelControl", "noSuchField": 1}]}]})";
    d = hot_reload(game.world());
    EXPECT_FALSE(d.reload);
    EXPECT_NE(d.message.find("noSuchField"), std::string::npos) << d.message;
    game.frames(30);
    EXPECT_TRUE(again.is_loaded()) << "a broken file keeps the old level";
    // The log is searched as well as the decision, because the reason must also reach the log at
    // Error level or above.
    bool logged = false;
    for (const auto& e : game.log.entries())
        logged |= e.level >= engine::LogLevel::Error && e.text.find("kept the old level") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace zelk
