// The first level's tutorial played headless on the shipped content: the hints, the changer's
// arrow and the alien's outline after each step of find, swap and zap, and a zap without a scan.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "tests/app/ScriptRun.h"
#include "engine/assets/Assets.h"
#include "engine/services/App.h"
#include "engine/services/SafeFile.h"
#include "tests/app/ShippedLevel.h"
#include "tests/support/DumpRead.h"
#include "tests/support/TempDir.h"

namespace zelk {
namespace {

using json = nlohmann::json;
using engine::test::TempDir;

// An object absent from the dump counts as not shown, so a false expectation holds for a hidden
// object and for a wrong path alike. The true expectations on the same paths are what prove the
// paths right.
bool shown(const json& dump, const std::string& path) {
    const json* o = engine::test::dump_object(dump, path);
    return o && (*o)["activeInHierarchy"] == true;
}

const std::string kFind = "Main/UI/Find Hint";
const std::string kZap = "Main/UI/Zap Hint";
const std::string kArrow = "Player/Camera Rig/Main Camera/Tool Camera/Tool Changer/Arrow Prompt";
const std::string kChanger = "Player/Camera Rig/Main Camera/Tool Camera/Tool Changer/Button";
const std::string kAlien = "Crowd/Alien 1/Outside/Hit Volume";
const std::string kOutlined = "Crowd/Alien 1/Outside";

// One row per dump. The flags are the find hint, the zap hint, the changer's arrow, the alien's
// outline and whether the TutorialHelper component is still there.
struct Step {
    const char* dump;
    bool find, zap, arrow, outline, helper;
};

// Plays the script on a level, then hands over the folder its dumps went to.
int run_script(const TempDir& dir, const std::string& steps, const std::string& scene) {
    const std::string d = dir.path().string() + "/";
    std::string script = steps;
    // The search resumes behind the inserted folder, not at it. A folder whose own path contained
    // DIR/ would otherwise be found again and the loop would not end. The slash belongs to the
    // pattern, hence the one appended to d.
    for (size_t at = 0; (at = script.find("DIR/", at)) != std::string::npos; at += d.size()) script.replace(at, 4, d);
    return test::play_script(dir, "scenes/" + scene, script);
}
json read(const TempDir& dir, const char* name) {
    // An unreadable dump becomes an empty object instead of a parse exception, so play() can fail
    // on the absent "scenes" key and name the dump.
    return json::parse(engine::read_file(dir / name).value_or("{}"));
}

// Plays the script on the first level, then checks each dump it wrote.
void play(const std::string& steps, const std::vector<Step>& expected) {
    TempDir dir;
    ASSERT_EQ(run_script(dir, steps, "level-01.json"), 0);
    for (const Step& s : expected) {
        const json dump = read(dir, s.dump);
        ASSERT_TRUE(dump.contains("scenes")) << s.dump;
        EXPECT_EQ(shown(dump, kFind), s.find) << s.dump;
        EXPECT_EQ(shown(dump, kZap), s.zap) << s.dump;
        EXPECT_EQ(shown(dump, kArrow), s.arrow) << s.dump;
        const json* outline = engine::test::dump_component(dump, kOutlined, "Outline");
        // The outline component has to be present in each dump, even after the zap; what the steps
        // change is its enabled flag. The helper below is the opposite case, judged by whether the
        // component exists at all.
        ASSERT_NE(outline, nullptr) << s.dump;
        EXPECT_EQ((*outline)["enabled"], s.outline) << s.dump;
        EXPECT_EQ(engine::test::dump_component(dump, "Tutorial", "TutorialHelper") != nullptr, s.helper) << s.dump;
    }
}

// Shared opening of the scripts: the level is started through its button, and the second wait lets
// the start play out before the first dump.
const char* kStart = "wait 3\ntap-widget Main/UI/Level Start/Start\nwait 4.5\n";

// Holding the alien for 1.5 seconds scans it, while a short tap with the gun out zaps it. The rows
// follow the prompts: find hint, then the arrow to the changer, then zap hint and outline
// together, then nothing, with the helper gone too.
TEST(TutorialRun, FindScanSwapAndZapTheStreetsAlien) {
    play(std::string(kStart) + "dump DIR/start.json\n"
                               "press-object " + kAlien + "\nwait 1.5\nrelease\nframes 2\n"
                               "dump DIR/scanned.json\n"
                               "tap-object " + kChanger + "\nwait 1\n"
                               "dump DIR/gun.json\n"
                               "tap-object " + kAlien + "\nwait 0.5\n"
                               "dump DIR/zapped.json\n",
         {
             {"start.json", true, false, false, false, true},
             {"scanned.json", false, false, true, false, true},
             {"gun.json", false, true, false, true, true},
             {"zapped.json", false, false, false, false, false},
         });
}

TEST(TutorialRun, ZappingTheAlienUnscannedTakesTheArrowDown) {
    play(std::string(kStart) + "tap-object " + kChanger + "\nwait 1\n"
                               "dump DIR/gun.json\n"
                               "tap-object " + kAlien + "\nwait 0.5\n"
                               "dump DIR/zapped.json\n",
         {
             {"gun.json", false, false, true, false, true},
             {"zapped.json", false, false, false, false, false},
         });
}

// Uses run_script directly because the paths checked in play() belong to the first level.
TEST(TutorialRun, ThePlazasSwerveHandComesWithTheFirstTouchAndGoesWhenTapped) {
    TempDir dir;
    ASSERT_EQ(run_script(dir,
                         std::string(kStart) + "dump DIR/before.json\n"
                                               "tap 540 300\nwait 1.2\n"
                                               "dump DIR/shown.json\n"
                                               "tap-widget Swerve Tutorial/Swerve/Hand\nwait 0.8\n"
                                               "dump DIR/tapped.json\n",
                         "level-02.json"),
              0);
    const std::string hand = "Swerve Tutorial/Swerve";
    const std::string picture = "Swerve Tutorial/Swerve/Hand";
    EXPECT_FALSE(shown(read(dir, "before.json"), hand));
    const json on = read(dir, "shown.json");
    ASSERT_TRUE(shown(on, hand));
    const json* image = engine::test::dump_component(on, picture, "Image");
    ASSERT_NE(image, nullptr);
    // Index 3 is the alpha: after 1.2 seconds the hand has to be fully opaque, not merely active.
    EXPECT_EQ((*image)["fields"]["color"][3].get<float>(), 1);
    EXPECT_FALSE(shown(read(dir, "tapped.json"), hand));
}

}  // namespace
}  // namespace zelk
