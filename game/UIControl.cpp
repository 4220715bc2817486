/*
 * Connects game state to the on-screen interface: it shows and hides panels, fills in the alien
 * counter and zone progress, and handles the start, restart, rating and reward buttons. One
 * instance is claimed in awake, and the static counter and progress calls forward to it, doing
 * nothing while there is none. Starting a level is a coroutine guarded by uiManagerBusy, which
 * StartLevel sets and both the coroutine and ReStart clear. The alien counter works in two steps:
 * setting it builds counterOrder, and later updates read that order to place the check marks.
 */
#include "game/UIControl.h"

#include <algorithm>

#include "engine/content/Template.h"
#include "engine/core/Screen.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "game/LevelManager.h"
#include "presentation/ScoreRiser.h"
#include "presentation/UINumberUpdateAndAnim.h"
#include "presentation/UIProgressIndicator.h"
#include "presentation/UITransition.h"
#include "publisher/DNKavoManager.h"
#include "publisher/HongbaoCtrl.h"

namespace zelk {

using namespace engine;

Ref<UIControl> UIControl::inst;

void AlienCounter::reflect(Fields<AlienCounter>& f) {
    f.field("alien", &AlienCounter::alien).field("check", &AlienCounter::check).field("checkOrder", &AlienCounter::checkOrder);
}

void UIControl::reflect(Fields<UIControl>& f) {
    f.state("rect", &UIControl::rect)
        .field("skinMenuLeft", &UIControl::skinMenuLeft)
        .field("skinMenuRight", &UIControl::skinMenuRight)
        .field("levelStartUI", &UIControl::levelStartUI)
        .field("newIndicator", &UIControl::newIndicator)
        .field("newStart", &UIControl::newStart)
        .field("settingPanel", &UIControl::settingPanel)
        .field("foregroundPanel", &UIControl::foregroundPanel)
        .field("loadingMessage", &UIControl::loadingMessage)
        .field("inGameUI", &UIControl::inGameUI)
        .field("findUI", &UIControl::findUI)
        .field("zapUI", &UIControl::zapUI)
        .field("zapTutorialText", &UIControl::zapTutorialText)
        .field("rescueUI", &UIControl::rescueUI)
        .field("rescueNumberUpdate", &UIControl::rescueNumberUpdate)
        .field("gameTimeObj", &UIControl::gameTimeObj)
        .field("AlienKingUI", &UIControl::AlienKingUI)
        .field("AlienKingTalkText", &UIControl::AlienKingTalkText)
        .field("alienCounters", &UIControl::alienCounters)
        .state("counterOrder", &UIControl::counterOrder)
        .field("counterParent", &UIControl::counterParent)
        .field("uiProgressIndicators", &UIControl::uiProgressIndicators)
        .field("currentZone", &UIControl::currentZone)
        .field("nextZone", &UIControl::nextZone)
        .field("nextZoneGlow", &UIControl::nextZoneGlow)
        .field("zones", &UIControl::zones)
        .field("coinText", &UIControl::coinText)
        .field("MoneyUI", &UIControl::MoneyUI)
        .field("coinAnimation", &UIControl::coinAnimation)
        .field("missRiser", &UIControl::missRiser)
        .state("missRiserPool", &UIControl::missRiserPool)
        .field("missRiserPoolSize", &UIControl::missRiserPoolSize)
        .state("missRiserCounter", &UIControl::missRiserCounter)
        .field("ratingUI_A", &UIControl::ratingUI_A)
        .field("ratingUI_B", &UIControl::ratingUI_B)
        .field("stars", &UIControl::stars)
        .field("unlockedColor", &UIControl::unlockedColor)
        .field("notRatedColor", &UIControl::notRatedColor)
        .field("rated", &UIControl::rated)
        .field("districtNameText", &UIControl::districtNameText)
        .field("loseUI", &UIControl::loseUI)
        .field("winRewardUI_TopProgress", &UIControl::winRewardUI_TopProgress)
        .field("winRewardUI_TopActionA", &UIControl::winRewardUI_TopActionA)
        .field("winRewardUI_TopActionB", &UIControl::winRewardUI_TopActionB)
        .field("totalRescuedNumber", &UIControl::totalRescuedNumber)
        .field("winRewardUI_LastLevelComplete", &UIControl::winRewardUI_LastLevelComplete)
        .field("winRewardUI_Restart", &UIControl::winRewardUI_Restart)
        .field("winRewardUI_NextLevel", &UIControl::winRewardUI_NextLevel)
        .field("winRewardUI_Claim", &UIControl::winRewardUI_Claim)
        .field("winMoreCoin", &UIControl::winMoreCoin)
        .field("winMoreCoinText", &UIControl::winMoreCoinText)
        .field("moreButton", &UIControl::moreButton)
        .field("coinWeaponType", &UIControl::coinWeaponType)
        .field("weaponType", &UIControl::weaponType)
        .field("weaponPrice", &UIControl::weaponPrice)
        .field("weaponGetPrice", &UIControl::weaponGetPrice)
        .field("rVButton", &UIControl::rVButton)
        .field("specialLevel", &UIControl::specialLevel)
        .field("specialLevelMoreBtn", &UIControl::specialLevelMoreBtn)
        .state("uiManagerBusy", &UIControl::uiManagerBusy);
    reflect_skin_menu(f);
    f.action("StartLevel", &UIControl::StartLevel)
        .action("ReStart", &UIControl::ReStart)
        .action("OnClickSetting", &UIControl::OnClickSetting)
        .action("RatingButtons", &UIControl::RatingButtons)
        .action("UpdateDistrictName", &UIControl::UpdateDistrictName)
        .action("RewardAccepted", &UIControl::RewardAccepted)
        .action("RewardRejected", &UIControl::RewardRejected);
}
ZELK_REGISTER(UIControl)

void UIControl::awake() {
    // An instance that fails to claim the slot stops here and builds no pool.
    if (!claim_single_instance(inst, *this)) return;
    rect = object().get_component<UIRect>();
    if (!missRiser) {
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "Miss Riser Missing", to_string());
        Log::error("missRiser missing");
        return;
    }
    // The copies are made up front and kept inactive so that MissRiser can reuse them in turn. A
    // copy that cannot be made is skipped, so the pool may end up shorter than missRiserPoolSize.
    for (int i = 0; i < missRiserPoolSize; ++i) {
        SceneObject* copy = instantiate(*missRiser, &object());
        if (!copy) continue;
        missRiserPool.push_back(copy->get_component<ScoreRiser>());
        copy->set_active(false);
    }
}

void UIControl::start() {
    HideUIElement(inGameUI);
    if (DNKavoManager::GetChannel("opposd")) HongbaoCtrl::CheckShowHongbao();
}

void UIControl::update() {
    // The balance is polled every frame, so code that changes the money does not have to refresh
    // this text.
    if (coinText && GameControl::inst) coinText->text = std::to_string(GameControl::PlayerMoney());
}

// Returns how long the transition takes so that a caller can wait for it. A null element is
// reported and gives 0, which adds no delay to such a wait.
float UIControl::ShowUIElement(UITransition* showUI) {
    if (!showUI) {
        Log::info("ui is null");
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "UI is null", "UIControl.ShowUIElement");
        return 0;
    }
    showUI->object().set_active(true);
    return showUI->TotalTransitionTime(true);
}

float UIControl::HideUIElement(UITransition* hideUI) {
    if (!hideUI) {
        Log::info("ui is null");
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "UI is null", "UIControl.HideUIElement");
        return 0;
    }
    hideUI->HideUIElement();
    return hideUI->TotalTransitionTime(false);
}

// A number that is not active in the hierarchy is left unchanged, with a warning; the new value is
// not stored for later.
void UIControl::UpdateNumber(UINumberUpdateAndAnim* numberToUpdate, int newNumber) {
    if (!numberToUpdate) return;
    if (numberToUpdate->object().active_in_hierarchy())
        numberToUpdate->UpdateText(newNumber);
    else
        Log::warning(numberToUpdate->to_string(), "is not active");
}

void UIControl::SetAlienCounter(int aliens) {
    if (inst) inst->SetAlienCounterOn(aliens);
}
void UIControl::UpdateAlienCounter(int aliensLeft) {
    if (inst) inst->UpdateAlienCounterOn(aliensLeft);
}
void UIControl::SetProgressIndicators(int progress, int zone) {
    if (inst) inst->SetProgressIndicatorsOn(progress, zone);
}

// Shows the first icons, one per alien, hides the rest, then fills counterOrder with icon indices
// sorted by rising checkOrder. Three icons with checkOrder 2, 0 and 1 and three aliens give {1, 2,
// 0}.
void UIControl::SetAlienCounterOn(int aliens) {
    if (counterParent) counterParent->set_active(true);
    for (size_t i = 0; i < alienCounters.size(); ++i) {
        AlienCounter& c = alienCounters[i];
        if (static_cast<int>(i) < aliens) {
            if (c.alien) c.alien->object().set_active(true);
            if (c.check) c.check->object().set_active(false);
        } else if (c.alien) {
            c.alien->HideUIElement();
        }
    }
    // Limited to the icons that exist: 7 aliens with 5 icons give 5 positions, and a negative
    // count gives none.
    const int positions = std::max(0, std::min(aliens, static_cast<int>(alienCounters.size())));
    // A position that no eligible counter fills refers to none (-1) and is skipped later.
    counterOrder.assign(static_cast<size_t>(positions), -1);
    // Each pass takes the smallest checkOrder above the previous one. Starting at -1 means a
    // negative checkOrder is not picked.
    int last = -1;
    for (int k = 0; k < positions; ++k) {
        int pick = -1;
        for (size_t i = 0; i < alienCounters.size(); ++i) {
            const AlienCounter& c = alienCounters[i];
            // An icon whose hide has just started is still active; it is not one of the level's aliens.
            if (!c.alien || !c.alien->object().active_in_hierarchy() || !c.alien->enabled() || !c.alien->show) continue;
            if (c.checkOrder <= last) continue;
            // On a tie the later icon wins, and the strict test against last then drops the other
            // one. Orders 1, 1 and 3 with three aliens give {1, 2, -1}, so checkOrder values
            // should be distinct if every icon is to be checked.
            if (pick < 0 || c.checkOrder <= alienCounters[static_cast<size_t>(pick)].checkOrder) pick = static_cast<int>(i);
        }
        // No larger checkOrder is left, so further passes would find nothing either; the remaining
        // positions keep their -1.
        if (pick < 0) break;
        counterOrder[static_cast<size_t>(k)] = pick;
        last = alienCounters[static_cast<size_t>(pick)].checkOrder;
    }
}

void UIControl::UpdateAlienCounterOn(int aliensLeft) {
    for (size_t k = 0; k < counterOrder.size(); ++k) {
        const int index = counterOrder[k];
        if (index < 0 || index >= static_cast<int>(alienCounters.size())) continue;
        const Ref<UITransition>& check = alienCounters[static_cast<size_t>(index)].check;
        // Checks fill from the end of the order. With counterOrder {1, 2, 0} and two aliens left,
        // only position 2 passes, so icon 0 is checked; with none left all three are. A check is
        // also switched off again if the count goes back up.
        if (check) check->object().set_active(static_cast<int>(k) >= aliensLeft);
    }
}

void UIControl::SetProgressIndicatorsOn(int progress, int zone) {
    for (const Ref<UIProgressIndicator>& dot : uiProgressIndicators)
        if (dot) {
            dot->currentPosition = progress;
            // A dot that is showing redraws now; the others redraw when they are enabled.
            if (dot->object().active_in_hierarchy()) dot->SetIndicator();
        }
    // The glow comes on from progress 6 upwards and goes off again at 5 or less.
    for (const Ref<SceneObject>& glow : nextZoneGlow)
        if (glow) glow->set_active(progress > 5);
    // An index outside the list uses the fallback, and an empty picture results if that is outside
    // too. With three zones and zone 2, the current picture is zones[2], while the next asks for 3
    // and falls back to zones[1].
    auto picture = [&](int i, int fallback) -> AssetRef<Picture> {
        if (i >= 0 && i < static_cast<int>(zones.size())) return zones[static_cast<size_t>(i)];
        return fallback < static_cast<int>(zones.size()) ? zones[static_cast<size_t>(fallback)] : AssetRef<Picture>();
    };
    for (const Ref<Image>& image : currentZone)
        if (image) image->picture = picture(zone, 0);
    for (const Ref<Image>& image : nextZone)
        if (image) image->picture = picture(zone + 1, 1);
}

void UIControl::StartLevel() {
    Log::error("Start");
    if (uiManagerBusy) return;
    if (GameControl::inst) GameControl::inst->LevelMoney = 0;
    // Set before the coroutine starts, so a second press during the transition neither resets the
    // level money again nor starts the level twice.
    uiManagerBusy = true;
    if (newStart) newStart->set_active(false);
    start_routine(StartLevelCR());
}

// The in-game panel opens at once, while the level itself waits for the start panel to finish
// hiding. The busy flag is released before RunLevel, and ReStart can stop this routine during the
// wait.
Routine UIControl::StartLevelCR() {
    ShowUIElement(inGameUI);
    if (DNKavoManager::instance) DNKavoManager::instance->OnHideKavo();
    co_await WaitSeconds{HideUIElement(levelStartUI)};
    uiManagerBusy = false;
    if (GameControl::inst) GameControl::inst->RunLevel();
}

void UIControl::ReStart() {
    GameControl* game = GameControl::inst.get();
    // While the sequencer changes levels there is no level to restart, and a second load would
    // race the first.
    if (game && game->levelManager && !LevelManager::SceneLoaded()) return;
    if (DNKavoManager::instance) DNKavoManager::instance->OnShowAdPlaqueNoOppo("game_out", LevelManager::CurrentLevelNo());
    HideUIElement(inGameUI);
    HideUIElement(rescueUI);
    if (gameTimeObj) gameTimeObj->set_active(false);
    // Also cancels a pending StartLevelCR, which would otherwise go on to run the level that is
    // being left.
    stop_all_routines();
    // A start routine stopped here would leave the buttons ignored for good.
    uiManagerBusy = false;
    if (!game) return;
    game->StopAll();
    game->HideOutcomeUI();
    GameControl::SetMode(GameMode::Waiting);
    // mainToSpecial is an input to the reload, so it has to be cleared afterwards; clearing it
    // first would lose the request.
    if (game->levelManager) game->levelManager->ReloadScene(game->mainToSpecial, true);
    game->mainToSpecial = false;
}

void UIControl::OnClickSetting() {
    if (newStart) newStart->set_active(false);
    if (settingPanel) settingPanel->set_active(true);
}

// A rating of 3 colours stars 0 to 2 as unlocked and the rest as not rated; 0 clears them all.
void UIControl::RatingButtons(int rating) {
    for (size_t i = 0; i < stars.size(); ++i)
        if (stars[i]) stars[i]->color = static_cast<int>(i) < rating ? unlockedColor : notRatedColor;
    rated = rating;
}

void UIControl::UpdateDistrictName(const std::string& districtName) {
    if (districtNameText) districtNameText->text = districtName;
}

void UIControl::RewardAccepted() {
    // The price is read back from the label, so the amount charged is the one on display. Without
    // a label it is 0.
    const int price = weaponGetPrice ? GameControl::ReadWholeNumber(weaponGetPrice->text) : 0;
    DNKavoManager* facade = DNKavoManager::instance.get();
    // Checked before any ad is shown. A balance equal to the price is enough.
    if (GameControl::PlayerMoney() < price) {
        if (facade) facade->ShowTip("金币不足");
        return;
    }
    // The callback may run after this function has returned, so it holds its own copy of the
    // price. The balance is read again at the moment of charging: 500 coins and a price of 200
    // leave 300. Without a facade there is no ad, and the callback runs at once.
    auto paid = [price] {
        GameControl::RewardAccepted(true);
        GameControl::SetPlayerMoney(GameControl::PlayerMoney() - price);
    };
    if (facade)
        facade->OnShowAd("dj_mfzs", paid);
    else
        paid();
}

void UIControl::RewardRejected() {
    if (DNKavoManager::instance) DNKavoManager::instance->OnShowAdPlaqueNoOppo("level_up", LevelManager::CurrentLevelNo());
    GameControl::RewardAccepted(false);
}

void UIControl::MissRiser(Vec2 screenPos) {
    if (missRiserPool.empty()) return;
    // Steps round the pool: with a size of 3 the counter goes 0, 1, 2 and back to 0, so a new miss
    // takes the riser that has gone longest without use.
    missRiserCounter = missRiserCounter + 1 >= missRiserPoolSize ? 0 : missRiserCounter + 1;
    // The counter wraps at the configured size, which can exceed the number of copies made; a turn
    // that lands past the end shows nothing.
    if (missRiserCounter >= static_cast<int>(missRiserPool.size())) return;
    ScoreRiser* riser = missRiserPool[static_cast<size_t>(missRiserCounter)].get();
    if (!riser) return;
    riser->object().set_active(true);
    Vec2 at = screenPos;
    // Scales screen pixels to the size of this object's rectangle. On a 1080 by 1920 screen with a
    // 540 by 960 rectangle, (270, 960) becomes (135, 480). Without a rectangle or a positive
    // screen size the point is used as given, which also avoids dividing by zero.
    if (rect && Screen::width() > 0 && Screen::height() > 0) {
        const Vec2 size = rect->size();
        at = {screenPos.x * size.x / static_cast<float>(Screen::width()),
              screenPos.y * size.y / static_cast<float>(Screen::height())};
    }
    riser->InitializeRiser(at, "未击中", 64);
}

}  // namespace zelk
