// The level-event watchers: a prop fired once when the level is won or a watched character is lost,
// never before the first touch, and watchers that remove themselves when misconfigured.
#include <gtest/gtest.h>

#include "game/InteractOnFailure.h"
#include "game/InteractOnVictory.h"
#include "tests/characters/CrowdFixture.h"

namespace zelk::test {
namespace {

using namespace engine;

// Attaches the watcher components to probes, which record each shot with its reset flag, and then
// drives the level by hand. A test adds and configures its watchers, lets them settle, and calls
// touch() to start the level and deliver the first tap. It then changes the alien count or kills a
// character, runs a few frames, and checks both the number of shots and whether the watcher is
// still on its object.
class LevelEventWatchers : public Crowd {
protected:
    // A failed ASSERT in here leaves only this helper, so the calling test still runs on to its
    // own checks.
    void touch() {
        make_ui();
        game->RunLevel();
        frames(2);
        tap();
        ASSERT_TRUE(GameControl::InitialTouch());
    }
    // The returned reference is for setting fields before settle(). It must not be used once the
    // watcher may have fired or been rejected, because the component then removes itself.
    template <class Watcher>
    Watcher& watcher(Probe& prop) {
        return prop.object().add_component<Watcher>();
    }
    template <class Watcher>
    static bool present(const Probe& prop) {
        return prop.object().get_component<Watcher>() != nullptr;
    }
};

TEST_F(LevelEventWatchers, VictoryWatcherWaitsForTheFirstTouchThenFiresOnce) {
    Probe& door = probe("Door");
    Probe& gate = probe("Gate");
    watcher<InteractOnVictory>(door);
    watcher<InteractOnVictory>(gate).resetTrigger = true;
    // One registered alien keeps the level from being won, so the frames after the touch must
    // bring no shot.
    level->RegisterEnemy();
    settle();
    touch();
    frames(5);
    EXPECT_TRUE(door.shots.empty()) << "an alien is left";
    level->aliensLeft = 0;
    frames(1);
    ASSERT_EQ(door.shots.size(), 1u);
    EXPECT_FALSE(door.shots[0].reset);
    ASSERT_EQ(gate.shots.size(), 1u);
    EXPECT_TRUE(gate.shots[0].reset);
    EXPECT_FALSE(present<InteractOnVictory>(door));
    // Changes the count once more after the win, which would expose a watcher that had stayed on
    // and fired again.
    level->aliensLeft = -1;
    frames(3);
    EXPECT_EQ(door.shots.size(), 1u);
}

TEST_F(LevelEventWatchers, VictoryWatcherInALevelWithoutAliensFiresAtTheFirstTouch) {
    Probe& door = probe("Door");
    watcher<InteractOnVictory>(door);
    settle();
    frames(30);
    EXPECT_TRUE(door.shots.empty());
    touch();
    frames(1);
    EXPECT_EQ(door.shots.size(), 1u);
}

TEST_F(LevelEventWatchers, FailureWatcherFiresWhenAWatchedCharacterDiesOrIsDestroyed) {
    Character& first = make_character("First", {0, 0, 5});
    Character& second = make_character("Second", {2, 0, 5});
    Character& third = make_character("Third", {4, 0, 5});
    Probe& onDeath = probe("On death");
    Probe& onGone = probe("On gone");
    watcher<InteractOnFailure>(onDeath).charactersToCheck = {&first, &second};
    InteractOnFailure& gone = watcher<InteractOnFailure>(onGone);
    gone.charactersToCheck = {&third};
    gone.resetTrigger = true;
    settle();
    // The loss comes before the first touch, so it must stay silent now and still be noticed
    // afterwards.
    world().destroy(third.object());
    frames(3);
    EXPECT_TRUE(onGone.shots.empty()) << "no touch yet";
    touch();
    frames(2);
    ASSERT_EQ(onGone.shots.size(), 1u) << "destroyed without ever dying in play";
    EXPECT_TRUE(onGone.shots[0].reset);
    EXPECT_TRUE(onDeath.shots.empty());

    second.ZapAnimation();
    ASSERT_TRUE(second.IsDead());
    frames(2);
    ASSERT_EQ(onDeath.shots.size(), 1u) << "any one of the list";
    EXPECT_FALSE(onDeath.shots[0].reset);
    EXPECT_FALSE(present<InteractOnFailure>(onDeath));
    first.ZapAnimation();
    frames(2);
    EXPECT_EQ(onDeath.shots.size(), 1u);
}

TEST_F(LevelEventWatchers, MisconfiguredWatchersWarnAndRemoveThemselves) {
    Character& watched = make_character("Watched");
    SceneObject& bare = world().create("Bare");
    bare.add_component<InteractOnVictory>();
    // A valid character is listed, which leaves the missing Triggerable as the only reason for
    // rejection.
    bare.add_component<InteractOnFailure>().charactersToCheck = {&watched};
    Probe& nobody = probe("Nobody");
    watcher<InteractOnFailure>(nobody);
    Probe& unset = probe("Unset");
    watcher<InteractOnFailure>(unset).charactersToCheck = {Ref<Character>(), Ref<Character>()};
    Probe& partly = probe("Partly");
    watcher<InteractOnFailure>(partly).charactersToCheck = {Ref<Character>(), &watched};
    settle();

    EXPECT_TRUE(log.contains(LogLevel::Warning, "No Triggerable Found Bare (InteractOnVictory)"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "No Triggerable Found Bare (InteractOnFailure)"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "No Characters To Check Nobody (InteractOnFailure)"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "No Characters To Check Unset (InteractOnFailure)"));
    EXPECT_EQ(bare.get_component<InteractOnVictory>(), nullptr);
    EXPECT_EQ(bare.get_component<InteractOnFailure>(), nullptr);
    EXPECT_FALSE(present<InteractOnFailure>(nobody));
    EXPECT_FALSE(present<InteractOnFailure>(unset));
    // Two from Bare, one from Nobody and one from Unset. Partly logs a warning too, but it keeps
    // running and sends no error event.
    EXPECT_EQ(error_events().size(), 4u);

    // An unset entry is skipped, not taken for a character that is gone.
    EXPECT_TRUE(log.contains(LogLevel::Warning, "charactersToCheck has 1 unset entries on Partly (InteractOnFailure)"));
    touch();
    frames(3);
    EXPECT_TRUE(partly.shots.empty());
    EXPECT_TRUE(present<InteractOnFailure>(partly));
    watched.ZapAnimation();
    frames(2);
    EXPECT_EQ(partly.shots.size(), 1u);
}

}  // namespace
}  // namespace zelk::test
