// The boss level and the jammer level, played headless by a script through the whole executable
// and read from state dumps: the king's three hits, and two jammers blocking the scanner until both
// are zapped.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "tests/app/ScriptRun.h"
#include "engine/assets/Assets.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/SafeFile.h"
#include "tests/support/DumpRead.h"
#include "tests/support/TempDir.h"

namespace zelk {
namespace {

using json = nlohmann::json;
using engine::test::TempDir;

// Returns -1 when the animator has no AnimInt parameter, so a comparison with an expected state
// number fails instead of passing by accident.
int anim_int(const json& dump, const std::string& body) {
    const json animator = engine::test::dump_fields(dump, body, "Animator");
    for (const json& p : animator["parameters"])
        if (p["name"] == "AnimInt") return p["integer"];
    return -1;
}

// Each script step ends with a newline, so pieces can be joined by plain concatenation.
constexpr const char* kStartAndWalkIn = "wait 1.5\ntap-widget Main/UI/Level Start/Start\nwait 4.5\n";
constexpr const char* kChanger = "Player/Camera Rig/Main Camera/Tool Camera/Tool Changer/Button";
constexpr const char* kKing = "Crowd/Alien King";


// A dump that could not be read becomes an empty object, so the failure shows up in the checks on
// its contents. A file that exists but is malformed still throws from the parser.
json read(const TempDir& dir, const std::string& name) {
    return json::parse(engine::read_file(dir / name).value_or("{}"));
}

class BossLevel : public ::testing::TestWithParam<const char*> {};

TEST_P(BossLevel, TheKingTakesThreeHitsAndOnlyTheThirdWinsTheLevel) {
    TempDir dir;
    engine::LogCapture log;
    const std::string d = dir.path().string();
    // The tool is changed once, before the first hit, and stays changed for all three; the checks
    // below expect Shooting mode after the first two.
    std::string script = std::string(kStartAndWalkIn) + "tap-object " + kChanger + "\nwait 0.8\n";
    // Each hit leaves three dumps: just before the tap, 10 frames after it, and another 1.2
    // seconds later. The closing 4 seconds let the king get up again, which the next round's
    // "before" dump confirms.
    for (int hit = 1; hit <= 3; ++hit) {
        const std::string n = std::to_string(hit);
        script += "dump " + d + "/before" + n + ".json\n"
                  "tap-object " + std::string(kKing) + "/Outside/Hit Volume\n"
                  "frames 10\n"
                  "dump " + d + "/zapped" + n + ".json\n"
                  "wait 1.2\n"
                  "dump " + d + "/decided" + n + ".json\n"
                  "wait 4\n";
    }
    // The whole fight is one run. Everything below only reads the files it left, so a failed run
    // stops the test here.
    ASSERT_EQ(test::play_script(dir, GetParam(), script), 0);

    const std::string inside = std::string(kKing) + "/King Inside";
    // Indexed by hit number, 1 to 3; slot 0 is unused.
    float zBefore[4] = {};
    for (int hit = 1; hit <= 3; ++hit) {
        const std::string n = std::to_string(hit);
        const json before = read(dir, "before" + n + ".json");
        const json zapped = read(dir, "zapped" + n + ".json");
        const json decided = read(dir, "decided" + n + ".json");
        ASSERT_NE(engine::test::dump_object(before, kKing), nullptr) << hit;
        zBefore[hit] = (*engine::test::dump_object(before, kKing))["position"][2];
        EXPECT_EQ(engine::test::dump_fields(before, inside, "AlienKing")["beingZapped"], false) << "up again before hit " << hit;
        // Money and death are read from the early dump, so they must be settled within 10 frames
        // of the tap. Money grows by 20 a hit: 20, 40, 60.
        EXPECT_EQ(engine::test::dump_fields(zapped, "Main", "GameControl")["LevelMoney"], 20 * hit) << hit;
        EXPECT_EQ(engine::test::dump_fields(zapped, kKing, "Character")["isDead"], hit == 3) << hit;
        // Hit points are read from the later dump and count down 2, 1, 0.
        EXPECT_EQ(engine::test::dump_fields(decided, inside, "AlienKing")["hitPoints"], 3 - hit) << hit;
        EXPECT_EQ(anim_int(decided, std::string(kKing) + "/Outside"), 29) << "knocked back by hit " << hit;
        // After hits one and two the king still counts as the one alien left and play stays in
        // Shooting. The third hit brings the count to 0 and the mode to Waiting.
        EXPECT_EQ(engine::test::dump_fields(decided, "Level", "LevelControl")["aliensLeft"], hit < 3 ? 1 : 0) << hit;
        EXPECT_EQ(engine::test::dump_fields(decided, "Main", "GameControl")["gameMode"], hit < 3 ? "Shooting" : "Waiting") << hit;
    }
    // The first hit slides him back onto the dais, where the no-move zone holds him for the rest.
    EXPECT_NEAR(zBefore[2] - zBefore[1], 1.3f, 0.05f);
    // Positions are taken before each hit, so this difference is the movement caused by the second
    // hit. Any slide after the third is not measured.
    EXPECT_NEAR(zBefore[3], zBefore[2], 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Shipped, BossLevel,
                         ::testing::Values("scenes/level-boss-01.json", "scenes/level-boss-02.json",
                                           "scenes/level-boss-03.json"));

TEST(JammerLevel, TheScannerStaysJammedUntilBothJammersAreZapped) {
    TempDir dir;
    engine::LogCapture log;
    const std::string d = dir.path().string();
    // The first dump is taken while the press is still held, since the display is checked during
    // scanning. The press is released before the tool is changed. After both jammers are hit, the
    // tool is changed back and the same point is held again, so the first and last dumps compare
    // like with like.
    const std::string script = std::string(kStartAndWalkIn) +
                               "press 360 600\nwait 0.5\ndump " + d + "/jammed.json\nrelease\nwait 0.3\n"
                               "tap-object " + kChanger + "\nwait 0.8\n"
                               "tap-object Street/Van/Roof Jammer/Hit Volume\nframes 5\n"
                               "dump " + d + "/one.json\nwait 1.2\n"
                               "dump " + d + "/oneGone.json\n"
                               "tap-object Street/Crate Jammer/Hit Volume\nwait 1.2\n"
                               "tap-object " + kChanger + "\nwait 0.8\n"
                               "press 360 600\nwait 0.5\ndump " + d + "/clear.json\nrelease\n";
    ASSERT_EQ(test::play_script(dir, "scenes/level-jammers-01.json", script), 0);

    // True only if the display is in the dump and active together with its parents; an absent
    // object counts as not shown.
    auto jammed_shown = [](const json& dump) {
        const json* shown = engine::test::dump_object(dump, "Player/Camera Rig/Main Camera/Tool Camera/Scanner/Jammed Display");
        return shown && (*shown)["activeInHierarchy"] == true;
    };
    // Counts the jammers still at work, 0 to 2. One that has been removed from the level adds
    // nothing, which is why the last dump can be checked with the same function.
    auto jamming = [](const json& dump) {
        int n = 0;
        for (const char* path : {"Street/Van/Roof Jammer", "Street/Crate Jammer"}) n += engine::test::dump_fields(dump, path, "Jammer")["isJamming"] == true;
        return n;
    };
    const json jammed = read(dir, "jammed.json");
    EXPECT_TRUE(jammed_shown(jammed)) << "the held scanner shows the jammed display";
    EXPECT_EQ(jamming(jammed), 2);
    const json one = read(dir, "one.json");
    // Taken 5 frames after the tap: the hit jammer must already have stopped, well before its
    // object is removed, while the other keeps jamming.
    EXPECT_EQ(engine::test::dump_fields(one, "Street/Van/Roof Jammer", "Jammer")["isJamming"], false);
    EXPECT_EQ(engine::test::dump_fields(one, "Street/Crate Jammer", "Jammer")["isJamming"], true);
    const json oneGone = read(dir, "oneGone.json");
    EXPECT_EQ(engine::test::dump_object(oneGone, "Street/Van/Roof Jammer"), nullptr) << "removed a second after the hit";
    // The blast is looked up under the van, not under the jammer, so it can outlive the jammer's
    // removal.
    const json* blast = engine::test::dump_object(oneGone, "Street/Van/Blast");
    ASSERT_NE(blast, nullptr) << "its explosions stay with the van";
    EXPECT_EQ((*blast)["active"], true);
    EXPECT_EQ(engine::test::dump_fields(oneGone, "Main", "GameControl")["gameMode"], "Shooting") << "a jammer hit decides nothing";
    const json clear = read(dir, "clear.json");
    EXPECT_EQ(jamming(clear), 0);
    EXPECT_EQ(engine::test::dump_fields(clear, "Main", "GameControl")["gameMode"], "Scanning");
    EXPECT_FALSE(jammed_shown(clear)) << "scanning works again";
}

}  // namespace
}  // namespace zelk
