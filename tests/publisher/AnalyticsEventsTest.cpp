// The level start's events as the game sends them: the publisher's statistics with the zero-based
// level number and the analytics progression id one higher, written with three digits at least.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/LevelManager.h"
#include "tests/publisher/PublisherFixture.h"
#include "tools/ChangeTool.h"

namespace zelk::test {
namespace {

using ::testing::ElementsAre;

class LevelEvents : public PublisherFixture {};

TEST_F(LevelEvents, ProgressionIdsCountFromOneAndStatisticsFromZero) {
    struct Case {
        int level;
        const char* self, *progression;
    };
    for (const Case& c : {Case{0, R"(TJCustomEvent["self_Start",{"level":"0"}])", "level001"},
                          Case{124, R"(TJCustomEvent["self_Start",{"level":"124"}])", "level125"},
                          Case{999, R"(TJCustomEvent["self_Start",{"level":"999"}])", "level1000"}}) {
        SCOPED_TRACE(c.level);
        GameControl& game = make_game();
        LevelManager& manager = game.object().add_component<LevelManager>();
        game.levelManager = &manager;
        manager.set_enabled(false);  // loads nothing: the level below is in place already
        manager.currentLevelNo = c.level;
        manager.sceneLoaded = true;
        make_facade();
        UIControl& ui = make_ui();
        LevelControl& level = make_level();
        level.changeTool = &world().create("Changer", &level.object()).add_component<ChangeTool>();
        frames(3);
        take();
        ui.StartLevel();
        frames(3);
        tap();
        EXPECT_THAT(take({"TJCustomEvent", "analytics:progression_event"}),
                    ElementsAre(c.self, R"(TJCustomEvent["self_Start",{"start":"1"}])",
                                std::string(R"(analytics:progression_event {"status":"Start","id1":")") + c.progression +
                                    "\"}"));
        for (const char* name : {"Main", "UI", "Level", "Facade"})
            if (engine::SceneObject* o = world().find(name)) world().destroy(*o);
        frames();
    }
}

}  // namespace
}  // namespace zelk::test
