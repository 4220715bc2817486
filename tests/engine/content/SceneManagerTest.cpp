/*
 * Drives the scene manager frame by frame: queued loads and unloads advance only when the world
 * steps, while load() finishes within the call. The fixture writes a build list of two scenes, and
 * the tests use their positions in it, 0 for main and 1 for level. The last suite puts paths that
 * leave the content folder into that list and checks that they are reported and cannot be loaded
 * by either route.
 */
#include <gmock/gmock.h>

#include <fstream>
#include <ostream>

#include "tests/engine/content/ContentFixture.h"
#include "tests/engine/content/Probes.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class Loading : public ContentTest {
protected:
    Loading() {
        // A fixed frame length keeps the tests independent of the machine's speed.
        world.set_fixed_frame_time(1.0 / 60);
        write("build.json", R"({"scenes": ["scenes/main.json", "scenes/level.json"]})");
        write("scenes/main.json", R"({"objects": [{"name": "Game", "components": [{"type": "Probe"}]}]})");
        write("scenes/level.json", R"({"objects": [{"name": "Street", "components": [{"type": "Probe"}]}]})");
        // Read last, because a listed scene without a file makes this call fail.
        EXPECT_TRUE(manager().load_build_list());
    }
};

TEST_F(Loading, ProgressHeldActivationAndHooksFrameByFrame) {
    world.step();
    auto op = manager().load_async(0);
    // Set before the next step; otherwise the scene would activate by itself one frame after it
    // was built.
    op->set_allow_scene_activation(false);
    EXPECT_EQ(op->progress(), 0);
    world.step();  // the load reads and builds in this frame's scene step
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->is_done());
    EXPECT_EQ(world.find("Game"), nullptr) << "a built scene stays out of sight until it activates";
    EXPECT_EQ(manager().scene_count(), 0);
    world.step();
    world.step();
    EXPECT_FLOAT_EQ(op->progress(), 0.9f) << "held at 0.9";
    op->set_allow_scene_activation(true);
    // Once released, the load needs one more step, as activation also happens within a frame.
    world.step();
    EXPECT_TRUE(op->is_done());
    EXPECT_EQ(op->progress(), 1);
    SceneObject* game = world.find("Game");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->get_component<Probe>()->is_awake());
    EXPECT_EQ(manager().active_scene(), op->scene());
    EXPECT_EQ(op->scene().name(), "main");
    EXPECT_EQ(op->scene().build_index(), 0);
    EXPECT_NEAR(world.time_since_level_load(), 0, 1e-9);
}

// The first step reads and builds the scene, the second activates it.
TEST_F(Loading, ActivationTakesAFrameAfterTheLoadStarted) {
    auto op = manager().load_async(0);
    world.step();
    EXPECT_FALSE(op->is_done());
    world.step();
    EXPECT_TRUE(op->is_done());
}

TEST_F(Loading, AdditiveUnloadAndSingle) {
    // Needs no step: main is already loaded and active when the additive load begins.
    manager().load(0);
    auto level = manager().load_async(1, LoadMode::Additive);
    world.step();
    world.step();
    ASSERT_TRUE(level->is_done());
    EXPECT_EQ(manager().scene_count(), 2);
    EXPECT_EQ(manager().active_scene().name(), "main") << "an additive load leaves the active scene";
    EXPECT_EQ(manager().scene_by_build_index(1), level->scene());

    // Kept as Refs so they can be tested after the unload, when they must read as empty.
    Ref<SceneObject> game = world.find("Game");
    Ref<Probe> probe = game->get_component<Probe>();
    auto unload = manager().unload_async(manager().scene_by_name("main"));
    EXPECT_TRUE(game) << "unloads happen in the frame's scene step";
    world.step();
    EXPECT_TRUE(unload->is_done());
    EXPECT_FALSE(game);
    EXPECT_FALSE(probe);
    EXPECT_EQ(manager().scene_count(), 1);
    // With the active scene gone, the one that remains takes its place.
    EXPECT_EQ(manager().active_scene().name(), "level");

    auto single = manager().load_async(0, LoadMode::Single);
    world.step();
    world.step();
    EXPECT_EQ(manager().scene_count(), 1);
    EXPECT_EQ(world.find("Street"), nullptr);
    EXPECT_NE(world.find("Game"), nullptr);
}

TEST_F(Loading, NewRootsJoinTheActiveScene) {
    Scene main = manager().load(0);
    SceneObject& made = world.create("Made");
    // No scene is named on creation, so the new root belongs to the active one; the count of 2
    // below is Game and Made.
    EXPECT_EQ(made.scene(), main.id);
    auto d = dump();
    EXPECT_EQ(d["scenes"][0]["objects"].size(), 2u);
}

TEST_F(Loading, MissingSceneFileFailsWithAMessage) {
    write("build.json", R"({"scenes": ["scenes/main.json", "scenes/gone.json"]})");
    ContentProblems problems;
    // The call reports failure but keeps the entry, so index 1 can still be asked for below.
    EXPECT_FALSE(manager().load_build_list(&problems));
    EXPECT_TRUE(problems.contains("scenes[1]: no scene file"));
    auto op = manager().load_async(1);
    world.step();
    EXPECT_TRUE(op->failed());
    EXPECT_TRUE(log.contains(LogLevel::Error, "gone.json"));
    // Index 7 is beyond the list, so this fails at once, without a step.
    EXPECT_TRUE(manager().load_async(7)->failed());
}

struct OutsidePath {
    const char* name;
    std::string entry;  // "<outside>", "<parent>": the absolute and the "../" path of a scene beside the folder
    const char* says;
};
void PrintTo(const OutsidePath& p, std::ostream* os) { *os << p.name; }

class BuildListPaths : public Loading, public ::testing::WithParamInterface<OutsidePath> {};

// A scene outside the content folder would load fine: only the path rule keeps it out.
TEST_P(BuildListPaths, OutsideTheContentFolderAreReportedAndNeverLoaded) {
    // A valid scene beside the temporary folder, named after it to avoid clashes.
    const fs::path outside = dir.path().parent_path() / (dir.path().filename().string() + "-outside.json");
    std::ofstream(outside) << R"({"objects": [{"name": "Intruder"}]})";
    fs::create_symlink(outside, dir / "scenes" / "link.json");
    std::string entry = GetParam().entry;
    if (entry == "<outside>") entry = outside.string();
    if (entry == "<parent>") entry = "../" + outside.filename().string();
    // The refused entry stands in the middle, so dropping it would shift level.json from index 2
    // to 1.
    write("build.json", R"({"scenes": ["scenes/main.json", ")" + entry + R"(", "scenes/level.json"]})");

    ContentProblems problems;
    EXPECT_FALSE(manager().load_build_list(&problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems.all()[0].text(), HasSubstr("scenes[1]: '" + entry + "' " + GetParam().says));
    EXPECT_EQ(manager().build_count(), 3) << "later scenes keep their build index";

    EXPECT_FALSE(manager().load(1).valid());
    EXPECT_TRUE(manager().load_async(1)->failed());
    EXPECT_TRUE(log.contains(LogLevel::Error, "build list scene 1 is not loaded"));
    // Two steps are what a good load takes to activate, so Intruder would be visible by now.
    world.step();
    world.step();
    EXPECT_EQ(world.find("Intruder"), nullptr);
    EXPECT_TRUE(manager().load(2).valid());
    fs::remove(outside);
}

INSTANTIATE_TEST_SUITE_P(Entries, BuildListPaths,
                         ::testing::Values(OutsidePath{"Parent", "<parent>", "leads outside the content folder"},
                                           OutsidePath{"Absolute", "<outside>", "is an absolute path"},
                                           OutsidePath{"Link", "scenes/link.json", "leads outside the content folder through a link"}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace engine::test
