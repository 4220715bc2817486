// The shipped reward stand in every shipped level: each gun skin's display model stands in view of
// the level's camera, fills, and the skin menu shows the gun in use on the menu stand.
#include <gtest/gtest.h>

#include "campaign/DisplayReward.h"
#include "campaign/SkinManager.h"
#include "engine/render/MeshRenderer.h"
#include "game/LevelControl.h"
#include "tests/app/ShippedLevel.h"

namespace zelk::test {
namespace {

class ShippedRewards : public ::testing::TestWithParam<const char*> {};

// Whether every renderer of `model` lies inside the camera's view.
bool in_view(engine::Camera& camera, const engine::SceneObject& model) {
    for (engine::MeshRenderer* r : model.get_components_in_children<engine::MeshRenderer>()) {
        const engine::Bounds b = r->bounds();
        for (const engine::Vec3 corner : {b.min(), b.max()}) {
            const engine::Vec3 v = camera.world_to_viewport_point(corner);
            if (v.z <= 0 || v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) return false;
        }
    }
    return true;
}

// Until the menu's routine clears the busy flag (a few seconds at most).
void settle(ShippedLevel& level) {
    for (int i = 0; i < 600 && UIControl::inst->busy(); ++i) level.frames(1);
    EXPECT_FALSE(UIControl::inst->busy());
    level.frames(2);
}

TEST_P(ShippedRewards, EveryGunStandsInViewFillsAndGoes) {
    ShippedLevel level(GetParam());
    LevelControl* runtime = GameControl::CurrentLevel();
    ASSERT_NE(runtime, nullptr);
    DisplayReward* display = runtime->displayReward.get();
    ASSERT_NE(display, nullptr) << GetParam();
    SkinManager* skins = GameControl::inst->skinManager.get();
    engine::Camera* camera = level.camera();
    ASSERT_NE(camera, nullptr);
    skins->nextRewardProgress = 8;
    for (size_t i = 1; i < skins->gunSkins.size(); ++i) {
        Skin& skin = skins->gunSkins[i];
        ASSERT_GT(display->ShowReward(true, &skin), 0) << skin.name;
        level.frames(20);
        ASSERT_NE(display->reward_script(), nullptr) << skin.name;
        EXPECT_TRUE(in_view(*camera, *display->displayed())) << skin.name << " in " << GetParam();
        EXPECT_TRUE(display->victoryGlow && display->victoryGlow->active_self()) << skin.name;
        display->HideReward(true);
        level.frames(20);
        EXPECT_EQ(display->displayed(), nullptr);
    }
    EXPECT_FALSE(level.log.contains(engine::LogLevel::Warning, "no skin found"));
}

TEST_P(ShippedRewards, TheSkinMenuShowsTheGunInUseOnTheMenuStand) {
    ShippedLevel level(GetParam());
    DisplayReward* display = GameControl::CurrentLevel()->displayReward.get();
    ASSERT_NE(display, nullptr);
    UIControl::inst->OpenSkinMenu();
    settle(level);
    EXPECT_TRUE(UIControl::inst->skinMenuUI->object().active_self());
    ASSERT_NE(display->displayed(), nullptr);
    EXPECT_EQ(display->displayed()->parent(), display->menuSkinStand.get());
    EXPECT_TRUE(in_view(*level.camera(), *display->displayed()));
    EXPECT_EQ(UIControl::inst->weaponName->text, GameControl::inst->skinManager->gunSkins[0].name);
    UIControl::inst->SkinMenuBack();
    settle(level);
    EXPECT_EQ(display->displayed(), nullptr);
    EXPECT_FALSE(UIControl::inst->skinMenuUI->object().active_self());
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedRewards, ::testing::ValuesIn(kShippedLevels));

}  // namespace
}  // namespace zelk::test
