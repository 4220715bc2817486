/*
 * Runs the content check over folders written on the spot and looks for the expected reports in
 * the text of its problems. One test tries ways out of the content folder, the other puts many
 * broken files in one folder to show that a fault in one does not hide the next. Both set the
 * assets root themselves once the check has returned, and then compare the texts and the number of
 * scenes.
 */
#include "engine/content/ContentCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "tests/engine/content/ContentFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TinyPng.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::Not;

// A scene outside the content folder that the check would report if it ever read it.
TEST_F(ContentTest, TheCheckReportsPathsLeavingTheFolderAndReadsNothingThere) {
    const fs::path outside = dir.path().parent_path() / (dir.path().filename().string() + "-outside.json");
    std::ofstream(outside) << R"({"objects": [{"name": "Intruder", "components": [{"type": "OutsideOnly"}]}]})";
    write("scenes/main.json", R"({"objects": [{"name": "Main"}]})");
    write("build.json", R"({"scenes": ["scenes/main.json", "../)" + outside.filename().string() + R"(", ")" +
                            outside.string() + R"("]})");
    // build.json does not name the link, so the check has to come upon it in the scenes folder
    // itself.
    fs::create_symlink(outside, dir / "scenes" / "link.json");

    const ContentCheckResult result = check_content(dir.path());
    Assets::set_root(dir.path());
    // The file lies beside the temporary folder, not in it, so it is removed by hand, after the
    // check has had its chance to read it.
    fs::remove(outside);
    std::vector<std::string> texts;
    for (const ContentProblem& p : result.problems.all()) texts.push_back(p.text());
    EXPECT_THAT(texts, Contains(HasSubstr("build.json: scenes[1]: '../" + outside.filename().string() +
                                          "' leads outside the content folder")));
    EXPECT_THAT(texts, Contains(HasSubstr("build.json: scenes[2]: '" + outside.string() + "' is an absolute path")));
    EXPECT_THAT(texts, Contains(HasSubstr((dir / "scenes" / "link.json").string() +
                                          ": 'scenes/link.json' leads outside the content folder through a link")));
    // This type name is written nowhere but in the outside file, so a report that mentions it
    // would prove the file was read.
    EXPECT_THAT(texts, Each(Not(HasSubstr("OutsideOnly"))));
    // Just main.json counts; the two refused paths and the link do not.
    EXPECT_EQ(result.scenes, 1);
}


// Small files past each cap: the check names the file and the field of every one, and goes on.
TEST(ContentCheck, ReportsEveryCapWithFileAndField) {
    TempDir dir;
    auto write = [&](const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative, std::ios::binary) << text;
    };
    write("animations/long.json", R"({"length": 1e7, "tracks": {"Arm": {"position": [[0, 0, 0, 0]]}}})");
    // The first key is valid, so the report must point at index 1 and not at the whole track.
    write("animations/late.json", R"({"tracks": {"Arm": {"position": [[0, 0, 0, 0], [1e31, 1, 1, 1]]}}})");
    write("pictures/huge.png", png(20000, 20000, "x"));
    write("pictures/silent.png", png(16, 16, std::string("\x78\x9c\xff\xff", 4)));
    write("fonts/bad.json", R"({"file": "bad.ttf"})");
    // The font is at fault, but the report is expected under the "file" field of bad.json, which
    // names it.
    write("fonts/bad.ttf", std::string(10, '\xFF'));
    std::string parts[3];
    // m0 has 20 cubes, m1 has 20 times m0 and so 400 parts, and m2 asks for 20 times m1. Ten of
    // those make 4000 parts and are let through; the eleventh, parts[10], would make 4400 and is
    // the one reported.
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 20; ++i)
            parts[k] += std::string(i ? ", " : "") + "{\"mesh\": \"" + (k ? "m" + std::to_string(k - 1) : "cube") + "\"}";
        write("meshes/m" + std::to_string(k) + ".json", "{\"parts\": [" + parts[k] + "]}");
    }
    std::string deep = R"({"name": "N"})";
    for (int i = 0; i < 1000; ++i) deep = R"({"name": "N", "children": [)" + deep + "]}";
    // The same tree goes out as a scene and as a template, so both ways of reading must refuse it.
    write("scenes/deep.json", "{\"objects\": [" + deep + "]}");
    write("templates/deep.json", deep);

    const ContentCheckResult result = check_content(dir.path());
    Assets::set_root("content");
    std::string all;
    for (const ContentProblem& p : result.problems.all()) all += p.text() + "\n";
    const auto at = [&](const std::string& file) { return (dir / file).string() + ": "; };
    for (const std::string& expected : {
             at("animations/long.json") + "length: expected more than 0 and at most 300 seconds",
             at("animations/late.json") + "tracks.Arm.position[1]: a key's time is 0 to 300 seconds",
             at("pictures/huge.png") + "picture of 20000 x 20000 pixels",
             at("pictures/silent.png") + "broken PNG picture",
             at("fonts/bad.json") + "file: " + (dir / "fonts" / "bad.ttf").string() + ": too short",
             at("meshes/m2.json") + "parts[10].mesh: \"m1\" brings 400 parts",
             at("scenes/deep.json") + "line 1, column ",
             at("templates/deep.json") + "line 1, column ",
         })
        EXPECT_THAT(all, ::testing::HasSubstr(expected)) << all.substr(0, 4000);
    EXPECT_THAT(all, ::testing::HasSubstr("nesting deeper than 256 levels"));
    // A scene that is refused for its depth still counts as one checked.
    EXPECT_EQ(result.scenes, 1);
}

}  // namespace
}  // namespace engine::test
