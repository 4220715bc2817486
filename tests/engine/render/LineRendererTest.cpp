/*
 * Checks a line's points, widths and materials. Points are stored as given and turned into world
 * positions on reading, depending on useWorldSpace. Width comes from the two ends and a
 * multiplier, and material changes go to an instance of the line's own.
 */
#include "engine/render/LineRenderer.h"

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/World.h"
#include "tests/engine/math/MathTestPrint.h"
#include "tests/engine/render/RenderContent.h"

namespace engine::test {
namespace {

class Lines : public ::testing::Test {
protected:
    ContentRoot root;
    World world;
    // Uses `world`, so it must stay declared after it: members are initialised in order of
    // declaration.
    LineRenderer& line = world.create("beam").add_component<LineRenderer>();
};

TEST_F(Lines, PointsAreWorldOrLocal) {
    line.set_position(1, {0, 0, 5});
    ASSERT_EQ(line.position_count(), 2u) << "setting point 1 makes room for it";
    EXPECT_EQ(line.get_position(0), Vec3::zero());
    line.transform().set_position({1, 2, 3});
    line.transform().set_rotation(Quat::euler(0, 90, 0));
    EXPECT_EQ(line.world_position(1), (Vec3{0, 0, 5})) << "world space ignores the object";
    EXPECT_FLOAT_EQ(line.length(), 5);

    line.useWorldSpace = false;
    EXPECT_EQ(line.world_position(0), (Vec3{1, 2, 3}));
    // The point (0, 0, 5) turns to (5, 0, 0), and the object's position (1, 2, 3) is added.
    EXPECT_EQ(line.world_position(1), (Vec3{6, 2, 3})) << "forward turned 90 about y points along +x";
}

TEST_F(Lines, WidthRunsFromStartToEndTimesTheMultiplier) {
    line.startWidth = 1;
    line.endWidth = 3;
    line.widthMultiplier = 0.5f;
    // Halfway the width is (1 + 3) / 2 * 0.5 = 1. Places outside 0 to 1 take the nearer end: 2
    // gives 1.5, not 2.5.
    const struct {
        float at, width;
    } cases[] = {{0, 0.5f}, {0.5f, 1}, {1, 1.5f}, {-1, 0.5f}, {2, 1.5f}};
    for (auto c : cases) EXPECT_FLOAT_EQ(line.width_at(c.at), c.width) << "at " << c.at;
}

TEST_F(Lines, TextureScalesGoToTheLinesOwnInstance) {
    line.material = Assets::load<Material>("laser");
    line.material_instance()->set_texture_scale("_MainTex", {5, 1});
    line.material_instance()->set_texture_scale("_Noise", {2.5f, 1});
    EXPECT_EQ(line.drawn_material()->get_texture_scale("_MainTex"), (Vec2{5, 1}));
    EXPECT_EQ(line.drawn_material()->get_texture_scale("_Noise"), (Vec2{2.5f, 1}));
    EXPECT_EQ(line.material->get_texture_scale("_MainTex"), (Vec2{2, 1})) << "the shared asset keeps its own";
    EXPECT_EQ(line.drawn_material()->get_texture("_MainTex").name(), "checker") << "the scale keeps the picture";
}

}  // namespace
}  // namespace engine::test
