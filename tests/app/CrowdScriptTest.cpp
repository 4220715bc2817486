// The shipped crowds' scripts, played headless: the street's alien strolls, waits and, left alone,
// shoots the player, which loses the level; every level's shooter does so only once its patience
// runs out, and the plaza's passers-by beam in.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <string>

#include "tests/app/ScriptRun.h"
#include "characters/Character.h"
#include "engine/assets/Assets.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/services/App.h"
#include "engine/services/SafeFile.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "tests/app/ShippedLevel.h"
#include "tests/support/DumpRead.h"
#include "tests/support/TempDir.h"

namespace zelk {
namespace {

using json = nlohmann::json;
using engine::test::TempDir;

// Checks the crowds' timing in two ways. The street test plays a whole tap script to its end and
// then reads the JSON dumps written along the way, while the other tests step a ShippedLevel frame
// by frame and look at the live objects. In both, a touch at 540, 1400 is the moment from which
// the expected times are counted. Frames are reckoned at 60 to the second.
float distance(const json& position, float x, float z) {
    // Anything but a three-number array counts as a billion units away, so a "has arrived" check
    // fails with a readable number instead of throwing. Only an upper bound rejects such a
    // position; a "has moved" check would accept it.
    if (!position.is_array() || position.size() != 3) return 1e9f;
    // Height is left out: index 1 is skipped, so this is the distance along the ground.
    const float dx = position[0].get<float>() - x, dz = position[2].get<float>() - z;
    return std::sqrt(dx * dx + dz * dz);
}

TEST(StreetScript, TheAlienStrollsWaitsAndLeftAloneShootsThePlayerSoTheLevelIsLost) {
    TempDir dir;
    const std::string d = dir.path().string();
    // Start, walk in, the first touch, then nothing: dumps 3.5 s, 20 s, 35.6 s and 38.1 s after it.
    std::ofstream(dir / "script.txt") << "wait 1.5\n"
                                         "tap-widget Main/UI/Level Start/Start\n"
                                         "wait 4.5\n"
                                         "tap 540 1400\n"
                                         "wait 3.5\n"
                                         "dump " + d + "/strolling.json\n"
                                         "wait 16.5\n"
                                         "dump " + d + "/waiting.json\n"
                                         "wait 15.6\n"
                                         "dump " + d + "/shot.json\n"
                                         "wait 2.5\n"
                                         "tap-widget Main/UI/Failure/Retry\n"
                                         "wait 2.5\n"
                                         "dump " + d + "/after.json\n";
    // The script has run to its end before anything is read, so the four dumps can be compared at
    // leisure. A result other than 0 stops the test here, before missing dumps cause confusing
    // failures.
    ASSERT_EQ(test::play_script_file(dir, "scenes/level-01.json"), 0);
    // A dump that can't be read becomes an empty object, so the parser still gets valid JSON and
    // the checks below report what is missing.
    auto read = [&](const char* name) { return json::parse(engine::read_file(dir / name).value_or("{}")); };
    const std::string alien = "Crowd/Alien 1";

    const json strolling = read("strolling.json");
    // The pointer is dereferenced on the next line, so a missing alien has to stop the test here.
    ASSERT_NE(engine::test::dump_object(strolling, alien), nullptr);
    const json& between = (*engine::test::dump_object(strolling, alien))["position"];
    // Two lower bounds place the alien on its way: over 0.05 from its starting point and over 0.05
    // from its goal at (0.75, 3.8).
    EXPECT_GT(distance(between, 0.4f, 2.75f), 0.05f) << "set off from where it stood";
    EXPECT_GT(distance(between, 0.75f, 3.8f), 0.05f) << "not there yet";
    EXPECT_EQ(engine::test::dump_fields(strolling, alien, "Character")["nextScriptedAction"], 2);

    // At 20 s the walk is over, hence the tight 1e-3 bound on the goal, and the action counter has
    // moved from 2 to 3. The shot has not come yet, so the game must still be in Scanning.
    const json waiting = read("waiting.json");
    EXPECT_LT(distance((*engine::test::dump_object(waiting, alien))["position"], 0.75f, 3.8f), 1e-3f);
    EXPECT_EQ(engine::test::dump_fields(waiting, alien, "Character")["nextScriptedAction"], 3) << "in its patience";
    EXPECT_EQ(engine::test::dump_fields(waiting, alien, "Character")["isAttacking"], false);
    EXPECT_EQ(engine::test::dump_fields(waiting, "Main", "GameControl")["gameMode"], "Scanning");

    // Taken at 3.5 + 16.5 + 15.6 = 35.6 s, just past the 35.5 s by which the frame-stepped test
    // below expects the same alien to have shot.
    const json shot = read("shot.json");
    EXPECT_EQ(engine::test::dump_fields(shot, alien, "Character")["isAttacking"], true);
    EXPECT_EQ(engine::test::dump_fields(shot, "Main", "GameControl")["gameMode"], "Waiting");
    EXPECT_EQ(engine::test::dump_fields(shot, "Main", "GameControl")["LevelMoney"], 0);
    // The alien is still counted, so the level ended by its shot and not by being cleared.
    EXPECT_EQ(engine::test::dump_fields(shot, "Level", "LevelControl")["aliensLeft"], 1);

    const json after = read("after.json");
    // Indexing a const json array out of range is undefined, so the size is asserted before
    // element 1 is used.
    ASSERT_EQ(after["scenes"].size(), 2u);  // the main scene and the level
    EXPECT_EQ(after["scenes"][1]["name"], "level-01") << "a lost level plays again";
    EXPECT_EQ(engine::test::dump_fields(after, alien, "Character")["isAttacking"], false);
    // Losing and retrying must leave no Money entry in the stored preferences.
    EXPECT_FALSE(after["prefs"].contains("Money"));
}

// Each level's shooter, left alone, ends the level by its shot once its patience has run out.
struct Shooter {
    const char* scene;
    const char* alien;
    // The shot must fall between these two: not yet attacking at notBefore, attacking at by. A
    // change to a level's patience needs both moved together.
    float notBefore, by;  // seconds after the first touch
};
// GoogleTest finds this by argument lookup and prints the scene path for a failed case; without it
// the struct would be shown as raw bytes.
void PrintTo(const Shooter& s, std::ostream* os) { *os << s.scene; }

class LeftAlone : public ::testing::TestWithParam<Shooter> {};

TEST_P(LeftAlone, TheShooterLosesTheLevelOnlyOnceItsPatienceRunsOut) {
    const Shooter& k = GetParam();
    test::ShippedLevel level(k.scene);
    ASSERT_TRUE(level.play());
    // The touch is held for one whole frame before it is released, so that the game gets to see
    // it. The assertion below confirms that it registered, since the waiting time means nothing
    // otherwise.
    level.input->press(540, 1400);
    level.frames(1);
    level.input->release();
    ASSERT_TRUE(GameControl::InitialTouch());
    engine::SceneObject* o = level.world().find(std::string("Crowd/") + k.alien);
    ASSERT_NE(o, nullptr);
    Character* shooter = o->get_component<Character>();
    ASSERT_NE(shooter, nullptr);
    // For level-01 this is 34.5 * 60 = 2070 frames, and the second run adds (35.5 - 34.5) * 60 =
    // 60 more. The state is checked at both ends of that one-second window.
    level.frames(static_cast<int>(k.notBefore * 60));
    EXPECT_FALSE(shooter->IsAttacking());
    EXPECT_NE(GameControl::currentMode(), GameMode::Waiting);
    level.frames(static_cast<int>((k.by - k.notBefore) * 60));
    EXPECT_TRUE(shooter->IsAttacking());
    EXPECT_EQ(GameControl::currentMode(), GameMode::Waiting);
    ASSERT_NE(GameControl::CurrentLevel(), nullptr);
    // Aliens remain, which tells a lost level from a finished one, as Waiting alone would not.
    EXPECT_GT(GameControl::CurrentLevel()->aliensLeft, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, LeftAlone,
                         ::testing::Values(Shooter{"scenes/level-01.json", "Alien 1", 34.5f, 35.5f},
                                           Shooter{"scenes/level-02.json", "Dancer 4", 34.5f, 35.5f},
                                           Shooter{"scenes/level-03.json", "Bold Alien", 24.5f, 25.5f}));

TEST(PlazaScript, ThePassersByBeamInAfterTheFirstTouch) {
    test::ShippedLevel level("scenes/level-02.json");
    ASSERT_TRUE(level.play());
    engine::SceneObject* p2 = level.world().find("Crowd/Passer-by 2");
    engine::SceneObject* beam = level.world().find("Crowd/Scripts/Beam In 1/Teleport Beam");
    ASSERT_TRUE(p2 && beam);
    // Two seconds pass untouched, to show that the passer-by stays far below the ground for as
    // long as nobody touches the screen.
    level.frames(120);
    EXPECT_LT(p2->transform().position().y, -10) << "waits for the first touch";
    level.input->press(540, 1400);
    level.frames(1);
    level.input->release();
    // With the frame of the touch this makes 62 frames, a little over a second: the beam is
    // already showing while the passer-by is still below.
    level.frames(61);
    EXPECT_TRUE(beam->active_self());
    EXPECT_LT(p2->transform().position().y, -10);
    // Another 1.2 s later the passer-by must stand on its spot, height included, to within 1e-3.
    level.frames(72);
    EXPECT_LT(length(p2->transform().position() - engine::Vec3{5.69f, 0, 6.79f}), 1e-3f);
}

}  // namespace
}  // namespace zelk
