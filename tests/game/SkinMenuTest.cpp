// The skin menu: which gun it opens on, buying with the rising purchase counter, upgrading to
// level 10, and the buttons it ignores.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/services/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/SaveManager.h"
#include "publisher/DNKavoManager.h"
#include "tests/campaign/RewardFixture.h"

namespace zelk::test {
namespace {

using engine::Color;
using engine::prefs;

// Builds the skin menu from bare widgets and drives it through the same functions its buttons
// call. Opening and choosing run as timed routines, so open() and choose() let enough time pass
// and check that the interface is idle before a test reads the result.
class SkinMenu : public RewardFixture {
protected:
    SkinMenu() {
        game->object().add_component<DNKavoManager>();
        ui = &make_ui();
        ui->levelStartUI = &panel("Level Start");
        ui->skinMenuUI = &panel("Skin Menu");
        ui->skinMenuTryAgain = &panel("Try Again");
        // The three lists run in parallel and are indexed by gun number, so each gun needs an
        // entry in all of them.
        for (int i = 0; i < 4; ++i) {
            ui->skinMenuSelection.push_back(&panel("Frame " + std::to_string(i)));
            ui->skinMenuImages.push_back(&widget("Picture").add_component<engine::Image>());
            ui->skinMenuColors.push_back(&widget("Background").add_component<engine::Image>());
        }
        ui->skinMenuClaimButton = &widget("Claim").add_component<engine::Button>();
        ui->skinCostText = &text("Cost");
        ui->weaponName = &text("Name");
        ui->weaponLV = &text("Level");
        ui->weaponDamage = &text("Damage");
        ui->weaponSJ = &text("Upgrade");
        ui->lockSkin = &widget("Lock");
        ui->unLockSkin = &widget("Unlock");
        ui->newIndicator = &widget("New");
        level = &make_level();
        level->displayReward = display;
        frames(3);  // the level registers
    }
    // Widgets are children of the interface object and get their UIRect before the caller adds an
    // image, text or button.
    engine::SceneObject& widget(const std::string& name) {
        engine::SceneObject& o = world().create(name, &ui->object());
        o.add_component<engine::UIRect>();
        return o;
    }
    engine::Text& text(const std::string& name) { return widget(name).add_component<engine::Text>(); }
    // Being idle matters for what follows: a check made during the opening could still see the
    // previous selection.
    void open() {
        ui->OpenSkinMenu();
        seconds(1.5f);
        ASSERT_FALSE(ui->busy());
    }
    void choose(int skinNo) {
        ui->SkinSelectButton(skinNo);
        seconds(1);
        ASSERT_FALSE(ui->busy());
    }
    std::string cost() const { return ui->skinCostText->text; }
    // The tip is searched for with its quotation marks, so a longer tip that merely contains the
    // text does not count.
    bool tipped(const std::string& tip) const {
        for (const auto& e : engine::Services::events().of("publisher"))
            if (e.call == "tip" && e.args.find("\"" + tip + "\"") != std::string::npos) return true;
        return false;
    }

    UIControl* ui = nullptr;
    LevelControl* level = nullptr;
};

// Gun 2 is unlocked but unclaimed, gun 3 is claimed and in use. The unclaimed one wins: the menu
// opens on 2 and shows the first purchase price. Its picture is black until it is claimed.
TEST_F(SkinMenu, OpensOnTheSkinWaitingToBeClaimedElseOnTheGunInUse) {
    skins->gunSkins[3].unlocked = skins->gunSkins[3].claimed = true;
    skins->chosenGunSkin = 3;
    skins->gunSkins[2].unlocked = true;
    ui->SetUpSkins();
    EXPECT_TRUE(ui->newIndicator->active_self());
    EXPECT_EQ(ui->skinMenuImages[2]->color, Color::black());
    EXPECT_EQ(ui->skinMenuImages[3]->color, Color::white());
    open();
    EXPECT_EQ(ui->current_skin_button(), 2);
    EXPECT_EQ(cost(), "500");
    EXPECT_TRUE(ui->lockSkin->active_self());
    EXPECT_EQ(display->displayed()->parent(), display->menuSkinStand.get());
    EXPECT_EQ(ui->current_displayed_skin(), 2);

    // With gun 2 locked again nothing waits to be claimed, so the second opening has to fall back
    // to chosenGunSkin, which is 3.
    skins->gunSkins[2].unlocked = false;
    ui->SkinMenuBack();
    seconds(1.5f);
    EXPECT_EQ(display->displayed(), nullptr);
    open();
    EXPECT_EQ(ui->current_skin_button(), 3);
    EXPECT_EQ(ui->weaponName->text, "gun3");
    EXPECT_EQ(ui->weaponLV->text, "等级:1");
    EXPECT_EQ(ui->weaponDamage->text, "伤害:+25");
    EXPECT_EQ(ui->skinMenuColors[3]->color, ui->claimedColor);
}

// The price is 500 times the stored counter "cost", which starts at 1: 1600 - 500 leaves 1100 and
// the counter goes to 2, so the next gun costs 1000 whichever gun it is.
TEST_F(SkinMenu, BuyingCostsFiveHundredThenAThousandAndIsSaved) {
    skins->gunSkins[1].unlocked = skins->gunSkins[2].unlocked = true;
    GameControl::SetPlayerMoney(1600);
    open();
    // Guns 1 and 2 are both waiting; the lower index is opened first.
    ASSERT_EQ(ui->current_skin_button(), 1);
    ui->SkinMenuClaim();
    EXPECT_EQ(GameControl::PlayerMoney(), 1100);
    EXPECT_TRUE(skins->gunSkins[1].claimed);
    EXPECT_EQ(skins->chosenGunSkin, 1);
    EXPECT_EQ(prefs().get_int("cost", 1), 2);
    EXPECT_EQ(cost(), "210升级") << "now the upgrade of index 1 from level 1";
    EXPECT_TRUE(ui->unLockSkin->active_self());
    EXPECT_TRUE(std::filesystem::exists(SaveManager::SavePath()));
    seconds(0.3f);
    EXPECT_FLOAT_EQ(fill(), 2) << "the stand shows it owned";

    choose(2);
    EXPECT_EQ(cost(), "1000");
    // The refused attempt must change neither money nor counter. Had it raised the counter, the
    // purchase below would cost 1500 and the final value would be 4 instead of 3.
    GameControl::SetPlayerMoney(999);
    ui->SkinMenuClaim();
    EXPECT_EQ(GameControl::PlayerMoney(), 999) << "one coin short";
    EXPECT_TRUE(tipped("金币不足"));
    EXPECT_FALSE(skins->gunSkins[2].claimed);
    GameControl::SetPlayerMoney(1000);
    ui->SkinMenuClaim();
    EXPECT_EQ(GameControl::PlayerMoney(), 0);
    EXPECT_TRUE(skins->gunSkins[2].claimed);
    EXPECT_EQ(prefs().get_int("cost", 1), 3);
}

// One upgrade step: `lv` is the level before it, `cost` the price shown at that level and
// `damageAdded` the gain from this single step.
struct UpgradeCase {
    int index;
    int lv;
    int cost;
    int damageAdded;
};

// Reuses the whole menu fixture and runs the test body once for each listed UpgradeCase.
class Upgrade : public SkinMenu, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(Upgrade, CostsByLevelAndIndexUpToLevelTen) {
    const UpgradeCase c = GetParam();
    Skin& skin = skins->gunSkins[static_cast<size_t>(c.index)];
    skin.unlocked = skin.claimed = true;
    skin.set_lv(c.lv);
    // Read after the level is set, so that the later check measures this one step and does not
    // depend on the gun's base damage.
    const int damage = skin.damage();
    skins->chosenGunSkin = c.index;
    GameControl::SetPlayerMoney(c.cost - 1);
    // The gun is claimed and in use and no other gun waits to be claimed, so the menu opens on it
    // and the claim button works as the upgrade button.
    open();
    ASSERT_EQ(cost(), std::to_string(c.cost) + "升级");
    ui->SkinMenuClaim();
    EXPECT_EQ(skin.lv(), c.lv) << "one coin short";
    GameControl::SetPlayerMoney(c.cost);
    ui->SkinMenuClaim();
    EXPECT_EQ(GameControl::PlayerMoney(), 0);
    EXPECT_EQ(skin.lv(), c.lv + 1);
    EXPECT_EQ(skin.damage(), damage + c.damageAdded);
    EXPECT_TRUE(tipped("升级成功"));
    EXPECT_EQ(ui->weaponLV->text, "等级:" + std::to_string(c.lv + 1));
    // True for the case that starts at level 9. At level 10 the button is disabled and the upgrade
    // label hidden, while below that both must remain available.
    const bool top = c.lv + 1 == 10;
    EXPECT_EQ(ui->skinMenuClaimButton->interactable, !top);
    EXPECT_EQ(ui->weaponSJ->object().active_self(), !top);
    if (top) {
        EXPECT_EQ(cost(), "已拥有");
    }
}

// The prices fit 190 + 10 * (index + 1) * level: index 3 at level 5 gives 190 + 200 = 390. The
// damage gained is 5 * (index + 1) and does not depend on the level, as both cases for index 2
// show with 15.
INSTANTIATE_TEST_SUITE_P(SkinMenu, Upgrade,
                         ::testing::Values(UpgradeCase{2, 1, 220, 15}, UpgradeCase{2, 9, 460, 15},
                                           UpgradeCase{0, 1, 200, 5}, UpgradeCase{3, 5, 390, 20}));

TEST_F(SkinMenu, IgnoresTheChosenButtonAndSkinsNotUnlocked) {
    open();
    ASSERT_EQ(ui->current_skin_button(), 0);
    ui->SkinSelectButton(0);
    EXPECT_FALSE(ui->busy()) << "already chosen: nothing starts";
    ui->SkinSelectButton(2);
    // One frame gives a routine started by the tap the chance to show itself as busy.
    frames(1);
    EXPECT_FALSE(ui->busy());
    EXPECT_EQ(ui->current_skin_button(), 0);
    EXPECT_EQ(skins->chosenGunSkin, 0);
    ui->SkinMenuAddMoney();
    EXPECT_EQ(GameControl::PlayerMoney(), 0) << "no video offline";
}

}  // namespace
}  // namespace zelk::test
