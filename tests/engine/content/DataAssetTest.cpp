/*
 * Loads JSON records by short name and checks the typed view, the wording of failures and the
 * refusal of a link that leaves the folder. The fixture makes its temporary folder the asset root,
 * so "step" is found as data/step.json.
 */
#include "engine/content/DataAsset.h"
#include "tests/engine/content/ContentFixture.h"
#include "tests/engine/content/Probes.h"

namespace engine::test {
namespace {

TEST_F(ContentTest, DataAssetsReadARecordByItsTypeName) {
    write("data/step.json", R"({"type": "Step", "at": [1, 2, 3], "wait": 4})");
    AssetRef<DataAsset> a = Assets::load<DataAsset>("step");
    ASSERT_TRUE(a);
    const Step* s = a->as<Step>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->at, (Vec3{1, 2, 3}));
    EXPECT_EQ(s->wait, 4);
    // Asking for a type other than the one in the file gives null, not a reinterpreted record.
    EXPECT_EQ(a->as<Probe>(), nullptr);
}

TEST_F(ContentTest, BrokenDataAssetsSayWhy) {
    struct Case {
        const char* text;
        const char* why;
    };
    int n = 0;
    // Probe is registered, but as a component, so it is refused just like an unknown name.
    for (const Case& c : {Case{R"({"at": [1, 2, 3]})", "a data asset is {\"type\": \"RecordName\", ...}"},
                          Case{R"({"type": "Nope"})", "type: \"Nope\" is not a known record type"},
                          Case{R"({"type": "Probe"})", "type: \"Probe\" is not a known record type"},
                          Case{R"({"type": "Step", "target": "#x"})", "target: a data asset cannot refer to scene objects"},
                          Case{R"({"type": "Step", "wait": true})", "wait: expected a number, found a bool"}}) {
        // A new name per case, "bad0" to "bad4", keeps one case's load apart from the next.
        std::string name = "bad" + std::to_string(n++);
        write("data/" + name + ".json", c.text);
        std::string error;
        EXPECT_FALSE(Assets::load<DataAsset>(name, &error));
        EXPECT_EQ(error, file("data/" + name + ".json") + ": " + c.why);
    }
}

TEST_F(ContentTest, AnAssetLinkedFromOutsideTheContentFolderIsRefused) {
    // The target is a valid Step, so only its place can cause the refusal. It carries the
    // temporary folder's name to avoid clashes, and is removed by hand because it lies beside that
    // folder.
    const std::filesystem::path outside = dir.path().parent_path() / (dir.path().filename().string() + "-step.json");
    std::ofstream(outside) << R"({"type": "Step", "wait": 4})";
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_symlink(outside, dir / "data" / "linked.json");
    std::string error;
    EXPECT_FALSE(Assets::load<DataAsset>("linked", &error));
    std::filesystem::remove(outside);
    EXPECT_EQ(error, file("data/linked.json") + ": 'data/linked.json' leads outside the content folder through a link");
}

}  // namespace
}  // namespace engine::test
