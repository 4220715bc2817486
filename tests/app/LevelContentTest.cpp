// The shipped first level, played headless by a script through the whole executable: the start
// screen after the level registers, one run for two presses of start, the entry walk, the play
// mode and the first touch, all read from state dumps.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "app/Runner.h"
#include "tests/app/ScriptRun.h"
#include "engine/assets/Assets.h"
#include "engine/render/ScannerMaterial.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/SafeFile.h"
#include "tests/support/JsonRead.h"
#include "game/SaveFile.h"
#include "tests/support/TempDir.h"

namespace zelk {
namespace {

using json = nlohmann::json;
using engine::test::member;
using engine::test::TempDir;

// The first object of a dump, depth first, for which `match` holds.
template <class F>
const json* first_object(const json& dump, F&& match) {
    // Scenes are searched in the order of the dump, and a later scene is reached only when the
    // earlier ones hold no match.
    for (const json& scene : member(dump, "scenes")) {
        std::vector<const json*> stack;
        // The stack gives back what was pushed last, so of two roots A and B the whole of B is
        // searched before A, and children likewise from last to first. When several objects match,
        // this decides which one is returned.
        for (const json& o : member(scene, "objects")) stack.push_back(&o);
        while (!stack.empty()) {
            const json* o = stack.back();
            stack.pop_back();
            // The pointer leads into the dump itself, so the dump must stay alive and unchanged
            // for as long as the result is used.
            if (match(*o)) return o;
            for (const json& c : member(*o, "children")) stack.push_back(&c);
        }
    }
    return nullptr;
}

// Finds an object by path in a dump.
const json* find(const json& dump, const std::string& path) {
    // Paths are compared whole, from the root object's name down, so a partial path or a bare
    // object name finds nothing.
    return first_object(dump, [&](const json& o) { return member(o, "path") == path; });
}
// A component's fields, by value: indexing a missing field reads null.
json fields(const json& dump, const std::string& path, const std::string& type) {
    // A missing object or component gives an empty object instead of a failure here. The caller's
    // index then yields null, which differs from the expected value, so the check fails with a
    // readable message. Indexing a const json by a key it lacks would be undefined, which is why a
    // copy is returned.
    const json* o = find(dump, path);
    if (!o) return json::object();
    for (const json& c : member(*o, "components"))
        if (member(c, "type") == type) return member(c, "fields");
    return json::object();
}
// True needs both the object and its flag: a path that is not in the dump gives false, just like
// an object that is switched off.
bool active(const json& dump, const std::string& path) {
    const json* o = find(dump, path);
    return o && member(*o, "activeInHierarchy") == true;
}

// The start screen comes up, start is pressed and the entry walk ends: the level is in play.
constexpr const char* kStartAndWalkIn = "wait 1.5\ntap-widget Main/UI/Level Start/Start\nwait 4.5\n";
// The changer is an object in the world under the camera, so scripts reach it with tap-object and
// not with tap-widget as they do the start button.
constexpr const char* kChanger = "Player/Camera Rig/Main Camera/Tool Camera/Tool Changer/Button";


// Three dumps are taken in one run: before start is pressed, 4 seconds after it, and two frames
// after a tap on the open screen. The start button is tapped twice in a row to show that the
// second tap starts nothing.
TEST(FirstLevel, AScriptStartsTheRunOnceWalksInAndWaitsForTheFirstTouch) {
    TempDir dir;
    engine::LogCapture log;
    const std::string d = dir.path().string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the run below opens it.
    std::ofstream(dir / "script.txt") << "wait 1.5\n"
                                         "dump " + d + "/start-screen.json\n"
                                         "tap-widget Main/UI/Level Start/Start\n"
                                         "tap-widget Main/UI/Level Start/Start\n"
                                         "wait 4\n"
                                         "dump " + d + "/after-walk.json\n"
                                         "tap 540 1400\n"
                                         "frames 2\n"
                                         "dump " + d + "/touched.json\n";
    // Asserted, since after a failed run the dumps read below may not exist.
    ASSERT_EQ(test::play_script_file(dir, "scenes/level-01.json"), 0);

    // A dump that was not written is read as an empty object, so the checks on it fail one by one
    // instead of the parser throwing.
    auto read = [&](const char* name) { return json::parse(engine::read_file(dir / name).value_or("{}")); };
    const json start = read("start-screen.json");
    // Before the press the start panel and the money are shown, while the display used in play is
    // still hidden.
    EXPECT_EQ(fields(start, "Main", "GameControl")["gameMode"], "Waiting");
    EXPECT_TRUE(active(start, "Main/UI/Level Start"));
    EXPECT_TRUE(active(start, "Main/UI/Level Start/Start"));
    EXPECT_TRUE(active(start, "Main/UI/Money"));
    EXPECT_FALSE(active(start, "Main/UI/Foreground"));
    EXPECT_FALSE(active(start, "Main/UI/In Game"));

    const json walked = read("after-walk.json");
    EXPECT_EQ(fields(walked, "Main", "GameControl")["gameMode"], "Scanning");
    // The two taps on the start button do not count as the first touch; the flag stays false until
    // the tap at 540 1400.
    EXPECT_EQ(fields(walked, "Main", "GameControl")["initialTouch"], false);
    EXPECT_FALSE(active(walked, "Main/UI/Level Start"));
    EXPECT_TRUE(active(walked, "Main/UI/In Game"));
    EXPECT_TRUE(active(walked, "Main/UI/Find Hint"));
    // The counter has to agree with the level: with one alien left, the first icon is shown and
    // the second is not.
    EXPECT_EQ(fields(walked, "Level", "LevelControl")["aliensLeft"], 1);
    EXPECT_TRUE(active(walked, "Main/UI/In Game/Alien Counter/Alien 1"));
    EXPECT_FALSE(active(walked, "Main/UI/In Game/Alien Counter/Alien 2"));
    EXPECT_FALSE(active(walked, "Main/UI/In Game/Timer")) << "the first level has no timer";

    const json touched = read("touched.json");
    EXPECT_EQ(fields(touched, "Main", "GameControl")["initialTouch"], true);
    // The first touch sets its flag and leaves the play mode as it was.
    EXPECT_EQ(fields(touched, "Main", "GameControl")["gameMode"], "Scanning");

    const std::string trace = engine::read_file(dir / "data/zelk.log").value_or("");
    size_t runs = 0;
    // Counts the log lines that end in exactly this message. The bracket before it and the line
    // break after it keep longer messages that contain the same word from being counted. A second
    // run caused by the second tap would make this 2.
    for (size_t at = trace.find("] Start1\n"); at != std::string::npos; at = trace.find("] Start1\n", at + 1)) ++runs;
    EXPECT_EQ(runs, 1u) << trace;
}

// The scanner in the first level: a held press moves it and every scanner-aware material instance
// gets its rectangle; a tap on the tool changer swaps to the gun.
TEST(FirstLevel, TheHeldScannerRevealsInsidesAndTheChangerSwapsToTheGun) {
    // One script goes through three modes: the first dump is taken with the finger still down, the
    // second right after the tap on the changer, the third 0.7 seconds later.
    TempDir dir;
    engine::LogCapture log;
    const std::string d = dir.path().string();
    // The release has to come after the first dump, because the rectangle is checked while the
    // scanner is held, and before the tap, which needs the finger free.
    std::ofstream(dir / "script.txt") << kStartAndWalkIn <<
                                         "press 540 1100\n"
                                         "frames 12\n"
                                         "dump " + d + "/scanning.json\n"
                                         "release\n"
                                         "frames 2\n"
                                         "tap-object " << kChanger << "\n"
                                         "dump " + d + "/swapping.json\n"
                                         "wait 0.7\n"
                                         "dump " + d + "/shooting.json\n";
    ASSERT_EQ(test::play_script_file(dir, "scenes/level-01.json"), 0);
    auto read = [&](const char* name) { return json::parse(engine::read_file(dir / name).value_or("{}")); };

    const json scanning = read("scanning.json");
    // Everything below depends on the scanner being in use, so another mode ends the test here.
    ASSERT_EQ(fields(scanning, "Main", "GameControl")["gameMode"], "Scanning");
    // An alien and a citizen are both looked at, since the rectangle has to reach the material of
    // either kind of person.
    for (const char* part : {"Crowd/Alien 1/Outside", "Crowd/Citizen 1/Outside"}) {
        const json* o = find(scanning, part);
        ASSERT_NE(o, nullptr) << part;
        const json* body = nullptr;
        // The loop runs to the end without a break, so with two renderers of this type on one
        // object the last would be taken.
        for (const json& c : member(*o, "components"))
            if (member(c, "type") == "BodyRenderer") body = &c;
        ASSERT_NE(body, nullptr) << part;
        const json& instances = member(*body, "materialInstances");
        // Taking the front of an empty array is undefined, so this check must come first.
        ASSERT_FALSE(instances.empty()) << part;
        const json& m = instances.front();
        EXPECT_EQ(member(m, engine::scanner_material::kScannerOn), 1) << part;
        const json& r = member(m, engine::scanner_material::kScannerRect);
        // The four numbers are used as left, bottom, right and top, in fractions of the screen.
        // The size is asserted before they are indexed.
        ASSERT_EQ(r.size(), 4u) << part;
        // The screen spans the finger across and sits just above it (the finger holds the handle).
        const float finger = 1100.0f / 2400;
        // The press at x 540 lies at 0.5 across, so the left edge must be below that and the right
        // edge above it.
        EXPECT_LT(r[0].get<float>(), 0.5f) << part;
        EXPECT_GT(r[2].get<float>(), 0.5f) << part;
        // The finger is at 1100 / 2400, about 0.458, so the bottom edge may lie between about
        // 0.408 and 0.608. The top edge must then be more than 0.05 above the bottom one, which
        // rules out a flat or inverted rectangle.
        EXPECT_GT(r[1].get<float>(), finger - 0.05f) << part;
        EXPECT_LT(r[1].get<float>(), finger + 0.15f) << part;
        EXPECT_GT(r[3].get<float>(), r[1].get<float>() + 0.05f) << part;
    }
    // The swap takes time: the mode seen straight after the tap is a state of its own, and the gun
    // is ready only in the later dump.
    EXPECT_EQ(fields(read("swapping.json"), "Main", "GameControl")["gameMode"], "Swapping");
    EXPECT_EQ(fields(read("shooting.json"), "Main", "GameControl")["gameMode"], "Shooting");
}

// Finds the first component of a type anywhere in a dump: its fields.
const json* component(const json& dump, const std::string& type) {
    const json* found = nullptr;
    // The search is run for its side effect: the lambda stores the address of the fields, and the
    // value true after the comma ends the search. The object that first_object returns is not
    // needed. The address leads into the dump, so the dump has to outlive it.
    first_object(dump, [&](const json& o) {
        for (const json& c : member(o, "components"))
            if (member(c, "type") == type) return found = &member(c, "fields"), true;
        return false;
    });
    return found;
}

// The whole loop with the mouse's moves: scan, swap, zap. Zapping the alien wins the first level
// and goes on to the second with its coins; zapping a citizen loses it and plays it again.
TEST(FirstLevel, ZappingTheAlienWinsAndZappingACitizenLoses) {
    // Both cases make the same moves up to the zap, so the difference in outcome comes from the
    // target alone.
    struct Case {
        const char* target;
        bool wins;
    } cases[] = {{"Crowd/Alien 1/Outside/Hit Volume", true}, {"Crowd/Citizen 3/Outside/Hit Volume", false}};
    for (const Case& c : cases) {
        // A directory for each case keeps the dumps and saved data of the winning run out of the
        // losing one.
        TempDir dir;
        engine::LogCapture log;
        const std::string d = dir.path().string();
        // The dumps follow the zap in time: ten frames after it, 1.2 seconds later, 2 seconds
        // after that, and 3 seconds after the button of the outcome's panel is tapped. The wait of
        // 0.8 seconds after the changer gives the swap time to finish, since a tap made while
        // swapping would not be a shot.
        std::ofstream(dir / "script.txt") << kStartAndWalkIn <<
                                             "drag 300 1000 600 1100 1.0\n"
                                             "tap-object " << kChanger << "\n"
                                             "wait 0.8\n"
                                             "tap-object " + std::string(c.target) + "\n"
                                             "frames 10\n"
                                             "dump " + d + "/zapped.json\n"
                                             "wait 1.2\n"
                                             "dump " + d + "/decided.json\n"
                                             "wait 2\n"
                                             "dump " + d + "/after.json\n"
                                             "tap-widget " + std::string(c.wins ? "Main/UI/Next Level/Claim" : "Main/UI/Failure/Retry") + "\n"
                                             "wait 3\n"
                                             "dump " + d + "/replayed.json\n";
        ASSERT_EQ(test::play_script_file(dir, "scenes/level-01.json"), 0) << c.target;
        auto read = [&](const char* name) { return json::parse(engine::read_file(dir / name).value_or("{}")); };

        const json zapped = read("zapped.json");
        // Ten frames on, the person is dead and the money counted, but the level is not yet
        // decided, so the mode is still that of shooting.
        EXPECT_EQ(fields(zapped, "Main", "GameControl")["gameMode"], "Shooting") << c.target;
        EXPECT_EQ(fields(zapped, "Main", "GameControl")["LevelMoney"], c.wins ? 20 : 0) << c.target;
        // Cuts the target back to the person who owns it: "Crowd/Alien 1/Outside/Hit Volume"
        // becomes "Crowd/Alien 1", the object with the Character component.
        const std::string hit = std::string(c.target).substr(0, std::string(c.target).find("/Outside"));
        EXPECT_EQ(fields(zapped, hit, "Character")["isDead"], true) << c.target;
        // The laser is looked up by type, so the test does not depend on where it hangs in the
        // scene. It is asserted before the pointer is followed.
        const json* laser = component(zapped, "LazerScript");
        ASSERT_NE(laser, nullptr) << c.target;
        EXPECT_EQ((*laser)["firing"], true) << c.target;

        const json decided = read("decided.json");
        // Once decided, the mode is back to waiting in both cases. The alien count falls to 0 on
        // the win and stays 1 on the loss, because a citizen is not counted in it.
        EXPECT_EQ(fields(decided, "Main", "GameControl")["gameMode"], "Waiting") << c.target;
        EXPECT_EQ(fields(decided, "Level", "LevelControl")["aliensLeft"], c.wins ? 0 : 1) << c.target;

        // The outcome's panel waits for its button; the coins wait for the coin panel's.
        const json after = read("after.json");
        // Exactly one of the two panels is up, chosen by the outcome.
        EXPECT_EQ(active(after, "Main/UI/More Coins"), c.wins) << c.target;
        EXPECT_EQ(active(after, "Main/UI/Failure"), !c.wins) << c.target;
        // The 20 coins exist as level money by now but are not stored: the saved money appears
        // only after the claim button is tapped.
        EXPECT_FALSE(after["prefs"].contains("Money")) << c.target;

        // A level played on its own is played again after either outcome.
        const json replayed = read("replayed.json");
        // The size is asserted because both entries are indexed next: the main scene stays first
        // and the level follows it.
        ASSERT_EQ(replayed["scenes"].size(), 2u) << c.target;
        EXPECT_EQ(replayed["scenes"][0]["name"], "main") << c.target;
        EXPECT_EQ(replayed["scenes"][1]["name"], "level-01") << c.target;
        EXPECT_TRUE(active(replayed, "Main/UI/Level Start")) << c.target;
        EXPECT_FALSE(active(replayed, "Main/UI/More Coins") || active(replayed, "Main/UI/Failure")) << c.target;
        const json& prefs = replayed["prefs"];
        // On the win the key must hold 20, the level money seen in the first dump. On the loss it
        // must be absent, which is turned into null here so that both cases fit one comparison.
        // The key is tested first because the reference is const.
        EXPECT_EQ(prefs.contains("Money") ? prefs["Money"] : json(), c.wins ? json(20) : json()) << c.target;
    }
}

// The in-game restart plays the level again from its start screen wherever it is pressed: during
// play, and in the second between a decisive zap and the outcome it leads to.
TEST(FirstLevel, TheRestartButtonPlaysTheLevelAgainFromAnyPointOfPlay) {
    // A null target means that nothing is zapped and the script goes straight from the entry walk
    // to the restart.
    struct Case {
        const char* target;  // zapped before the restart; none: pressed during play
    } cases[] = {{nullptr}, {"Crowd/Alien 1/Outside/Hit Volume"}, {"Crowd/Citizen 3/Outside/Hit Volume"}};
    for (const Case& c : cases) {
        // The label stands in for the null target, which must not be streamed into a failure
        // message.
        const std::string what = c.target ? c.target : "during play";
        TempDir dir;
        engine::LogCapture log;
        const std::string d = dir.path().string();
        std::ofstream script(dir / "script.txt");
        script << kStartAndWalkIn;
        // The restart is pressed 0.5 seconds after the zap, before the outcome: the test above
        // still sees the shooting mode ten frames after a zap and the decided level only 1.2
        // seconds later.
        if (c.target)
            script << "drag 300 1000 600 1100 1.0\ntap-object " << kChanger << "\nwait 0.8\ntap-object " << c.target
                   << "\nwait 0.5\n";
        // The second dump, 3 seconds after the first, shows whether an outcome of the abandoned
        // play still arrives late and disturbs the new start screen.
        script << "tap-widget Main/UI/In Game/Restart\nwait 3\ndump " << d << "/restarted.json\nwait 3\ndump " << d
               << "/later.json\n";
        // This stream is a named variable that lives to the end of the loop body, so it must be
        // closed by hand before the run reads the script.
        script.close();
        ASSERT_EQ(test::play_script_file(dir, "scenes/level-01.json"), 0) << what;
        // If the tap had missed the restart button the level could still look plausible in a dump,
        // so the log is checked for a widget that was not found.
        EXPECT_FALSE(log.contains(engine::LogLevel::Error, "no widget")) << what;
        for (const char* name : {"restarted.json", "later.json"}) {
            const json dump = json::parse(engine::read_file(dir / name).value_or("{}"));
            ASSERT_EQ(dump["scenes"].size(), 2u) << what;
            EXPECT_EQ(dump["scenes"][1]["name"], "level-01") << what;
            EXPECT_TRUE(active(dump, "Main/UI/Level Start")) << what << " " << name;
            EXPECT_FALSE(active(dump, "Main/UI/In Game")) << what << " " << name;
            EXPECT_FALSE(active(dump, "Main/UI/More Coins") || active(dump, "Main/UI/Failure")) << what << " " << name;
            EXPECT_EQ(fields(dump, "Main", "GameControl")["gameMode"], "Waiting") << what << " " << name;
            // Even after the alien was zapped no money is stored, because the restart comes before
            // the coins are claimed.
            EXPECT_FALSE(dump["prefs"].contains("Money")) << what;
        }
    }
}

// Progress survives a restart: a launch goes on from the save a victory wrote, with every saved
// member as the earlier run left it.
TEST(Game, ASavedStateIsReadBackAtTheNextLaunchAsTheLastRunLeftIt) {
    TempDir dir;
    engine::LogCapture log;
    const std::string d = dir.path().string();
    // The save is written before the game has run for the first time, so its directory has to be
    // made here.
    std::filesystem::create_directories(dir / "data");
    // The save is given values that can be told apart after loading, such as a score of 500, seven
    // rescued and skins that are unlocked but not all claimed.
    SaveFile save;
    save.versionOnSave = "0.1.0";
    save.lastFunnelNo = 1;
    save.highestLevel = save.totalLevelsLoaded = 0;  // level-01 opens both funnels
    save.totalScore = 500;
    save.totalRescued = 7;
    save.alienSkinsUnlocked = {true, true, true};
    save.alienSkinsClaimed = {true, true, false};
    save.chosenAlienSkin = 1;
    save.gunSkinsUnlocked = {true, true, false, false};
    save.gunSkinsClaimed = {true, true, false, false};
    save.chosenGunSkin = 1;
    save.nextReward = 2;
    save.progressToNextReward = 4;
    save.alreadyRated = true;
    ASSERT_TRUE(engine::write_file_atomically(dir / "data/Zelk.sav", encode_save(save)));
    // Unlike the tests above, this sets no scene, so the game takes its normal way in. Both
    // launches use the same data directory, which is what carries the progress from one to the
    // other.
    auto launch = [&](const std::string& script) {
        std::ofstream(dir / "script.txt") << script;
        Options o;
        o.headless = true;
        o.data_dir = dir / "data";
        o.content = std::filesystem::path(ZELK_SOURCE_DIR) / "content";
        o.script = dir / "script.txt";
        o.quit_after_script = true;
        const int status = run(o);
        // Both launches happen in one process, so the app's state is reset and the asset root set
        // again after the run. Otherwise the second launch could find values in memory and not
        // have to read them from the save.
        engine::App::reset_for_tests();
        engine::Assets::set_root("content");
        return status;
    };
    // The first launch plays the level to a win and claims the coins before the dump, so the dump
    // shows the state after the victory.
    ASSERT_EQ(launch("wait 4\ntap-widget Main/UI/Level Start/Start\nwait 4.5\ndrag 300 1000 600 1100 1.0\n"
                     "tap-object " + std::string(kChanger) + "\nwait 0.8\ntap-object Crowd/Alien 1/Outside/Hit Volume\n"
                     "wait 4\ntap-widget Main/UI/Next Level/Claim\nwait 3\ndump " + d + "/before.json\n"),
              0);
    // The second launch only waits and dumps: it plays nothing that could change the progress.
    ASSERT_EQ(launch("wait 4\ndump " + d + "/after.json\n"), 0);
    const json before = json::parse(engine::read_file(dir / "before.json").value_or("{}"));
    const json after = json::parse(engine::read_file(dir / "after.json").value_or("{}"));
    // These two checks prove that the first run moved on from the save written above, 0 to 1
    // levels and 500 to 600 points. Without them, two equal dumps could simply both show the
    // starting values.
    EXPECT_EQ(fields(before, "Main", "LevelManager")["totalLevelsCompleted"], 1) << "the victory advanced";
    EXPECT_EQ(fields(before, "Main", "GameControl")["totalScore"], 600);
    // The later launch is compared with the earlier dump and not with fixed numbers, so whatever
    // the victory changed must have been saved too.
    for (const char* member : {"totalScore", "totalRescued", "alreadyRated"})
        EXPECT_EQ(fields(after, "Main", "GameControl")[member], fields(before, "Main", "GameControl")[member]) << member;
    for (const char* member : {"totalLevelsCompleted", "highestLevelCompleted", "chosenFunnel", "currentLevelNo"})
        EXPECT_EQ(fields(after, "Main", "LevelManager")[member], fields(before, "Main", "LevelManager")[member]) << member;
    // Compared as a whole, so a difference in one skin list, choice or reward counter is enough to
    // fail.
    EXPECT_EQ(fields(after, "Main/SkinManager", "SkinManager"), fields(before, "Main/SkinManager", "SkinManager"));
    EXPECT_FALSE(fields(after, "Main/SkinManager", "SkinManager").is_null());
}

}  // namespace
}  // namespace zelk
