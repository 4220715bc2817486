/*
 * Gathers the scene references and tunable values of the main interface and declares the
 * operations that act on them. Buttons enter through plain methods, which hand timed sequences to
 * private coroutines returning engine::Routine; the coroutines wait for the times that the show
 * and hide functions return. In the skin menu, uiManagerBusy ties the two halves together: an
 * entry method sets it before starting a routine, and the routine clears it at its end. The static
 * functions need no instance from the caller, and a single shared handle, inst, is declared beside
 * them.
 */
#pragma once
// The main interface's controller: every panel and widget of the main scene, the static show and
// hide operations all parts open and close panels with, the in-game indicators and the buttons of
// the level-start screen and the in-game bar.
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/math/Color.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Picture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "presentation/UITransition.h"

namespace zelk {

// These are named here just as handles, pointers or references, so declarations are enough; a
// source file that dereferences one has to include its full definition.
class UINumberUpdateAndAnim;
class UIProgressIndicator;
class ScoreRiser;
class Skin;

// One alien icon of the in-game counter with the tick shown over it once that alien is zapped.
struct AlienCounter {
    ZELK_RECORD(AlienCounter)
    AlienCounter() = default;
    // Lets a counter entry be built in one expression; the default constructor beside it leaves
    // both handles empty and the order at 0.
    AlienCounter(engine::Ref<UITransition> a, engine::Ref<UITransition> c, int order)
        : alien(a), check(c), checkOrder(order) {}
    engine::Ref<UITransition> alien;
    engine::Ref<UITransition> check;
    int checkOrder = 0;
};

class UIControl : public engine::Behaviour {
public:
    ZELK_COMPONENT(UIControl)

    static engine::Ref<UIControl> inst;

    // Level-start screen.
    engine::Ref<engine::SceneObject> skinMenuLeft;
    engine::Ref<engine::SceneObject> skinMenuRight;
    engine::Ref<UITransition> levelStartUI;
    engine::Ref<engine::SceneObject> newIndicator;
    engine::Ref<engine::SceneObject> newStart;
    engine::Ref<engine::SceneObject> settingPanel;
    // Loading.
    engine::Ref<UITransition> foregroundPanel;
    engine::Ref<UITransition> loadingMessage;
    // In game.
    engine::Ref<UITransition> inGameUI;
    engine::Ref<UITransition> findUI;
    engine::Ref<UITransition> zapUI;
    engine::Ref<engine::Text> zapTutorialText;
    engine::Ref<UITransition> rescueUI;
    engine::Ref<UINumberUpdateAndAnim> rescueNumberUpdate;
    engine::Ref<engine::SceneObject> gameTimeObj;
    engine::Ref<UITransition> AlienKingUI;
    engine::Ref<engine::Text> AlienKingTalkText;
    // Alien counter.
    std::vector<AlienCounter> alienCounters;
    engine::Ref<engine::SceneObject> counterParent;
    // Zone progress.
    std::vector<engine::Ref<UIProgressIndicator>> uiProgressIndicators;
    std::vector<engine::Ref<engine::Image>> currentZone;
    std::vector<engine::Ref<engine::Image>> nextZone;
    std::vector<engine::Ref<engine::SceneObject>> nextZoneGlow;
    std::vector<engine::AssetRef<engine::Picture>> zones;
    // Coins.
    engine::Ref<engine::Text> coinText;
    engine::Ref<UITransition> MoneyUI;
    engine::Ref<engine::SceneObject> coinAnimation;
    // Misses.
    engine::AssetRef<engine::Template> missRiser;
    int missRiserPoolSize = 3;
    // Rating.
    engine::Ref<UITransition> ratingUI_A;
    engine::Ref<UITransition> ratingUI_B;
    std::vector<engine::Ref<engine::Image>> stars;
    engine::Color unlockedColor{1, 0.8f, 0.2f, 1};
    engine::Color notRatedColor{0.6f, 0.6f, 0.6f, 1};
    int rated = 0;
    // Victory and failure.
    engine::Ref<engine::Text> districtNameText;
    // Skin menu (UIControlSkinMenu.cpp). `unlockedColor` above is also the background of a
    // buyable skin's button.
    engine::Ref<UITransition> skinMenuUI;
    // Entry i is the selection frame of gun skin i. Choosing a skin activates its own frame and
    // hides the others; empty entries are skipped.
    std::vector<engine::Ref<UITransition>> skinMenuSelection;
    // The length of this list decides how many buttons SetUpSkins draws, whatever the number of
    // skins.
    std::vector<engine::Ref<engine::Image>> skinMenuImages;
    // Button backgrounds, indexed by gun skin like the two lists above. The list may be shorter
    // than the number of skins, so it is bounds-checked before use.
    std::vector<engine::Ref<engine::Image>> skinMenuColors;
    engine::Ref<engine::Button> skinMenuClaimButton;
    engine::Ref<engine::SceneObject> skinMenuAddMoneyButton;
    engine::Ref<UITransition> skinMenuTryAgain;
    // Background of a button whose skin is already owned.
    engine::Color claimedColor{0.45f, 0.85f, 1, 1};
    // Drawn in black for a skin that is not unlocked, and for a button that has no skin behind it.
    engine::AssetRef<engine::Picture> missingSkinImage;
    // Price step in coins, not a fixed price: with 500 the first purchase costs 500, the second
    // 1000 and the third 1500.
    int skinCost = 500;
    engine::Ref<engine::Text> skinCostText;
    // Coins added when the callback of the menu's ad request runs.
    int skinAddMoney = 200;
    // Shown while the selected skin is unlocked but not yet bought; unLockSkin is its opposite, so
    // the two are switched together.
    engine::Ref<engine::SceneObject> lockSkin;
    engine::Ref<engine::SceneObject> unLockSkin;
    engine::Ref<engine::Text> weaponName;
    engine::Ref<engine::Text> weaponLV;
    engine::Ref<engine::Text> weaponDamage;
    engine::Ref<engine::Text> weaponSJ;

    // Upgrades stop here: at 10 the claim button turns non-interactable and SkinMenuClaim returns
    // before taking coins, so the last paid step is from 9 to 10.
    static constexpr int MAX_SKIN_LEVEL = 10;
    // Buying costs the purchase counter "cost" (from 1) times skinCost.
    static int SkinPurchaseCount();
    // Depends on the stored purchase counter, so it goes up for the remaining skins after each
    // purchase.
    int SkinPrice() const;
    // Cost of going from lv to lv + 1. For lv 3 and index 2 it is 3 * 3 * 10 + 190 = 280 coins;
    // index counts from 0, hence the + 1.
    static int UpgradeCost(int lv, int index) { return lv * (index + 1) * 10 + 190; }
    // Damage gained by one upgrade. It depends on the skin and not on the level: index 0 gains 5
    // each time, index 2 gains 15.
    static int UpgradeDamage(int index) { return index * 5 + 5; }
    engine::Ref<UITransition> loseUI;
    engine::Ref<UITransition> winRewardUI_TopProgress;
    engine::Ref<UITransition> winRewardUI_TopActionA;
    engine::Ref<UITransition> winRewardUI_TopActionB;
    engine::Ref<UINumberUpdateAndAnim> totalRescuedNumber;
    engine::Ref<UITransition> winRewardUI_LastLevelComplete;
    engine::Ref<UITransition> winRewardUI_Restart;
    engine::Ref<UITransition> winRewardUI_NextLevel;
    engine::Ref<UITransition> winRewardUI_Claim;
    engine::Ref<UITransition> winMoreCoin;
    engine::Ref<engine::Text> winMoreCoinText;
    engine::Ref<engine::SceneObject> moreButton;
    engine::Ref<engine::Image> coinWeaponType;
    engine::Ref<engine::Image> weaponType;
    engine::Ref<engine::Text> weaponPrice;
    engine::Ref<engine::Text> weaponGetPrice;
    engine::Ref<engine::SceneObject> rVButton;
    engine::Ref<UITransition> specialLevel;
    engine::Ref<engine::SceneObject> specialLevelMoreBtn;

    // The result is a time in seconds that coroutines pass to WaitSeconds; a caller may ignore it
    // to go on without waiting.
    static float ShowUIElement(UITransition* showUI);
    static float HideUIElement(UITransition* hideUI);
    static float ShowUIElement(const engine::Ref<UITransition>& showUI) { return ShowUIElement(showUI.get()); }
    static float HideUIElement(const engine::Ref<UITransition>& hideUI) { return HideUIElement(hideUI.get()); }
    static void UpdateNumber(UINumberUpdateAndAnim* numberToUpdate, int newNumber);
    static void SetAlienCounter(int aliens);
    static void UpdateAlienCounter(int aliensLeft);
    static void SetProgressIndicators(int progress, int zone);

    void StartLevel();
    void ReStart();
    void OnClickSetting();
    void RatingButtons(int rating);
    void UpdateDistrictName(const std::string& districtName);
    // The discounted skin offer's buttons.
    void RewardAccepted();
    void RewardRejected();
    void MissRiser(engine::Vec2 screenPos);
    void SetUpSkins();
    void OpenSkinMenu();
    void SkinSelectButton(int skinNo);
    void SkinMenuClaim();
    void SkinMenuAddMoney();
    void SkinMenuBack();
    int current_skin_button() const { return currentSkinButton; }
    int current_displayed_skin() const { return currentDisplayedSkin; }

    const std::vector<int>& counter_order() const { return counterOrder; }
    const std::vector<engine::Ref<ScoreRiser>>& miss_pool() const { return missRiserPool; }
    bool busy() const { return uiManagerBusy; }

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    engine::Routine StartLevelCR();
    // A member rather than a free function because it takes the addresses of private fields such
    // as currentSkinButton.
    static void reflect_skin_menu(engine::Fields<UIControl>& f);
    engine::Routine OpenSkinMenuCR();
    // Start it with uiManagerBusy already set; it clears the flag on both of its ways out.
    engine::Routine SelectSkinCR(int skinNo);
    engine::Routine SkinMenuBackCR();
    // Claim button, cost and weapon texts of an owned skin at its current level.
    void ShowOwnedSkin(const Skin& skin);
    void SetAlienCounterOn(int aliens);
    void UpdateAlienCounterOn(int aliensLeft);
    void SetProgressIndicatorsOn(int progress, int zone);

    engine::Ref<engine::UIRect> rect;
    std::vector<int> counterOrder;
    std::vector<engine::Ref<ScoreRiser>> missRiserPool;
    int missRiserCounter = 0;
    // Keeps menu sequences from overlapping. A path that sets it must lead to code that clears it,
    // early exits included, or the buttons that test it stop responding.
    bool uiManagerBusy = false;
    // Gun skin index chosen last, -1 before the first choice. Leaving the menu keeps it, unlike
    // currentDisplayedSkin, which goes back to -1.
    int currentSkinButton = -1;
    int currentDisplayedSkin = -1;  // gun skin index on the reward display, -1 for none
};


}  // namespace zelk
