// The skin menu of the main interface: one button per gun skin, the chosen gun on the level's
// reward display, buying and upgrading with coins.
#include <algorithm>
#include <climits>
#include <string>

#include "campaign/DisplayReward.h"
#include "campaign/SkinManager.h"
#include "engine/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Scalar.h"
#include "engine/services/Prefs.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "game/LevelManager.h"
#include "game/SaveManager.h"
#include "game/UIControl.h"
#include "publisher/DNKavoManager.h"

namespace zelk {

using namespace engine;

namespace {

// The preference holds a purchase counter, not an amount of coins; SkinPrice turns it into a
// price.
constexpr const char* kCostKey = "cost";

// Null until a GameControl exists, so callers test the result before using it.
SkinManager* skin_manager() { return GameControl::inst ? GameControl::inst->skinManager.get() : nullptr; }
Skin* gun_skin(int skinNo) {
    SkinManager* skins = skin_manager();
    return skins ? skins->GetGunSkin(skinNo) : nullptr;
}
// Looked up afresh at each use, because the current level can be absent or change while a
// coroutine waits.
DisplayReward* display() {
    LevelControl* level = GameControl::CurrentLevel();
    return level ? level->displayReward.get() : nullptr;
}
DNKavoManager* facade() { return DNKavoManager::instance.get(); }
void show_tip(std::string_view tip) {
    if (DNKavoManager* ads = facade()) ads->ShowTip(tip);
}
// An empty handle is skipped, so a scene may leave out some of the menu's texts.
void set_text(const Ref<Text>& text, std::string value) {
    if (text) text->text = std::move(value);
}
void set_active(const Ref<SceneObject>& o, bool active) {
    if (o) o->set_active(active);
}

}  // namespace

// Each string is paired by hand with a member pointer, and the compiler does not check that the
// two agree. Renaming a member therefore leaves its string as it was.
void UIControl::reflect_skin_menu(Fields<UIControl>& f) {
    f.field("skinMenuUI", &UIControl::skinMenuUI)
        .field("skinMenuSelection", &UIControl::skinMenuSelection)
        .field("skinMenuImages", &UIControl::skinMenuImages)
        .field("skinMenuColors", &UIControl::skinMenuColors)
        .field("skinMenuClaimButton", &UIControl::skinMenuClaimButton)
        .field("skinMenuAddMoneyButton", &UIControl::skinMenuAddMoneyButton)
        .field("skinMenuTryAgain", &UIControl::skinMenuTryAgain)
        .field("claimedColor", &UIControl::claimedColor)
        .field("missingSkinImage", &UIControl::missingSkinImage)
        .state("currentSkinButton", &UIControl::currentSkinButton)
        .state("currentDisplayedSkin", &UIControl::currentDisplayedSkin)
        .field("skinCost", &UIControl::skinCost)
        .field("skinCostText", &UIControl::skinCostText)
        .field("skinAddMoney", &UIControl::skinAddMoney)
        .field("lockSkin", &UIControl::lockSkin)
        .field("unLockSkin", &UIControl::unLockSkin)
        .field("weaponName", &UIControl::weaponName)
        .field("weaponLV", &UIControl::weaponLV)
        .field("weaponDamage", &UIControl::weaponDamage)
        .field("weaponSJ", &UIControl::weaponSJ);
    f.action("OpenSkinMenu", &UIControl::OpenSkinMenu)
        .action("SkinSelectButton", &UIControl::SkinSelectButton)
        .action("SkinMenuClaim", &UIControl::SkinMenuClaim)
        .action("SkinMenuAddMoney", &UIControl::SkinMenuAddMoney)
        .action("SkinMenuBack", &UIControl::SkinMenuBack);
}

// A damaged preference below 1 still charges the first price.
int UIControl::SkinPurchaseCount() { return std::max(1, prefs().get_int(kCostKey, 1)); }

// Multiplies in 64 bits so that a large counter cannot overflow int, then clamps. Counter 3 with
// skinCost 500 gives 1500; a negative skinCost gives 0.
int UIControl::SkinPrice() const {
    const long long price = static_cast<long long>(SkinPurchaseCount()) * skinCost;
    return static_cast<int>(std::clamp<long long>(price, 0, INT_MAX));
}

// Redraws the buttons from the skins' unlocked and claimed flags, so run it again whenever those
// change. The new-skin indicator lights when at least one skin with a button is unlocked but
// unclaimed.
void UIControl::SetUpSkins() {
    bool waiting = false;
    for (size_t i = 0; i < skinMenuImages.size(); ++i) {
        Image* image = skinMenuImages[i].get();
        const Skin* skin = gun_skin(static_cast<int>(i));
        if (skin && skin->unlocked) {
            if (skin->claimed) {
                if (image) image->picture = skin->unlockedImage, image->color = Color::white();
            } else {
                // The comma joins both assignments under the one null test. Setting waiting stays
                // outside it, so a missing image does not hide the indicator.
                if (image) image->picture = skin->lockedImage, image->color = Color::black();
                waiting = true;
            }
        } else if (image) {
            image->picture = missingSkinImage;
            image->color = Color::black();
        }
    }
    set_active(newIndicator, waiting);
}

// The busy flag goes up before the routine starts, so a second press during the opening is
// dropped. It is cleared at the end of SelectSkinCR, which OpenSkinMenuCR starts last.
void UIControl::OpenSkinMenu() {
    if (uiManagerBusy) return;
    uiManagerBusy = true;
    set_active(newStart, false);
    start_routine(OpenSkinMenuCR());
}

Routine UIControl::OpenSkinMenuCR() {
    if (DNKavoManager* ads = facade()) ads->CheckAdReady("shop_mfzs", skinMenuAddMoneyButton.get());
    // Set before the menu appears, so it does not open with an old price; SelectSkinCR then
    // replaces the text to suit the chosen skin.
    set_text(skinCostText, std::to_string(SkinPrice()));
    co_await WaitSeconds{HideUIElement(levelStartUI)};
    if (DNKavoManager* ads = facade()) {
        ads->OnHideKavo();
        ads->OnShowAdPlaque("sign_game", LevelManager::CurrentLevelNo());
    }
    co_await WaitSeconds{ShowUIElement(skinMenuUI)};
    int first = -1;
    // Prefers the first skin that can be bought: with skins 0 and 1 claimed and 2 unlocked but
    // unclaimed, it picks 2. With none waiting it falls back to the gun in use.
    if (SkinManager* skins = skin_manager()) {
        for (size_t i = 0; i < skins->gunSkins.size() && first < 0; ++i)
            if (skins->gunSkins[i].unlocked && !skins->gunSkins[i].claimed) first = static_cast<int>(i);
        if (first < 0) first = skins->chosenGunSkin;
    }
    // Called directly, since SkinSelectButton would refuse while the flag is set. Without a skin
    // manager, first is still -1, and SelectSkinCR finds no skin and just releases the flag.
    start_routine(SelectSkinCR(first));
}

// Pressing the current button again does nothing, which avoids hiding and showing the same gun.
void UIControl::SkinSelectButton(int skinNo) {
    if (uiManagerBusy || skinNo == currentSkinButton) return;
    uiManagerBusy = true;
    start_routine(SelectSkinCR(skinNo));
}

// Fills the panel for an owned gun. With lv 3 and index 1 the button offers the upgrade for 3 * 2
// * 10 + 190 = 250 coins and the effect line promises 10 damage.
void UIControl::ShowOwnedSkin(const Skin& skin) {
    const int lv = skin.lv();
    if (skinMenuClaimButton) skinMenuClaimButton->object().set_active(true);
    if (lv < MAX_SKIN_LEVEL) {
        set_text(skinCostText, std::to_string(UpgradeCost(lv, skin.index)) + "升级");
        if (skinMenuClaimButton) skinMenuClaimButton->interactable = true;
    } else {
        set_text(skinCostText, "已拥有");
        if (skinMenuClaimButton) skinMenuClaimButton->interactable = false;
    }
    set_text(weaponName, skin.name);
    set_text(weaponDamage, "伤害:+" + std::to_string(skin.damage()));
    set_text(weaponLV, "等级:" + std::to_string(lv));
    if (weaponSJ) {
        weaponSJ->object().set_active(lv < MAX_SKIN_LEVEL);
        weaponSJ->text = "升级效果:伤害+" + std::to_string(UpgradeDamage(skin.index));
    }
    set_active(lockSkin, false);
    set_active(unLockSkin, true);
}

// Updates frames, texts and colours at once, then swaps the displayed gun with waits between. The
// flag stays set throughout, so a second selection cannot mix with this one.
Routine UIControl::SelectSkinCR(int skinNo) {
    Skin* skin = gun_skin(skinNo);
    if (!skin || !skin->unlocked) {
        // The caller set the flag, so it must be released on this exit too.
        uiManagerBusy = false;
        co_return;
    }
    currentSkinButton = skinNo;
    HideUIElement(skinMenuTryAgain);
    for (size_t i = 0; i < skinMenuSelection.size(); ++i) {
        UITransition* frame = skinMenuSelection[i].get();
        if (!frame) continue;
        if (static_cast<int>(i) == skinNo)
            frame->object().set_active(true);
        else
            frame->HideUIElement();
    }
    Image* background = skinNo < static_cast<int>(skinMenuColors.size()) ? skinMenuColors[static_cast<size_t>(skinNo)].get() : nullptr;
    // An owned gun is also passed to the skin manager as the choice; an unowned one is only
    // previewed, with its purchase price on the button.
    if (skin->claimed) {
        if (background) background->color = claimedColor;
        if (SkinManager* skins = skin_manager()) skins->MenuChooseSkin(skinNo, false);
        ShowOwnedSkin(*skin);
    } else {
        // The texts of an earlier choice would describe another gun.
        set_text(weaponName, skin->name);
        set_text(weaponLV, "");
        set_text(weaponDamage, "");
        if (weaponSJ) weaponSJ->object().set_active(false);
        set_active(lockSkin, true);
        set_active(unLockSkin, false);
        set_text(skinCostText, std::to_string(SkinPrice()));
        if (background) background->color = unlockedColor;
        if (skinMenuClaimButton) {
            // The gun selected before may have been at the top level, which leaves this button
            // disabled.
            skinMenuClaimButton->interactable = true;
            skinMenuClaimButton->object().set_active(true);
        }
    }
    if (DisplayReward* shown = display()) {
        // The old gun has to be gone before the new one is shown. On the first selection after
        // opening, nothing is displayed and this step is skipped.
        if (currentDisplayedSkin >= 0) {
            shown->DemonstrateFirePower(true);
            co_await WaitSeconds{shown->HideReward(false)};
            co_await NextFrame{};
        }
    }
    // The skin manager's array may have been replaced while we waited.
    skin = gun_skin(skinNo);
    // The level is asked for its display again here, and once more after the next wait, because a
    // pointer taken before a wait may no longer be valid.
    if (DisplayReward* shown = display(); shown && skin) {
        co_await WaitSeconds{shown->ShowReward(false, skin)};
        if ((shown = display())) shown->DemonstrateFirePower(true);
    }
    uiManagerBusy = false;
    currentDisplayedSkin = skin ? skinNo : -1;
}

// One button serves two purposes: for a claimed skin it buys an upgrade, for an unclaimed one the
// skin itself. Both compare the coins with the cost before taking them, and having exactly the
// cost is enough.
void UIControl::SkinMenuClaim() {
    Skin* skin = gun_skin(currentSkinButton);
    if (!skin || !skin->unlocked) return;
    const int money = GameControl::PlayerMoney();
    if (skin->claimed) {
        const int lv = skin->lv();
        if (lv >= MAX_SKIN_LEVEL) return;
        // With lv 2 and index 0 this is 2 * 1 * 10 + 190 = 210, so 300 coins become 90 and the
        // damage grows by 5.
        const int cost = UpgradeCost(lv, skin->index);
        if (money < cost) {
            show_tip("金币不足");
            return;
        }
        GameControl::SetPlayerMoney(money - cost);
        if (DNKavoManager* ads = facade()) ads->OnShowAdPlaque("extra_fail", LevelManager::CurrentLevelNo());
        skin->set_lv(lv + 1);
        skin->set_damage(saturating_add(skin->damage(), UpgradeDamage(skin->index)));
        ShowOwnedSkin(*skin);
        show_tip("升级成功");
        return;
    }
    const int price = SkinPrice();
    if (money < price) {
        show_tip("金币不足");
        return;
    }
    // Tested before the coins are taken, so a press refused here costs nothing.
    if (uiManagerBusy) return;
    GameControl::SetPlayerMoney(money - price);
    uiManagerBusy = true;
    // Comes before SetUpSkins, which redraws the buttons from the claimed flags.
    if (SkinManager* skins = skin_manager()) skins->MenuChooseSkin(currentSkinButton, true);
    if (currentSkinButton < static_cast<int>(skinMenuColors.size()))
        if (Image* background = skinMenuColors[static_cast<size_t>(currentSkinButton)].get()) background->color = claimedColor;
    if (DisplayReward* shown = display()) shown->SkinMenuSetClaimed(true, true, true);
    SetUpSkins();
    SaveManager::SaveSettings();
    uiManagerBusy = false;
    // Raised after the price was worked out and paid, so this purchase costs the old price and the
    // next one a step more: 500 first, then 1000.
    prefs().set_int(kCostKey, saturating_add(SkinPurchaseCount(), 1));
    ShowOwnedSkin(*skin);
}

void UIControl::SkinMenuAddMoney() {
    DNKavoManager* ads = facade();
    if (!ads) return;
    // Copied so that the callback holds a number and not this object. The balance is read when the
    // callback runs, so coins spent in the meantime are not given back.
    const int add = skinAddMoney;
    ads->OnShowAd("shop_mfzs", [add] { GameControl::SetPlayerMoney(saturating_add(GameControl::PlayerMoney(), add)); });
}

void UIControl::SkinMenuBack() {
    if (uiManagerBusy) return;
    uiManagerBusy = true;
    start_routine(SkinMenuBackCR());
}

Routine UIControl::SkinMenuBackCR() {
    if (currentDisplayedSkin >= 0) {
        if (DisplayReward* shown = display()) co_await WaitSeconds{shown->HideReward(false)};
        // Tells the next opening that no gun needs hiding first.
        currentDisplayedSkin = -1;
    }
    co_await WaitSeconds{HideUIElement(skinMenuUI)};
    co_await WaitSeconds{ShowUIElement(levelStartUI)};
    const LevelControl* level = GameControl::CurrentLevel();
    // The left skin button is switched off when GetSpecialLevel is 0 or the level is an action
    // level; otherwise the object is handed to the ad check.
    if (GameControl::GetSpecialLevel() == 0 || (level && level->isActionLevel))
        set_active(skinMenuLeft, false);
    else if (DNKavoManager* ads = facade())
        ads->CheckAdReady("skin_mfzs", skinMenuLeft.get());
    if (DNKavoManager* ads = facade()) {
        ads->ShowAdBanner();
        ads->OnShowKavo();
    }
    // Released after the start screen is back, so the menu cannot be reopened halfway through the
    // change.
    uiManagerBusy = false;
}

}  // namespace zelk
