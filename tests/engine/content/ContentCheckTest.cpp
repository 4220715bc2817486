#include <gmock/gmock.h>

#include <fstream>

#include "engine/content/ContentCheck.h"
#include "tests/engine/content/ContentFixture.h"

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
    fs::create_symlink(outside, dir / "scenes" / "link.json");

    const ContentCheckResult result = check_content(dir.path());
    Assets::set_root(dir.path());
    fs::remove(outside);
    std::vector<std::string> texts;
    for (const ContentProblem& p : result.problems.all()) texts.push_back(p.text());
    EXPECT_THAT(texts, Contains(HasSubstr("build.json: scenes[1]: '../" + outside.filename().string() +
                                          "' leads outside the content folder")));
    EXPECT_THAT(texts, Contains(HasSubstr("build.json: scenes[2]: '" + outside.string() + "' is an absolute path")));
    EXPECT_THAT(texts, Contains(HasSubstr((dir / "scenes" / "link.json").string() +
                                          ": 'scenes/link.json' leads outside the content folder through a link")));
    EXPECT_THAT(texts, Each(Not(HasSubstr("OutsideOnly"))));
    EXPECT_EQ(result.scenes, 1);
}

}  // namespace
}  // namespace engine::test
