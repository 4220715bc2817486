/*
 * Checks how colour profiles paint shared materials, at once or by blending, and how bad profiles
 * are rebuilt or reported. The fixture writes materials and profiles as JSON into a temporary
 * folder and makes it the asset root; switchers then load them by name, and the tests read the
 * results back from the same shared materials. Because the materials and the root are shared
 * state, tests that need a known colour paint it first, and the destructor sets the root back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/content/DataAsset.h"
#include "engine/content/Problems.h"
#include "engine/content/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "presentation/ColorProfile.h"
#include "tests/presentation/PresentationFixture.h"

namespace zelk::test {
namespace {

using engine::AssetRef;
using engine::Assets;
using engine::Color;
using engine::DataAsset;
using engine::Material;

// Two profiles over the materials "wall" and "ground": "day" (the default) and "dusk".
class ColorProfileTest : public PresentationTest {
protected:
    ColorProfileTest() {
        const auto root = content_.path();
        std::filesystem::create_directories(root / "materials");
        std::filesystem::create_directories(root / "data");
        std::ofstream(root / "materials/wall.json") << R"({"properties": {"_Color": "#FFFFFF"}})";
        std::ofstream(root / "materials/ground.json") << R"({"properties": {"_Color": "#FFFFFF"}})";
        std::ofstream(root / "data/day.json") << profile("day", "[1, 0, 0]", "[0, 0, 1]");
        std::ofstream(root / "data/dusk.json") << profile("day", "[0, 1, 0]", "[1, 1, 1]");
        // One slot instead of kMaterialNameCount, with "day" as the profile to rebuild from.
        std::ofstream(root / "data/short.json")
            << R"({"type": "ColorProfile", "defaultProfile": "day", "themedMaterials": [{"materialName": "Neutral0"}]})";
        Assets::set_root(root);
    }
    // The asset root is static and outlives the test; left alone, it would go on naming this
    // test's temporary folder.
    ~ColorProfileTest() override { Assets::set_root("content"); }

    // Wall (slot 3) and ground (slot 0) coloured, every other slot plain.
    static std::string profile(const std::string& def, const std::string& wall, const std::string& ground) {
        std::string slots;
        for (int i = 0; i < kMaterialNameCount; ++i) {
            // Slots are written in enum order with their index as the name, so slot 3 reads back
            // as MaterialName::Wall; short.json and broken.json write the names themselves.
            std::string slot = "{\"materialName\": " + std::to_string(i);
            if (i == 0) slot += R"(, "materials": ["ground"], "colorNames": ["_Color"], "colors": [)" + ground + "]";
            if (i == 3) slot += R"(, "materials": ["wall"], "colorNames": ["_Color"], "colors": [)" + wall + "]";
            slots += (i ? ", " : "") + slot + "}";
        }
        return R"({"type": "ColorProfile", "defaultProfile": ")" + def + R"(", "themedMaterials": [)" + slots + "]}";
    }
    static AssetRef<DataAsset> data(const char* name) { return Assets::load<DataAsset>(name); }
    static Color colour(const char* material) { return Assets::load<Material>(material)->get_color("_Color"); }
    // The frame stepped here lets the component start, so a returned switcher has already painted
    // its default profile.
    ColorSwitcher& switcher() {
        auto& o = world().create("Colours");
        auto& s = o.add_component<ColorSwitcher>();
        s.defaultProfile = data("dusk");  // a level's own palette
        frames();
        return s;
    }

    engine::test::TempDir content_;
};

TEST_F(ColorProfileTest, StartSettlesTheLevelsPaletteOverWhatTheLevelBeforeLeft) {
    // Grey stands for whatever an earlier level left in the shared material, which start has to
    // paint over.
    Material::edit_shared(Assets::load<Material>("wall"))->set_color("_Color", Color{0.3f, 0.3f, 0.3f, 1});
    ColorSwitcher& s = switcher();
    EXPECT_EQ(s.currentProfile, data("dusk"));
    EXPECT_EQ(colour("wall"), (Color{0, 1, 0, 1}));
    EXPECT_EQ(colour("ground"), Color::white());
}

TEST_F(ColorProfileTest, GradualSwitchBlendsAndEndsExactlyOnTheNewColours) {
    ColorSwitcher& s = switcher();
    s.StartSwitchProfile(data("day"), true);
    EXPECT_TRUE(s.ProfileChanging());
    seconds(1.5);
    // The wall goes from dusk's (0, 1, 0) to day's (1, 0, 0); half way through a 3 s blend both
    // channels are 0.5, and the further 1.6 s carries it past the end.
    const Color mid = colour("wall");
    EXPECT_NEAR(mid.r, 0.5f, 0.03f);
    EXPECT_NEAR(mid.g, 0.5f, 0.03f);
    s.StartSwitchProfile(data("dusk"), false);  // ignored while blending
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Color profile already changing, queueing not implemented"));
    seconds(1.6);
    EXPECT_FALSE(s.ProfileChanging());
    EXPECT_EQ(colour("wall"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(colour("ground"), (Color{0, 0, 1, 1}));
    EXPECT_EQ(s.currentProfile, data("day"));
    // A finished switch leaves no request behind in newProfile.
    EXPECT_FALSE(s.newProfile);
}

TEST_F(ColorProfileTest, ProfileWithWrongSlotCountIsRebuiltFromItsDefault) {
    auto set_up = SetUpColorProfile(data("short"));
    ASSERT_TRUE(set_up);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "ColorProfile short Set Up!"));
    ASSERT_EQ(set_up->themedMaterials.size(), static_cast<size_t>(kMaterialNameCount));
    EXPECT_EQ(set_up->themedMaterials[3].materialName, MaterialName::Wall);
    ASSERT_EQ(set_up->themedMaterials[3].colors.size(), 1u);
    EXPECT_EQ(set_up->themedMaterials[3].colors[0], (Color{1, 0, 0, 1}));
    EXPECT_EQ(set_up->themedMaterials[3].materials.at(0).name(), "wall");
    // Neither profile writes a colour name for slot 8, so "_BaseColor" is the code's own default.
    EXPECT_EQ(set_up->themedMaterials[8].colorNames, std::vector<std::string>{"_BaseColor"});
    // Drops the rebuild's message, which would otherwise make the last check fail.
    log.clear();
    EXPECT_TRUE(SetUpColorProfile(data("day")));  // already whole: as authored, nothing said
    EXPECT_FALSE(log.contains("Set Up!"));
}

TEST_F(ColorProfileTest, CheckForChangesCases) {
    struct Case {
        const char* what;
        const char* current;
        const char* def;
        const char* next;
        const char* expectCurrent;  // after the check (and any blend)
        Color expectWall;
        const char* warning;
    };
    const Color untouched = Color::white();
    const std::vector<Case> cases = {
        {"nothing set", nullptr, nullptr, nullptr, nullptr, untouched, "All Color profiles null"},
        {"default only", nullptr, "day", nullptr, "day", Color{1, 0, 0, 1}, nullptr},
        {"new only", nullptr, nullptr, "dusk", "dusk", Color{0, 1, 0, 1}, nullptr},
        {"default then new", nullptr, "day", "dusk", "dusk", Color{0, 1, 0, 1}, nullptr},
        {"current and new", "day", nullptr, "dusk", "dusk", Color{0, 1, 0, 1}, nullptr},
    };
    for (const Case& c : cases) {
        // The wall material is shared by all cases and the last three expect the same green, so
        // without a repaint one could pass on its predecessor's colour.
        Material::edit_shared(Assets::load<Material>("wall"))->set_color("_Color", untouched);
        log.clear();
        auto& o = world().create(c.what);
        o.set_active(false);  // no start: the check alone decides
        auto& s = o.add_component<ColorSwitcher>();
        if (c.current) s.currentProfile = data(c.current);
        if (c.def) s.defaultProfile = data(c.def);
        if (c.next) s.newProfile = data(c.next);
        // No frame runs before the checks, so the whole switch has to be done on return, even
        // where a default and a new profile are both set.
        s.CheckForChanges(false);
        EXPECT_EQ(s.currentProfile.name(), c.expectCurrent ? c.expectCurrent : "") << c.what;
        EXPECT_EQ(colour("wall"), c.expectWall) << c.what;
        if (c.warning) {
            EXPECT_TRUE(log.contains(engine::LogLevel::Warning, c.warning)) << c.what;
        }
        world().destroy(o);
        frames();
    }
}

TEST_F(ColorProfileTest, ZeroBlendTimeSwitchesAtOnceAndIsSaid) {
    ColorSwitcher& s = switcher();
    s.gradualChangeTime = 0;
    s.StartSwitchProfile(data("day"), true);
    // Read without stepping a frame: a gradual switch over no time has to land on the new colours
    // inside the call.
    EXPECT_EQ(colour("wall"), (Color{1, 0, 0, 1}));
    EXPECT_FALSE(s.ProfileChanging());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "gradual change time is 0"));
}

TEST_F(ColorProfileTest, ContentCheckNamesABrokenProfile) {
    // Two faults in one profile: a default that does not exist, and two colour names for one
    // colour.
    std::ofstream(content_ / "data/broken.json")
        << R"({"type": "ColorProfile", "defaultProfile": "nowhere", "themedMaterials": [
              {"materialName": "Wall", "materials": ["wall"], "colorNames": ["_Color", "_Tint"], "colors": ["#FF0000"]}]})";
    std::ofstream(content_ / "level.json")
        << R"({"objects": [{"name": "Colours", "components": [{"type": "ColorSwitcher", "newProfile": "broken", "defaultProfile": "day"}]}]})";
    engine::ContentProblems problems;
    // Loading fills the list instead of stopping at the first fault, so both are found in one
    // pass, along with the field that refers to the profile.
    world().extension<engine::SceneManager>().load_file(content_ / "level.json", engine::LoadMode::Single, &problems);
    std::string all;
    for (const auto& p : problems.all()) all += p.text() + "\n";
    EXPECT_NE(all.find("newProfile"), std::string::npos) << all;
    EXPECT_NE(all.find("defaultProfile \"nowhere\" is not a ColorProfile"), std::string::npos) << all;
    EXPECT_NE(all.find("themedMaterials[0] has 1 colours for 2 colour names"), std::string::npos) << all;
    EXPECT_EQ(all.find("\"day\""), std::string::npos) << all;  // the sound profile is not named
}

}  // namespace
}  // namespace zelk::test
