// The scene sequencer over a small build list of empty level scenes: progress and its wrap, the
// funnel choice from the remote value or the save, the level scenes it swaps, the save after each
// advance and the loading message.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/assets/Assets.h"
#include "engine/content/SceneManager.h"
#include "engine/external/OfflineAnalytics.h"
#include "engine/external/Services.h"
#include "engine/Engine.h"
#include "engine/services/Prefs.h"
#include "engine/services/SafeFile.h"
#include "game/LevelManager.h"
#include "game/SaveFile.h"
#include "game/SaveManager.h"
#include "tests/game/GameFixture.h"

namespace zelk::test {
namespace {

using namespace engine;

// Runs the level sequencer against real scene files written to a temporary directory, so each test
// can see which level is loaded by the name of its single object. A test builds a sequencer from
// funnels, lets frames pass so that it starts and loads, then advances it directly or through the
// game and interface controllers. Progress counts completed levels, its remainder by the funnel's
// length is the position in the funnel, and the scene number found there plus one is the build
// index. Saves, remote values and preferences must be in place before the step that reads them.
class Sequencer : public GameFixture {
protected:
    Sequencer() {
        // Build indices 2, 3 and 4 are the level scenes 1, 2 and 3, each one named object.
        std::filesystem::create_directories(dir / "content/scenes");
        // These two entries only fill build indices 0 and 1, so that level scene k lands on index
        // k + 1. No file is written for them.
        std::vector<std::string> build{"scenes/none.json", "scenes/none.json"};
        for (int k = 1; k <= 3; ++k) {
            const std::string file = "scenes/level" + std::to_string(k) + ".json";
            // For k = 1 this writes {"objects": [{"name": "Level 1"}]}. The temporary stream
            // closes at the end of the statement, so the file is complete before a scene load
            // reads it.
            std::ofstream(dir / "content" / file) << R"({"objects": [{"name": "Level )" << k << R"("}]})";
            build.push_back(file);
        }
        Assets::set_root(dir / "content");
        world().extension<SceneManager>().set_build_list(build);
    }
    // The asset root is static and outlives the fixture, so it is put back before the temporary
    // directory goes away.
    ~Sequencer() override { Assets::set_root("content"); }

    // The game controller with a sequencer of these funnels; it starts on the next frame.
    LevelManager& make_sequencer(std::vector<LevelFunnel> funnels) {
        // The sequencer shares the game controller's object, so destroying m.object() takes both
        // away. The funnels are set before a frame runs because the start already uses them.
        GameControl& game = make_game();
        LevelManager& m = game.object().add_component<LevelManager>();
        m.levelFunnels = std::move(funnels);
        game.levelManager = &m;
        return m;
    }
    // The level scenes loaded, by their one object's name.
    std::vector<std::string> levels() {
        // Goes through all loaded scenes and keeps duplicates, so a level left loaded beside the
        // new one shows up as a second entry and fails the comparison.
        std::vector<std::string> out;
        SceneManager& scenes = world().extension<SceneManager>();
        for (int i = 0; i < scenes.scene_count(); ++i)
            for (SceneObject* o : scenes.root_objects(scenes.scene_at(i)))
                if (o->name().rfind("Level ", 0) == 0) out.push_back(o->name());
        return out;
    }
    // Call this before GetGAConfigs(), which chooses from whatever configuration has arrived by
    // then.
    void remote_funnel(const std::string& value) {
        std::ofstream(dir / "remote.json") << R"({"LevelFunnel": ")" << value << R"("})";
        auto analytics = std::make_unique<OfflineAnalytics>(Services::events());
        analytics->set_remote_config_file(dir / "remote.json");
        analytics->initialize();
        Services::install(std::move(analytics));
        frames(3);  // the configuration arrives on a later frame
    }
};

LevelFunnel funnel(std::string value, std::vector<int> scenes) {
    LevelFunnel f;
    f.configValue = std::move(value);
    f.sceneNumbers = std::move(scenes);
    return f;
}

TEST_F(Sequencer, LoadsTheFunnelsLevelAddedToTheMainSceneAndMovesOnInItsOrderWrappingAround) {
    LevelManager& m = make_sequencer({funnel("A", {2, 3, 1})});
    frames(4);
    EXPECT_TRUE(LevelManager::SceneLoaded());
    EXPECT_EQ(levels(), std::vector<std::string>{"Level 2"});
    // Position 0 holds scene number 2, which is build index 3.
    EXPECT_EQ(world().extension<SceneManager>().active_scene().build_index(), 3);
    // Positions 1 and 2 give scenes 3 and 1. The third advance makes the progress 3, and 3 % 3 = 0
    // leads back to scene 2.
    for (const char* next : {"Level 3", "Level 1", "Level 2"}) {
        m.LoadNextScene(1);
        EXPECT_FALSE(LevelManager::SceneLoaded());
        frames(4);
        EXPECT_TRUE(LevelManager::SceneLoaded());
        EXPECT_EQ(levels(), std::vector<std::string>{next}) << "one level scene at a time";
    }
    EXPECT_EQ(m.totalLevelsCompleted, 3);
    EXPECT_EQ(m.highestLevelCompleted, 3);
    EXPECT_EQ(LevelManager::CurrentLevelNo(), 0);
}

TEST_F(Sequencer, ProgressPastTheFunnelWrapsAndTheSavedProgressIsCappedByTheFunnelsLength) {
    std::vector<int> twenty(20, 1), thirty(30, 1);
    LevelManager& m = make_sequencer({funnel("A", twenty)});
    // Set before the first frame, so the sequencer starts from it at position 24 % 20 = 4. The
    // advance below makes it 25, hence position 5, while the highest level stops at the funnel's
    // length of 20.
    m.totalLevelsCompleted = 24;
    frames(4);
    m.LoadNextScene(1);
    frames(4);
    EXPECT_EQ(LevelManager::CurrentLevelNo(), 5);
    EXPECT_EQ(m.highestLevelCompleted, 20);

    m.levelFunnels = {funnel("A", thirty)};
    // The pair is total progress, then highest level. Here 20 is below the new length of 30, so 25
    // is cut to 20; in the next call 30 reaches the length and 45 is kept.
    m.LevelSaveInfo({25, 20});
    EXPECT_EQ(m.totalLevelsCompleted, 20) << "a highest level short of the funnel caps the progress";
    m.LevelSaveInfo({45, 30});
    EXPECT_EQ(m.totalLevelsCompleted, 45);
    m.ChosenFunnel(3);
    EXPECT_EQ(m.chosenFunnel, 0) << "a saved funnel that does not exist";
    EXPECT_FALSE(m.loadedFromSave);
}

TEST_F(Sequencer, ALevelOutsideTheFunnelIsReportedAndItsSecondEntryUsed) {
    // Position 0 holds scene 3, so build index 4. Both positions outside the range give 2, the
    // index of scene 1.
    const LevelFunnel f = funnel("A", {3, 1, 2});
    EXPECT_EQ(f.GetSceneNo(0), 4);
    EXPECT_EQ(f.GetSceneNo(-1), 2);
    EXPECT_EQ(f.GetSceneNo(3), 2);
    EXPECT_TRUE(log.contains(LogLevel::Error, "levelNo -1 is out of range"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "levelNo 3 is out of range"));
    // A scene number past the build list loads the first level scene instead.
    LevelManager& m = make_sequencer({funnel("A", {7})});
    frames(4);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "SceneNo out of range 8"));
    EXPECT_EQ(levels(), std::vector<std::string>{"Level 1"});
    m.levelFunnels = {funnel("A", {1})};
    EXPECT_EQ(m.CurrentSceneName(), "Scene 2");
    // The error report names the current scene: a current level outside the funnel once reported
    // itself while naming it, without end.
    m.currentLevelNo = 4;
    EXPECT_EQ(m.levelFunnels[0].GetSceneNo(4), 2);
    EXPECT_EQ(m.CurrentSceneName(), "Scene 2");
    m.levelFunnels.clear();
    EXPECT_EQ(m.CurrentSceneName(), "funnel 0 not found");
}

TEST_F(Sequencer, TheRemoteValueChoosesTheFirstMatchingFunnelAndTheIndicatorSaysHow) {
    struct Case {
        std::string remote;  // empty: no remote configuration
        std::vector<LevelFunnel> funnels;
        int saved;  // -1: no save
        int chosen;
        std::string indicator;
    };
    // A value that matches no funnel reads the same as no configuration, and so does a match when
    // there is only one funnel to choose from.
    const Case cases[] = {
        {"", {funnel("A", {1}), funnel("B", {2})}, -1, 0, "no config received using Funnel 0"},
        {"B", {funnel("A", {1}), funnel("B", {2}), funnel("B", {3})}, -1, 1, "config received from GA, using Funnel 1"},
        {"C", {funnel("A", {1}), funnel("B", {2})}, -1, 0, "no config received using Funnel 0"},
        {"B", {funnel("B", {1})}, -1, 0, "no config received using Funnel 0"},
        {"", {funnel("A", {1}), funnel("B", {2})}, 1, 1, "config loaded from Save, using Funnel 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote + " saved " + std::to_string(c.saved));
        if (!c.remote.empty()) remote_funnel(c.remote);
        if (c.saved >= 0) {
            SaveFile save;
            save.lastFunnelNo = c.saved;
            // Written before the sequencer exists, since its start is what reads the save.
            ASSERT_TRUE(write_file_atomically(SaveManager::SavePath(), encode_save(save)));
        }
        LevelManager& m = make_sequencer(c.funnels);
        frames(2);  // the sequencer's start reads the save
        m.GetGAConfigs();
        EXPECT_EQ(m.chosenFunnel, c.chosen);
        EXPECT_EQ(m.abIndicatorString, c.indicator);
        // Each case needs a clean start: the old controllers, the save and the installed analytics
        // would otherwise carry over into the next choice.
        world().destroy(m.object());
        frames(1);
        std::filesystem::remove(SaveManager::SavePath());
        Services::reset();
        Services::attach(world());
    }
}

TEST_F(Sequencer, EachAdvanceIsSavedAndALaterLaunchGoesOnFromIt) {
    LevelManager& m = make_sequencer({funnel("A", {1, 2, 3}), funnel("B", {3, 2, 1})});
    m.ChosenFunnel(1);
    frames(4);
    m.LoadNextScene(1);
    frames(4);
    m.LoadNextScene(1);
    frames(4);
    const std::optional<SaveFile> saved = decode_save(read_file(SaveManager::SavePath()).value_or(""));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->totalLevelsLoaded, 2);
    EXPECT_EQ(saved->highestLevel, 2);
    EXPECT_EQ(saved->lastFunnelNo, 1);

    // Dropping the controllers and building new ones in the same world stands in for a relaunch;
    // only the save file carries the progress across.
    world().destroy(m.object());
    frames(2);
    EXPECT_TRUE(levels().empty() || levels() == std::vector<std::string>{"Level 1"});
    // The old level object lives in its own scene and can outlast the controllers. The new
    // sequencer is expected to load "Level 1" as well, so a leftover would spoil that check.
    for (const std::string& name : levels())
        if (SceneObject* o = world().find(name)) world().destroy(*o);
    LevelManager& again = make_sequencer({funnel("A", {1, 2, 3}), funnel("B", {3, 2, 1})});
    frames(4);
    EXPECT_EQ(again.totalLevelsCompleted, 2);
    EXPECT_EQ(again.chosenFunnel, 1);
    // Saved progress 2 is position 2 of {3, 2, 1}, which holds scene 1.
    EXPECT_EQ(levels(), std::vector<std::string>{"Level 1"}) << "the third level of funnel B";
}

TEST_F(Sequencer, APendingSpecialLevelPlaysInPlaceOfTheCurrentOneAndARestartReturnsToIt) {
    // The queue is a string with a semicolon before each funnel position. Position 2 of {1, 2, 3}
    // is scene 3, so "Level 3" is the special level.
    prefs().set_string("SpecailLevel", ";2;4");
    LevelManager& m = make_sequencer({funnel("A", {1, 2, 3})});
    UIControl& ui = make_ui();
    GameControl& game = *GameControl::inst;
    frames(4);
    ASSERT_EQ(levels(), std::vector<std::string>{"Level 1"});

    game.GoToSpecailLevelMain();  // no publisher here: the video counts as watched
    frames(4);
    EXPECT_EQ(levels(), std::vector<std::string>{"Level 3"}) << "the special level, position 2";
    EXPECT_TRUE(game.mainToSpecial);
    EXPECT_EQ(LevelManager::CurrentLevelNo(), 0);
    game.GoToSpecailLevelMain();  // asked for again while it plays
    frames(4);
    EXPECT_EQ(levels(), std::vector<std::string>{"Level 3"}) << "one level scene at a time";

    ui.ReStart();
    frames(4);
    EXPECT_EQ(levels(), std::vector<std::string>{"Level 1"}) << "back to the main level";
    EXPECT_FALSE(game.mainToSpecial);
    EXPECT_EQ(prefs().get_string("SpecailLevel", ""), ";2;4") << "still pending";

    game.GoToSpecailLevelMain();
    frames(4);
    // Winning takes the played entry 2 off the front of the queue and moves the main progress from
    // 0 to 1, which is "Level 2".
    game.LevelFinishSetUI(1);  // the special level won
    frames(4);
    EXPECT_EQ(levels(), std::vector<std::string>{"Level 2"}) << "progress goes on from the main level";
    EXPECT_EQ(m.totalLevelsCompleted, 1);
    EXPECT_EQ(prefs().get_string("SpecailLevel", ""), ";4");
    EXPECT_FALSE(game.mainToSpecial);

    // The skipped position 2 joins the end of the queue. Progress goes from 1 to 3, and 3 % 3 = 0
    // loads "Level 1".
    game.NoGoToSpecailLevel();  // skipping the next level: it waits in the queue, two levels ahead
    frames(4);
    EXPECT_EQ(prefs().get_string("SpecailLevel", ""), ";4;2");
    EXPECT_EQ(m.totalLevelsCompleted, 3);
    EXPECT_EQ(levels(), std::vector<std::string>{"Level 1"});
}

TEST_F(Sequencer, TheLoadingMessageShowsOnlyWhenAChangeOfLevelTakesOverHalfASecond) {
    // A change of level waits three frames; the game clock caps a frame at 0.1 s, so only a sped-up
    // clock makes one last longer than half a second.
    struct Case {
        double frame;
        float timeScale;
        bool shown;
    };
    // Three frames last 0.05 s, 0.3 s and 1.2 s of game time in these cases, so only the last one
    // passes the half second.
    for (const Case& c : {Case{1.0 / 60, 1, false}, Case{0.1, 1, false}, Case{0.1, 4, true}}) {
        SCOPED_TRACE(c.frame * c.timeScale);
        world().set_fixed_frame_time(c.frame);
        world().set_time_scale(c.timeScale);
        UIControl& ui = make_ui();
        // Created after the interface so that it can become its child. It starts inactive, so
        // being active later means that the level change showed it.
        UITransition& message = panel("Loading");
        ui.loadingMessage = &message;
        LevelManager& m = make_sequencer({funnel("A", {1, 2})});
        frames(4);
        m.LoadNextScene(1);
        frames(6);
        EXPECT_TRUE(LevelManager::SceneLoaded());
        EXPECT_EQ(message.object().active_self(), c.shown);
        EXPECT_EQ(log.contains(LogLevel::Info, "Show loading message"), c.shown);
        for (const char* name : {"Main", "UI"})
            if (SceneObject* o = world().find(name)) world().destroy(*o);
        for (const std::string& name : levels())
            if (SceneObject* o = world().find(name)) world().destroy(*o);
        frames(1);
        // The captured log spans all cases, and an old "Show loading message" line would falsify
        // the next one.
        log.clear();
    }
}

}  // namespace
}  // namespace zelk::test
