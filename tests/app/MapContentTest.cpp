// The shipped campaign maps, one per funnel, each in its test scene under a level's camera at two
// screen shapes: four named districts whose every part can be filled, all in view; earlier
// districts liberated at once, the current one filling while its UFOs go, the king walking.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "campaign/MapControl.h"
#include "engine/render/FillMaterial.h"
#include "engine/render/MeshRenderer.h"
#include "tests/app/ShippedLevel.h"

namespace zelk::test {
namespace {

// Looked up once, as the tests ask for this property on the material of every district part.
const int kProgress = engine::Material::property_id(engine::fill_material::kFillProgress);

struct MapCase {
    const char* scene;
    int width, height;
    // Counted from 0 among the four districts, so 3 is the last one, where the king falls.
    int zone;  // what the scene highlights
};

class ShippedMap : public ::testing::TestWithParam<MapCase> {};

// Tests the two extreme corners of each renderer's bounds. A z of 0 or less means the corner is
// not in front of the camera, where x and y could still look valid. One corner outside is enough
// for false.
bool in_view(engine::Camera& camera, const engine::SceneObject& o) {
    for (engine::MeshRenderer* r : o.get_components_in_children<engine::MeshRenderer>()) {
        const engine::Bounds b = r->bounds();
        for (const engine::Vec3 corner : {b.min(), b.max()}) {
            const engine::Vec3 v = camera.world_to_viewport_point(corner);
            if (v.z <= 0 || v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) return false;
        }
    }
    return true;
}

// Returns the lowest fill of the district's parts, so a single part left behind shows. A part
// without a material or without the property counts as -99, and a district with no renderers gives
// 99; neither value passes the checks below.
float fill(const MapTileControl& tile) {
    float lowest = 99;
    for (engine::MeshRenderer* r : tile.object().get_components_in_children<engine::MeshRenderer>(true)) {
        const engine::Material* m = r->drawn_material(0);
        lowest = std::min(lowest, m && m->has_property(kProgress) ? m->get_float(kProgress) : -99);
    }
    return lowest;
}

TEST_P(ShippedMap, FourNamedDistrictsInViewLiberatedZoneByZone) {
    const MapCase c = GetParam();
    // The map is examined twice: first while the current district is still filling, then after 4
    // more seconds, when it must be done.
    ShippedLevel level(c.scene, c.width, c.height);  // 1.5 s into the map
    engine::SceneObject* root = level.world().find("Player/Campaign Map");
    MapControl* map = root ? root->get_component<MapControl>() : nullptr;
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->mapTiles.size(), 4u);
    EXPECT_EQ(map->isLastLevel(), c.zone == 3);
    engine::Camera* camera = level.camera();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(in_view(*camera, map->object())) << "the whole map";
    for (size_t i = 0; i < 4; ++i) {
        const MapTileControl* tile = map->mapTiles[i].get();
        ASSERT_NE(tile, nullptr);
        // The cast is needed because char may be signed. In UTF-8 a byte above 0x7F belongs to a
        // character outside ASCII.
        EXPECT_GT(static_cast<unsigned char>(tile->tileName.at(0)), 0x7F) << "a Chinese name";
        EXPECT_GT(tile->rescuedThisLevel, 0);
        EXPECT_FALSE(tile->mapUFOs.empty());
        EXPECT_GE(tile->counterWaypoints.size(), 2u);
        for (const auto& p : tile->counterWaypoints) EXPECT_TRUE(p && !p->is_child_of(tile->object())) << "not shrunk with the district";
        ASSERT_TRUE(tile->tileBot && tile->tileTop);
        EXPECT_LT(tile->tileBot->transform().position().y, tile->tileTop->transform().position().y);
        EXPECT_EQ(tile->killKing, i == 3) << "the king falls on the last district";
        // The fill is 2 for a liberated district, 0 for one not reached and between 0 and 1 for
        // the current one. With zone 2, districts 0 and 1 read 2, district 2 is part way and
        // district 3 reads 0.
        const float f = fill(*tile);
        if (static_cast<int>(i) < c.zone) {
            EXPECT_FLOAT_EQ(f, 2) << i;
        } else if (static_cast<int>(i) > c.zone) {
            EXPECT_FLOAT_EQ(f, 0) << i;
        } else {
            EXPECT_GT(f, 0) << "filling";
            EXPECT_LT(f, 1);
        }
    }
    ASSERT_NE(map->king(), nullptr);
    EXPECT_TRUE(map->king()->is_moving());
    // 240 frames, which is 4 seconds at 60 frames a second.
    level.frames(4 * 60);
    MapTileControl* current = map->HighlightedMapTile();
    EXPECT_FLOAT_EQ(fill(*current), 2);
    // The list keeps its entries after the UFOs are gone; each reference then tests false.
    for (const auto& u : current->mapUFOs) EXPECT_FALSE(u) << "every UFO shot down";
    // On the last district the king is gone at the end; on an earlier one he is still there and
    // rants.
    if (c.zone == 3)
        EXPECT_EQ(map->king(), nullptr) << "knocked over and gone";
    else
        EXPECT_TRUE(map->king() && map->king()->is_ranting());
    EXPECT_FALSE(level.log.contains(engine::LogLevel::Error, "null"));
}

// Each scene is played at 1080 by 1920 and at 1080 by 2400, since the view differs with the shape
// of the screen.
INSTANTIATE_TEST_SUITE_P(Maps, ShippedMap,
                         ::testing::Values(MapCase{"scenes/map-test.json", 1080, 1920, 2}, MapCase{"scenes/map-test.json", 1080, 2400, 2},
                                           MapCase{"scenes/map-test-b.json", 1080, 1920, 3},
                                           MapCase{"scenes/map-test-b.json", 1080, 2400, 3}));

}  // namespace
}  // namespace zelk::test
