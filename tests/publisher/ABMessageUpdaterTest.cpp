/*
 * Checks that ABMessageUpdater writes the level manager's abIndicatorString into the Text on its
 * own object, leaves that text alone while there is no game controller, and removes an object that
 * has no Text.
 */
#include "publisher/ABMessageUpdater.h"

#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/LevelManager.h"
#include "tests/game/GameFixture.h"

namespace zelk::test {
namespace {

class ABMessage : public GameFixture {};

TEST_F(ABMessage, ShowsTheLevelManagersIndicatorAndLeavesWithoutAText) {
    engine::SceneObject& bare = world().create("Bare");
    bare.add_component<ABMessageUpdater>();
    engine::SceneObject& label = world().create("Label");
    engine::Text& text = label.add_component<engine::Text>();
    text.text = "before";
    label.add_component<ABMessageUpdater>();
    frames();
    EXPECT_EQ(world().find("Bare"), nullptr);
    EXPECT_EQ(text.text, "before") << "no game controller yet";

    // The updater has already run without a controller, so it must pick up one that appears later.
    GameControl& game = make_game();
    LevelManager& manager = game.object().add_component<LevelManager>();
    game.levelManager = &manager;
    manager.abIndicatorString = "B";
    frames();
    EXPECT_EQ(text.text, "B");
}

}  // namespace
}  // namespace zelk::test
