// Broken content files of every render and animation asset type: each names the field at fault
// and the file, and never takes the game down. A file that still says something useful loads
// without the broken part.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/services/Log.h"
#include "tests/engine/render/RenderContent.h"
#include "tests/support/TempDir.h"
#include "tests/support/TinyPng.h"

namespace engine::test {
namespace {

// One row is one load: `content` goes into `file` under a fresh content root, and the file's stem
// is then loaded as an asset of `type`.
struct BadFile {
    // Passed as is to Assets::load and also used to start the test's name, so it may hold only
    // letters, digits and underscores.
    const char* type;
    const char* file;  // below the content root
    // A std::string and not a C string, since picture rows carry binary data in which a zero byte
    // must not end the content.
    std::string content;
    // True expects a non-null asset and a message about the broken part; false expects null.
    bool loads;  // what is left is still usable
    // Pieces of the message, not the whole of it. They are looked for in the returned error and
    // the log together, so a row need not say which of the two carries them.
    std::vector<std::string> says;
};

// GoogleTest calls this to print a row. It gives the size and not the content, which may be binary
// or, for the generated clips, very long.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.file << " holding " << c.content.size() << " bytes"; }

// A clip of `tracks` bones, each moving and scaling over `seconds`.
std::string clip(int tracks, int seconds) {
    // Two tracks over 1 second give B0 and B1, each with a key at 0 and one at 1 for both position
    // and scale. No "length" is written.
    std::string out = R"({"tracks": {)";
    // The separator is empty for the first track, which keeps the text valid JSON. The names sort
    // as text, not as numbers: of B0 to B128 the last is B99, which is why the row with 129 tracks
    // expects B99 to be the one too many.
    for (int i = 0; i < tracks; ++i)
        out += std::string(i ? ", " : "") + "\"B" + std::to_string(i) + "\": {\"position\": [[0, 0, 0, 0], [" +
               std::to_string(seconds) + ", 1, 2, 3]], \"scale\": [[0, 1, 1, 1], [" + std::to_string(seconds) +
               ", 2, 2, 2]]}";
    return out + "}}";
}

// Several rows sit just past one limit while keeping the others. A picture of 3000 x 3000 has both
// sides under 4096, yet its 9000000 pixels exceed 8388608; clip(128, 300) keeps to 128 tracks and
// 300 seconds, yet is too much to bake. 1e309 is beyond the range of a double, and column 28 in
// the template row is where that number starts. Adding a row in the middle renumbers the tests
// after it.
const BadFile kBadFiles[] = {
    {"Material", "materials/m.json", R"({"shader": "x",)", false, {"not valid JSON", "line 1"}},
    {"Material", "materials/m.json", "[1, 2]", false, {"expected a JSON object", "2 numbers"}},
    {"Material", "materials/m.json", R"({"properties": {"_A": 1e309}})", false, {"not valid JSON", "number overflow"}},
    {"Template", "templates/t.json", R"({"name": "A", "position": [1e309, 0, 0]})", false,
     {"line 1, column 28", "number overflow"}},
    {"Material", "materials/m.json", R"({"properties": {"_A": {"matrix": [1]}}})", true,
     {"properties._A: unknown property kind \"matrix\""}},
    {"Material", "materials/m.json", R"({"properties": {"_MainTex": "nosuch"}})", true,
     {"properties._MainTex: texture \"nosuch\"", "no such Picture"}},
    {"Material", "materials/m.json", R"({"properties": {"_Color": [1, 0]}})", true,
     {"properties._Color: expected 4 numbers, found 2 numbers"}},
    {"Material", "materials/m.json", R"({"properties": {"_Mode": {"int": 2.5}}})", true,
     {"properties._Mode.int: expected a whole number, found a number"}},
    {"Material", "materials/m.json", R"({"properties": {"_Tint": "#GG0000"}})", true,
     {"properties._Tint: expected a colour"}},
    {"Material", "materials/m.json", R"({"properties": [1]})", true, {"properties: expected an object"}},
    {"Material", "materials/m.json", R"({"shadr": "x"})", true, {"shadr: unknown field"}},

    {"Mesh", "meshes/m.json", "{}", false, {"parts: missing"}},
    {"Mesh", "meshes/m.json", R"({"parts": [{"mesh": "blob"}]})", true, {"parts[0].mesh:", "no such Mesh"}},
    {"Mesh", "meshes/m.json", R"({"parts": [{"position": [0, 0, 0]}]})", true, {"parts[0].mesh: missing"}},
    {"Mesh", "meshes/m.json", R"({"parts": [{"mesh": "cube"}, {"mesh": "cube", "position": [1, 2]}]})", true,
     {"parts[1].position: expected 3 numbers, found 2 numbers"}},
    {"Mesh", "meshes/m.json", R"({"parts": [{"mesh": "cube", "color": "red"}]})", true,
     {"parts[0].color: expected a colour"}},
    {"Mesh", "meshes/m.json", R"({"parts": [{"mesh": "cube", "material": -1}]})", true,
     {"parts[0].material: a material slot is 0 or more"}},
    {"Mesh", "meshes/m.json", R"({"parts": [{"mesh": "m"}]})", true, {"parts[0].mesh: \"m\" contains itself"}},

    {"AnimationClip", "animations/c.json", R"({"length": 1})", false, {"tracks: missing"}},
    {"AnimationClip", "animations/c.json", R"({"tracks": {"Arm": {"rotation": [[0, 1, 2]]}}})", true,
     {"tracks.Arm.rotation[0]: expected 4 numbers, found 3 numbers", "tracks.Arm.rotation: no usable keys"}},
    {"AnimationClip", "animations/c.json", R"({"tracks": {"Arm": {"position": [[1, 0, 0, 0], [0.5, 0, 0, 0]]}}})",
     true, {"tracks.Arm.position[1]: keys go in rising time: 0.5 comes after 1"}},
    {"AnimationClip", "animations/c.json",
     R"({"tracks": {"Arm": {"scale": {"keys": [[0, 1, 1, 1]], "interpolation": "cubic"}}}})", true,
     {"tracks.Arm.scale.interpolation: expected \"linear\", \"smooth\" or \"step\", found \"cubic\""}},
    {"AnimationClip", "animations/c.json", R"({"tracks": {"Left Arm": {"spin": []}}})", true,
     {"tracks.\"Left Arm\".spin: unknown field"}},
    {"AnimationClip", "animations/c.json", R"({"length": -1, "tracks": {}})", true,
     {"length: expected more than 0 and at most 300 seconds, found -1"}},
    {"AnimationClip", "animations/c.json", R"({"length": 1e7, "tracks": {"Arm": {"position": [[0, 0, 0, 0]]}}})", true,
     {"length: expected more than 0 and at most 300 seconds, found 1e+07"}},
    {"AnimationClip", "animations/c.json", R"({"tracks": {"Arm": {"position": [[0, 0, 0, 0], [1e31, 1, 1, 1]]}}})",
     true, {"tracks.Arm.position[1]: a key's time is 0 to 300 seconds, found 1e+31"}},
    {"AnimationClip", "animations/c.json", clip(129, 1), true, {"tracks.B99: more than 128 tracks in one clip"}},
    {"AnimationClip", "animations/c.json", clip(128, 300), false, {"would bake", "more than 16777216"}},

    {"AnimatorController", "controllers/a.json", R"({"states": []})", false, {"states: no usable state"}},
    {"AnimatorController", "controllers/a.json", R"({"states": [{"name": "A", "clip": "nosuch"}]})", true,
     {"states[0].clip:", "no such AnimationClip"}},
    {"AnimatorController", "controllers/a.json",
     R"({"parameters": {"P": "float"}, "selectBy": "P", "states": [{"name": "A"}]})", true,
     {"selectBy: \"P\" is float, expected int"}},
    {"AnimatorController", "controllers/a.json", R"({"parameters": {"P": "integer"}, "states": [{"name": "A"}]})",
     true, {"parameters.P: unknown parameter kind \"integer\""}},
    {"AnimatorController", "controllers/a.json",
     R"({"parameters": {"T": "trigger"}, "states": [{"name": "A"}], "transitions": [{"trigger": "T", "to": "B"}]})",
     true, {"transitions[0].to: no state \"B\""}},
    {"AnimatorController", "controllers/a.json",
     R"({"parameters": {"I": "int"}, "states": [{"name": "A", "whenInt": 1}, {"name": "B", "whenInt": 1}]})", true,
     {"states[1].whenInt: state \"A\" already has 1"}},

    {"Picture", "pictures/p.png", "", false, {"empty file"}},
    {"Picture", "pictures/p.png", "hello, not a picture", false, {"not a PNG picture"}},
    {"Picture", "pictures/p.png", png(20000, 20000, "x"), false, {"picture of 20000 x 20000 pixels, more than 4096"}},
    {"Picture", "pictures/p.png", png(3000, 3000, "x"), false, {"3000 x 3000", "8388608 in all"}},
    {"Picture", "pictures/p.png", png(0, 16, "x"), false, {"broken PNG picture"}},
    {"Picture", "pictures/p.png",
     [] {
         // Built as a picture first, so that the chunk length is the thing changed.
         std::string p = png(16, 16, "x");
         // A PNG chunk is a four-byte big-endian length followed by its type, so the length lies 4
         // bytes before "IDAT". 0x7FFFFFF0 is 2147483632, still within the 2147483647 the format
         // allows, so it has to be refused by comparing it with the file's size. None of the four
         // bytes is zero, so the C string passes all of them.
         p.replace(p.find("IDAT") - 4, 4, "\x7F\xFF\xFF\xF0");  // two gigabytes of image data, it says
         return p;
     }(),
     false, {"broken PNG picture: its IDAT chunk claims 2147483632 bytes, more than the file holds"}},
    {"Picture", "pictures/p.png", png(16, 16, "", false), false, {"broken PNG picture"}},
    {"Picture", "pictures/p.png", png(16, 16, std::string("\x78\x9c\xff\xff", 4)), false, {"broken PNG picture"}},
    {"Font", "fonts/f.json", R"({"file": "missing.ttf"})", false, {"file: no such file", "neither"}},
    {"Font", "fonts/f.json", R"({"family": 3})", false, {"family: expected a text, found a whole number"}},
    {"Font", "fonts/f.json", R"({"file": "f.json", "family": "Sans"})", true,
     {"file: ", "f.json: not a TrueType font"}},
};

class AssetErrors : public ::testing::TestWithParam<BadFile> {};

// Writes the row's file, loads it by name and searches everything that was said. Failed and partly
// successful loads go through the same checks; only `loads` tells them apart.
TEST_P(AssetErrors, NameTheFileAndTheField) {
    const BadFile& c = GetParam();
    TempDir dir;
    // Declared after the directory, so it is destroyed before the directory is.
    ContentRoot root(dir.path());
    const std::filesystem::path path = dir / c.file;
    // An ofstream creates the file but not the folders above it.
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // load reads the file. Binary mode keeps the picture bytes unchanged.
    std::ofstream(path, std::ios::binary) << c.content;

    // Has to exist before the load, or what the load logs would not be captured.
    LogCapture log;
    std::string error;
    // An asset goes by its file name without folder or extension: "materials/m.json" is loaded as
    // "m".
    const std::string name = path.stem().string();
    const bool loaded = Assets::load(c.type, name, &error) != nullptr;

    // Error and log are joined, one message to a line, and printed when the expectation on
    // `loaded` fails.
    std::string said = error;
    for (const auto& e : log.entries()) said += "\n" + e.text;
    EXPECT_EQ(loaded, c.loads) << said;
    // The full path is wanted, not just the asset's name, so the message leads straight to the
    // file on disk.
    EXPECT_THAT(said, ::testing::HasSubstr(path.string()));
    for (const std::string& s : c.says) EXPECT_THAT(said, ::testing::HasSubstr(s));
}

// Names must be unique within the suite and types repeat, so the row's index is appended: the
// first row is Material0.
INSTANTIATE_TEST_SUITE_P(Table, AssetErrors, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& param) {
                             return std::string(param.param.type) + std::to_string(param.index);
                         });

// Unlike the generated pictures in the table, this one starts from a real file and is cut in the
// middle.
TEST(AssetErrorsPicture, TruncatedPngIsABrokenPicture) {
    TempDir dir;
    ContentRoot root(dir.path());
    std::filesystem::create_directories(dir / "pictures");
    std::ifstream in(render_data() / "pictures" / "checker.png", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops here if the picture could not be read or is too short to be cut; otherwise the test
    // would check an empty or a whole file.
    ASSERT_GT(bytes.size(), 40u);
    // The PNG signature takes 8 bytes and the header chunk 25, so 40 bytes keep both and 7 bytes
    // of the next chunk. The file is recognised as a PNG and fails later.
    std::ofstream(dir / "pictures" / "cut.png", std::ios::binary) << bytes.substr(0, 40);

    std::string error;
    EXPECT_FALSE(Assets::load("Picture", "cut", &error));
    EXPECT_THAT(error, ::testing::HasSubstr("broken PNG picture"));
}

// Each model uses the one below it ten times, so seven tiny files would make ten million parts if
// nothing stopped them.
TEST(AssetErrorsMesh, ModelsNestingTenfoldStopAtThePartCap) {
    TempDir dir;
    ContentRoot root(dir.path());
    std::filesystem::create_directories(dir / "meshes");
    // m0 holds 10 cubes, m1 100 parts and m2 1000. In m3 four copies of m2 make 4000; the fifth,
    // parts[4], would make 5000 and is over the cap of 4096.
    for (int k = 0; k < 7; ++k) {
        std::string parts;
        for (int i = 0; i < 10; ++i)
            parts += std::string(i ? ", " : "") + "{\"mesh\": \"" + (k ? "m" + std::to_string(k - 1) : "cube") + "\"}";
        std::ofstream(dir / "meshes" / ("m" + std::to_string(k) + ".json")) << "{\"parts\": [" + parts + "]}";
    }
    LogCapture log;
    // Loading the top model pulls in the others through their parts, so the limit has to hold
    // while they are being put together.
    auto top = Assets::load<Mesh>("m6");
    ASSERT_TRUE(top);
    // The exact count is left open; only the cap is promised here.
    EXPECT_LE(top->parts.size(), Mesh::kMaxParts);
    EXPECT_EQ(Assets::load<Mesh>("m2")->parts.size(), 1000u) << "below the cap nothing is lost";
    std::string said;
    for (const auto& e : log.entries()) said += e.text + "\n";
    // m3 is the first file where the cap bites, and the message names that file and not m6, which
    // was asked for.
    EXPECT_THAT(said, ::testing::HasSubstr((dir / "meshes" / "m3.json").string() +
                                           ": parts[4].mesh: \"m2\" brings 1000 parts: the model would have more than 4096"));
}

// The chain has one part per file, so the part cap is never reached and only the depth of nesting
// can stop it.
TEST(AssetErrorsMesh, ModelsChainedThroughManyFilesStopAtTheNestingCap) {
    TempDir dir;
    ContentRoot root(dir.path());
    std::filesystem::create_directories(dir / "meshes");
    // m0 is a cube and each later model wraps the one before, so m39 is 40 files deep.
    for (int k = 0; k < 40; ++k)
        std::ofstream(dir / "meshes" / ("m" + std::to_string(k) + ".json"))
            << "{\"parts\": [{\"mesh\": \"" << (k ? "m" + std::to_string(k - 1) : "cube") << "\"}]}";
    LogCapture log;
    auto top = Assets::load<Mesh>("m39");
    ASSERT_TRUE(top);
    // The part refused deep down was the only one in its file, so each model above it comes out
    // empty too. The load still succeeds.
    EXPECT_TRUE(top->parts.empty());
    std::string said;
    for (const auto& e : log.entries()) said += e.text + "\n";
    // Counting from the top, m39 to m8 are 32 files. The mesh that m8 asks for, m7, would be the
    // 33rd, so m8 is the file reported.
    EXPECT_THAT(said, ::testing::HasSubstr((dir / "meshes" / "m8.json").string() +
                                           ": parts[0].mesh: models inside models nest deeper than 32 files"));
}

TEST(AssetErrorsMaterial, AMissingTextureLeavesAnEmptyTextureProperty) {
    TempDir dir;
    ContentRoot root(dir.path());
    std::filesystem::create_directories(dir / "materials");
    // One broken property and one good one, to show that the fault does not take its neighbour
    // along.
    std::ofstream(dir / "materials" / "m.json") << R"({"properties": {"_MainTex": "nosuch", "_Mode": 1}})";
    LogCapture log;
    auto m = Assets::load<Material>("m");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->has_property("_MainTex")) << "game code may still set a texture into it";
    EXPECT_FALSE(m->get_texture("_MainTex"));
    EXPECT_EQ(m->get_int("_Mode"), 1);
    // Exactly one: a single fault is not reported again on the way up.
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

}  // namespace
}  // namespace engine::test
