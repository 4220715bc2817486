// zelk-save: a save file as JSON and back, and bad input refused in one line.
#include <gtest/gtest.h>

#include "app/SaveTool.h"
#include "engine/services/SafeFile.h"
#include "tests/support/TempDir.h"

namespace zelk::test {
namespace {

// The test framework builds a new fixture for each test, so each one gets its own empty folder.
class SaveTool : public ::testing::Test {
protected:
    std::filesystem::path save_path() const { return dir.path() / "Zelk.sav"; }
    // A failed assertion in this helper leaves only the helper; the test is marked as failed but
    // carries on.
    void write(const std::string& bytes) { ASSERT_TRUE(engine::write_file_atomically(save_path(), bytes)); }
    engine::test::TempDir dir;
};

TEST_F(SaveTool, TheSaveToolDumpsAndWrites) {
    write(encode_save(SaveFile{}));
    std::string out, err;
    ASSERT_EQ(run_save_tool({"dump", save_path().string()}, out, err), 0) << err;
    // The first quote in the output must open versionOnSave, which makes it the first member of
    // the dump.
    EXPECT_EQ(out.find("\"versionOnSave\""), out.find('"'));  // members by name, in order
    EXPECT_LT(out.find("\"progressToNextReward\""), out.find("\"alreadyRated\""));

    const auto json = dir.path() / "state.json";
    // Only two members are given, so this also shows that a partial JSON object is accepted.
    ASSERT_TRUE(engine::write_file_atomically(json, R"({"totalScore": 900, "gunSkinsUnlocked": [true, false, true]})"));
    const auto written = dir.path() / "new.sav";
    ASSERT_EQ(run_save_tool({"write", json.string(), written.string()}, out, err), 0) << err;
    auto back = decode_save(*engine::read_file(written));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->totalScore, 900);
    EXPECT_EQ(back->gunSkinsUnlocked, (std::vector<bool>{true, false, true}));
    // Turning the save into JSON and back must lose nothing.
    EXPECT_EQ(*save_from_json(save_to_json(*back)), *back);
}

TEST_F(SaveTool, TheSaveToolRefusesBadInputInOneLine) {
    const auto json = dir.path() / "bad.json";
    struct Case {
        std::string text;
        const char* message;
    };
    // The number 3000000000 is above 2147483647, the largest signed 32-bit value. The last case
    // nests 100000 arrays, which must be refused for depth.
    const Case cases[] = {
        {"{", "not JSON"},
        {"[1]", "not a JSON object"},
        {R"({"coins": 5})", "unknown member \"coins\""},
        {R"({"totalScore": 3000000000})", "\"totalScore\" has the wrong type or range"},
        {R"({"gunSkinsUnlocked": [1]})", "\"gunSkinsUnlocked\" has the wrong type"},
        {std::string(100000, '['), "nesting deeper"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(engine::write_file_atomically(json, c.text));
        // Fresh strings for each case keep an earlier message from satisfying a later check.
        std::string out, err;
        EXPECT_EQ(run_save_tool({"write", json.string(), (dir.path() / "x.sav").string()}, out, err), 1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // The first newline must be the last character, so the message is one line. An empty err
        // would pass this too, but the check above rules that out.
        EXPECT_EQ(err.find('\n'), err.size() - 1);
    }
    std::string out, err;
    write("junk");
    EXPECT_EQ(run_save_tool({"dump", save_path().string()}, out, err), 1);
    EXPECT_NE(err.find("not a save file"), std::string::npos);
    // Leaving out the file name is wrong usage, status 2, as opposed to 1 for bad contents.
    EXPECT_EQ(run_save_tool({"dump"}, out, err), 2);
}

}  // namespace
}  // namespace zelk::test
