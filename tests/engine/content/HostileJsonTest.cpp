// Every content reader given text the JSON library refuses: a damaged-file message naming the file,
// line and column, and nothing thrown.
#include <gmock/gmock.h>

#include <functional>
#include <ostream>

#include "engine/content/DataAsset.h"
#include "engine/content/Template.h"
#include "tests/engine/content/ContentFixture.h"
#include "tests/engine/content/Probes.h"

namespace engine::test {
namespace {

using ::testing::HasSubstr;

// One damaged text and the start of the message expected for it, without the file name, which
// differs by reader.
struct HostileText {
    const char* name;
    std::string text;
    const char* says;
};
std::ostream& operator<<(std::ostream& os, const HostileText& h) { return os << h.name; }

// Columns count from 1 and point at the offending character. In DeepNesting the opening text fills
// 12 columns and its brace is level 1, so the 256th bracket is level 257, at column 12 + 256 =
// 268. DeepObjects has only braces, so level 257 is column 257. Truncated has 13 characters and is
// reported one past its end, at 14.
const HostileText kTexts[] = {
    {"NumberTooLargeForADouble", "{\"objects\": [\n {\"position\": [1e309, 0, 0]}]}", "line 2, column 16: number overflow"},
    {"NegativeOverflow", "{\"type\": -1e999}", "line 1, column 10: number overflow"},
    {"DeepNesting", "{\"objects\": " + std::string(100000, '['), "line 1, column 268: nesting deeper than 256 levels"},
    {"DeepObjects", std::string(50000, '{'), "line 1, column 257: nesting deeper"},
    {"Truncated", "{\"objects\": [", "line 1, column 14: syntax error"},
    {"Empty", "", "line 1, column 1:"},
};

enum class Reader { Scene, Template, DataAsset, BuildList };
// Gives the first half of the generated test names. The switch has no default, so a compiler can
// point out an enumerator that lacks a name.
const char* name_of(Reader r) {
    switch (r) {
        case Reader::Scene: return "Scene";
        case Reader::Template: return "Template";
        case Reader::DataAsset: return "DataAsset";
        case Reader::BuildList: return "BuildList";
    }
    return "";
}

class HostileJson : public ContentTest, public ::testing::WithParamInterface<std::tuple<Reader, HostileText>> {
protected:
    // The message the reader gave for `relative`.
    std::string read(Reader reader, const std::string& relative) {
        // Scenes and the build list report through ContentProblems, the two asset kinds through a
        // string; the method folds both into one text. The assets are asked for as "hostile",
        // which must match the file names chosen in the test.
        ContentProblems problems;
        std::string error;
        switch (reader) {
            case Reader::Scene:
                EXPECT_FALSE(manager().load_file(dir / relative, LoadMode::Single, &problems).valid());
                break;
            case Reader::Template:
                EXPECT_FALSE(Assets::load<Template>("hostile", &error));
                return error;
            case Reader::DataAsset:
                EXPECT_FALSE(Assets::load<DataAsset>("hostile", &error));
                return error;
            case Reader::BuildList: EXPECT_FALSE(manager().load_build_list(&problems)); break;
        }
        // With no problem recorded the text is empty, and the caller's search for a message then
        // fails.
        return problems.empty() ? "" : problems.all()[0].text();
    }
};

TEST_P(HostileJson, IsADamagedFileWithLineAndColumn) {
    const auto& [reader, hostile] = GetParam();
    // The folder has to fit the reader, since assets are looked up by short name in the folder of
    // their kind.
    const char* relative = reader == Reader::Scene       ? "scenes/hostile.json"
                           : reader == Reader::Template  ? "templates/hostile.json"
                           : reader == Reader::DataAsset ? "data/hostile.json"
                                                         : "build.json";
    write(relative, hostile.text);
    std::string message;
    // The whole read runs inside the check, so an exception from the JSON library fails the test
    // here.
    ASSERT_NO_THROW(message = read(reader, relative));
    EXPECT_THAT(message, HasSubstr(file(relative) + ": " + hostile.says));
}

// Pairs each of the 4 readers with each of the 6 texts, 24 tests, named like "SceneTruncated".
INSTANTIATE_TEST_SUITE_P(Readers, HostileJson,
                         ::testing::Combine(::testing::Values(Reader::Scene, Reader::Template, Reader::DataAsset,
                                                              Reader::BuildList),
                                            ::testing::ValuesIn(kTexts)),
                         [](const auto& case_info) {
                             return std::string(name_of(std::get<0>(case_info.param))) +
                                    std::get<1>(case_info.param).name;
                         });

// Values the library reads but no field can hold.
TEST_F(ContentTest, NumbersBeyondAFieldsRangeAreReported) {
    // 1e300 and -1e40 fit a double but not a float, whose limit is about 3.4e38. 4294967296 is
    // 2^32, which cut to 32 bits would become 0 and pass for Calm.
    write("scenes/wide.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "speed": 1e300}]},
        {"name": "B", "components": [{"type": "Probe", "offset": [0, -1e40, 0]}]},
        {"name": "C", "components": [{"type": "Probe", "mood": 4294967296}]}]})");
    ContentProblems problems;
    manager().load_file(dir / "scenes/wide.json", LoadMode::Single, &problems);
    EXPECT_TRUE(problems.contains("A: Probe.speed: number out of range")) << problems.all().size();
    EXPECT_TRUE(problems.contains("B: Probe.offset: expected three numbers"));
    EXPECT_TRUE(problems.contains("C: Probe.mood: 4294967296 is not a Mood"));
    // Object A is still in the dump: a bad value costs the field, not the object.
    const nlohmann::json d = dump();
    EXPECT_EQ(fields(*find(d, "A"), "Probe")["speed"], 1.5) << "the default stays";
}

}  // namespace
}  // namespace engine::test
