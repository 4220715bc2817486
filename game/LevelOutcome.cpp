// The game controller's outcome flow: what follows a won or lost level, up to the next scene.
#include <algorithm>
#include <charconv>
#include <string>

#include "campaign/DisplayReward.h"
#include "campaign/MapControl.h"
#include "campaign/SkinManager.h"
#include "characters/AlienKing.h"
#include "engine/Engine.h"
#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/external/Haptics.h"
#include "engine/external/Services.h"
#include "engine/input/Input.h"
#include "engine/math/Scalar.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/Prefs.h"
#include "engine/tween/Tween.h"
#include "game/Arrow.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "game/LevelManager.h"
#include "game/UIControl.h"
#include "presentation/AudioManager.h"
#include "presentation/UINumberUpdateAndAnim.h"
#include "presentation/UITransition.h"
#include "publisher/DNKavoManager.h"

namespace zelk {

using namespace engine;

namespace {

// Turns a 0-based level into a 1-based analytics name padded to three digits: 6 becomes
// "level007". Longer numbers are kept whole, so 1233 becomes "level1234".
std::string level_id(int levelNo) {
    std::string number = std::to_string(levelNo + 1);
    if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
    return "level" + number;
}

void set_active(const Ref<SceneObject>& o, bool active) {
    if (o) o->set_active(active);
}

// Switches the object off directly instead of through HideUIElement, so a second press in the same
// frame already finds the button gone.
void deactivate(const Ref<UITransition>& panel) {
    if (panel) panel->object().set_active(false);
}

bool showing(const Ref<UITransition>& panel) { return panel && panel->object().active_self(); }

// The coin panel's buttons pay once: the first press takes them away.
bool coin_buttons_showing(const UIControl& ui) {
    // With neither button in the UI there is nothing to record an earlier press, so the payout is
    // allowed to go ahead.
    if (!ui.winRewardUI_NextLevel && !ui.winRewardUI_Restart) return true;
    return showing(ui.winRewardUI_NextLevel) || showing(ui.winRewardUI_Restart);
}

Arrow* coin_arrow() {
    UIControl* ui = UIControl::inst.get();
    return ui && ui->winMoreCoin ? ui->winMoreCoin->object().get_component_in_children<Arrow>(true) : nullptr;
}

}  // namespace

// Reads the digits at the front and ignores what follows: "120 coins" gives 120. Text that is
// empty, starts with a space or a plus sign, or does not fit an int gives 0.
int GameControl::ReadWholeNumber(std::string_view text) {
    int value = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() ? value : 0;
}

int GameControl::OfferPrice(std::string_view price) {
    // Whole coins only: a price whose 40 % has a fraction is shown and charged rounded down.
    const long long full = ReadWholeNumber(price);
    // Multiplying before dividing keeps the precision, and long long keeps the doubled price from
    // overflowing. A price of 99 gives 198 / 5 = 39.
    return static_cast<int>(full * 2 / 5);
}

// Drops the oldest waiting special level from the semicolon-separated list and keeps the rest in
// order: ";5;11" becomes ";11". NoGoToSpecailLevel adds entries at the other end, so the list
// works as a queue.
void GameControl::RemoveSpecialLevel() {
    const std::string text = engine::prefs().get_string("SpecailLevel", "");
    std::string kept;
    bool dropped = false;
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find(';', begin);
        if (end == std::string::npos) end = text.size();
        // The leading semicolon produces an empty piece, which must not count as the entry to
        // drop.
        if (end > begin) {
            if (dropped)
                kept += ";" + text.substr(begin, end - begin);
            else
                dropped = true;
        }
        begin = end + 1;
    }
    Log::error(kept);
    engine::prefs().set_string("SpecailLevel", kept);
}

void GameControl::SetCoinPanelAnimation(bool on) {
    UIControl* ui = UIControl::inst.get();
    if (!ui || !ui->winMoreCoin) return;
    if (Animator* sweep = ui->winMoreCoin->object().get_component_in_children<Animator>(true)) sweep->set_enabled(on);
}

// Runs the steps after a win up to the point where a button takes over. Ordinary levels show
// progress and the skin reward, action levels show the campaign map if they have one. Unless the
// map reports the last level, the coin panel follows, and its buttons lead to LoadNext or
// GetMoreCoin.
Routine GameControl::Victory() {
    rewardShow = false;
    UIControl* ui = UIControl::inst.get();
    DNKavoManager* facade = DNKavoManager::instance.get();
    // Read once, so that every report and ad call below names the level that was won, however long
    // the waits take.
    const int level = LevelManager::CurrentLevelNo();
    if (facade) {
        facade->CheckAdReady("double_mfzs", ui ? ui->moreButton.get() : nullptr);
        facade->OnTjCustom("self_InGame", "level", std::to_string(level));
        facade->OnTjCustom("self_InGame", "result", "0");
    }
    if (ui) UIControl::HideUIElement(ui->inGameUI);

    if (thisLevel && !thisLevel->isActionLevel && thisLevel->alienKingScript) {
        AlienKing& king = *thisLevel->alienKingScript;
        co_await king.start_routine(king.Rant());
        co_await WaitSeconds{1};
    }

    if (levelManager) {
        Services::analytics().progression_event(ProgressionStatus::Complete, level_id(level));
        // Six levels make a zone. Level 14 is in zone 2 and lights indicator 14 - 12 + 1 = 3, so
        // the first argument runs from 1 to 6.
        const int zone = level / 6;
        UIControl::SetProgressIndicators(level - 6 * zone + 1, zone);
    }
    if (ui) {
        UIControl::HideUIElement(ui->zapUI);
        UIControl::HideUIElement(ui->findUI);
        UIControl::HideUIElement(ui->rescueUI);
    }
    if (thisLevel) totalScore = saturating_add(totalScore, thisLevel->scoreThisLevel);
    co_await WaitSeconds{1};

    if (AudioManager::inst) AudioManager::PlaySingleSound(&AudioManager::inst->levelSuccessStinger, false);
    Services::haptics().heavy();
    UIControl::SetAlienCounter(0);

    const bool action = thisLevel && thisLevel->isActionLevel;
    MapControl* map = thisLevel ? thisLevel->mapControl.get() : nullptr;
    bool lastLevel = false;
    if (!action) {
        // ShowUIElement returns a time in seconds, which is waited out before the next step; the
        // same pattern recurs through these routines.
        co_await WaitSeconds{UIControl::ShowUIElement(ui ? ui->winRewardUI_TopProgress.get() : nullptr)};
        SkinManager* skins = skinManager.get();
        DisplayReward* display = thisLevel ? thisLevel->displayReward.get() : nullptr;
        // The reward needs both a skin still to be won and a display in the level; without either,
        // the flow goes straight on.
        if (Skin* next = skins ? skins->GetGunNextSkin() : nullptr; next && display) {
            co_await WaitSeconds{display->ShowReward(true, next)};
            // Remembered so that LevelFinishSetUI knows there is a reward to hide.
            rewardShow = true;
            // A true result means the skin is unlocked, and the flow then stops in ClaimSkin until
            // the offer is answered.
            if (display->AddUnlockProgress(true)) co_await start_routine(ClaimSkin());
        }
    } else if (map) {
        co_await start_routine(CampaignMapCR(*map));
        // The map may have been destroyed during the wait, so it is fetched again through
        // thisLevel. The raw pointer from before the wait may only be tested for null from here
        // on.
        lastLevel = thisLevel && thisLevel->mapControl && thisLevel->mapControl->isLastLevel();
    } else {
        co_await WaitSeconds{std::max(0.0f, ShowCoinPanel() - 2)};
        if (facade) facade->OnShowAdPlaqueOppo("game_in", level);
    }

    // The rating prompt, once a run, from the seventh level on, until the player has rated.
    if (!alreadyRated && !ratingOffered && level >= 6) {
        // Set before the prompt opens, so dismissing it does not bring it back after the next win.
        ratingOffered = true;
        co_await start_routine(AndroidRateUs());
    }

    // After the final level only the restart button is shown, and the routine ends without the
    // coin panel.
    if (map && lastLevel) {
        co_await WaitSeconds{UIControl::ShowUIElement(ui ? ui->winRewardUI_Restart.get() : nullptr)};
        co_return;
    }
    // The wait ends two seconds before the time ShowCoinPanel returns, and is cut off at zero for
    // short times: 3.5 gives 1.5, and 1 gives 0.
    co_await WaitSeconds{std::max(0.0f, ShowCoinPanel() - 2)};
    if (DNKavoManager* f = DNKavoManager::instance.get()) f->OnShowAdPlaqueOppo("game_in", level);
}

int GameControl::MapZone() const {
    // A special level played from the level-start screen leaves CurrentLevelNo at the main level
    // the player came from; its district is the one of the level actually played.
    const int special = mainToSpecial ? GetSpecialLevel() : 0;
    // Only a special level above 0 replaces the current one. Special level 11 belongs to zone 11 /
    // 6 = 1.
    return (special > 0 ? special : LevelManager::CurrentLevelNo()) / 6;
}

// Shows the district, then the map, then counts up the rescued total. The map is held in a Ref and
// checked after the waits, because the level scene may be unloaded meanwhile.
Routine GameControl::CampaignMapCR(MapControl& mapControl) {
    Ref<MapControl> map = &mapControl;
    if (levelManager) map->highlightNo = MapZone();
    const MapTileControl* tile = map->HighlightedMapTile();
    UIControl* ui = UIControl::inst.get();
    if (ui && tile) ui->UpdateDistrictName(tile->tileName);
    co_await WaitSeconds{UIControl::ShowUIElement(ui ? ui->winRewardUI_TopActionA.get() : nullptr)};
    if (!map) co_return;
    map->object().set_active(true);
    co_await WaitSeconds{3};
    if (!map) co_return;

    const int rescuedAtStart = map->RescuedAtStart();
    ui = UIControl::inst.get();
    UINumberUpdateAndAnim* number = ui ? ui->totalRescuedNumber.get() : nullptr;
    // Set outright: its panel is not shown yet, and the count must not pop up from the old value.
    if (number && number->numberText) number->numberText->text = number->FormatNumber(rescuedAtStart);
    co_await WaitSeconds{UIControl::ShowUIElement(ui ? ui->winRewardUI_TopActionB.get() : nullptr)};
    if (!map) co_return;
    ui = UIControl::inst.get();
    number = ui ? ui->totalRescuedNumber.get() : nullptr;
    const int rescuedNow = thisLevel ? thisLevel->rescueCounter : 0;
    // One update for each character rescued: starting at 40 with 3 rescued, the number is sent 41,
    // 42 and 43.
    for (int i = 1; number && i <= rescuedNow; ++i) UIControl::UpdateNumber(number, saturating_add(rescuedAtStart, i));
    tile = map->HighlightedMapTile();
    // The stored total is set from the starting count, not added to the old total, so running this
    // again for the same map does not count the level twice. Without a highlighted tile it stays
    // at the starting count.
    totalRescued = saturating_add(rescuedAtStart, tile ? tile->rescuedThisLevel : 0);
    co_await WaitSeconds{2};

    if (!map || !map->isLastLevel()) co_return;
    ui = UIControl::inst.get();
    co_await WaitSeconds{UIControl::ShowUIElement(ui ? ui->winRewardUI_LastLevelComplete.get() : nullptr)};
    Services::analytics().design_event("Game Completed");
}

// Returns the time that showing the next-level button takes, which Victory uses for its wait, or 0
// without a UI.
float GameControl::ShowCoinPanel() {
    UIControl* ui = UIControl::inst.get();
    if (!ui) return 0;
    SetCoinPanelAnimation(true);
    const bool action = thisLevel && thisLevel->isActionLevel;
    SkinManager* skins = skinManager.get();
    if (ui->coinWeaponType) {
        Skin* current = skins ? skins->GetCurrentGunSkin() : nullptr;
        if (current) ui->coinWeaponType->picture = current->typeStr;
        // A skin without its picture would show a blank square.
        ui->coinWeaponType->object().set_active(skins && skins->GetGunNextSkin() && !action && current && current->typeStr);
    }
    UIControl::ShowUIElement(ui->winMoreCoin);
    // Shows the plain reward; a multiplier is applied only when GetMoreCoin pays out.
    if (ui->winMoreCoinText) ui->winMoreCoinText->text = std::to_string(LevelMoney);
    if (DNKavoManager* facade = DNKavoManager::instance.get()) facade->OnShowMSG("load_msg");
    return UIControl::ShowUIElement(ui->winRewardUI_NextLevel);
}

// Offers the unlocked skin and waits until rewardAccepted or rewardRejected is set. The decision
// is then passed to the skin manager and to the display.
Routine GameControl::ClaimSkin() {
    // Cleared before the offer, since an answer left from an earlier one would end the wait below
    // at once.
    rewardRejected = rewardAccepted = false;
    UIControl* ui = UIControl::inst.get();
    DNKavoManager* facade = DNKavoManager::instance.get();
    const int level = LevelManager::CurrentLevelNo();
    if (facade) {
        facade->CheckAdReady("dj_mfzs", ui ? ui->rVButton.get() : nullptr);
        facade->OnShowAdPlaqueOppo("level_up", level);
    }
    co_await WaitSeconds{0.5f};
    // Fetched again because the instance may have changed or gone during the half second.
    facade = DNKavoManager::instance.get();
    if (facade && facade->CheckAdReady("level_up") && ui) {
        // The skin on offer is the one just unlocked, which stays the next skin until it is claimed;
        // the chosen skin's picture and price would sell the new gun at the old one's price.
        Skin* skin = skinManager ? skinManager->GetGunNextSkin() : nullptr;
        if (!skin && skinManager) skin = skinManager->GetCurrentGunSkin();
        if (ui->weaponType && skin) ui->weaponType->picture = skin->typeStr;
        if (ui->weaponPrice) ui->weaponPrice->text = "原价:" + (skin ? skin->price : std::string());
        // For a skin priced at 500 this shows 200, beside the full price above it.
        if (ui->weaponGetPrice) ui->weaponGetPrice->text = std::to_string(skin ? OfferPrice(skin->price) : 0);
        UIControl::ShowUIElement(ui->winRewardUI_Claim);
        UIControl::HideUIElement(ui->winMoreCoin);
        facade->OnShowMSG("load_msg");
    } else {
        co_await WaitSeconds{1.5f};
        // With no ad ready there is nothing to offer, so the routine answers for the player;
        // otherwise the wait below would not end.
        rewardRejected = true;
    }
    co_await WaitUntil{[this] { return rewardAccepted || rewardRejected; }};
    if (ui) {
        UIControl::HideUIElement(ui->inGameUI);
        UIControl::HideUIElement(ui->winRewardUI_Claim);
    }
    if (DNKavoManager* f = DNKavoManager::instance.get()) f->OnHideMSG("load_msg");
    DisplayReward* display = thisLevel ? thisLevel->displayReward.get() : nullptr;
    // Copied once, so the skin manager, the display and the final wait all act on the same answer
    // even if the flags change in between.
    const bool accepted = rewardAccepted;
    if (skinManager) skinManager->ClaimSkin(accepted);
    if (display) display->ReactToDecision(accepted, true);
    if (accepted) co_await WaitSeconds{4.5f};
}

// Plays the coin animation and then calls `then`, which carries the payout. A missing coin, or one
// destroyed along the way, skips the animation but still calls it, so the player is paid. A full
// flight takes 0.8 + 0.5 = 1.3 seconds.
void GameControl::CoinFlight(std::function<void()> then) {
    UIControl* ui = UIControl::inst.get();
    SceneObject* coin = ui ? ui->coinAnimation.get() : nullptr;
    if (!coin) {
        then();
        return;
    }
    coin->set_active(true);
    // Kept so the coin can be put back after its flight. Without a money display the target is the
    // same point, and the coin shrinks where it is.
    const Vec3 home = coin->transform().position();
    const Vec3 target = ui->MoneyUI ? ui->MoneyUI->object().transform().position() : home;
    Ref<SceneObject> ref = coin;
    Tween::scale(*coin, 1.0f, 0.8f).on_complete([ref, home, target, then] {
        if (!ref) {
            then();
            return;
        }
        // Shrinking and moving start together and last equally long, so the coin vanishes as it
        // arrives.
        Tween::scale(*ref, 0.0f, 0.5f);
        Tween::move(*ref, target, 0.5f).on_complete([ref, home, then] {
            if (ref) {
                // The coin is reused, so its size goes back to zero and its place to the start,
                // ready to grow again on the next payout.
                ref->transform().set_local_scale(Vec3{});
                ref->transform().set_position(home);
            }
            then();
        });
    });
}

// Pays the plain level reward and continues. The buttons are taken away before the coin flies,
// because a second press during the flight would pay twice.
void GameControl::LoadNext() {
    UIControl* ui = UIControl::inst.get();
    if (ui) {
        if (!coin_buttons_showing(*ui)) return;
        deactivate(ui->winRewardUI_NextLevel);
        deactivate(ui->winRewardUI_Restart);
    }
    if (DNKavoManager* facade = DNKavoManager::instance.get()) facade->OnShowAdPlaqueNoOppo("game_in", LevelManager::CurrentLevelNo());
    if (AudioManager::inst) AudioManager::PlaySingleSound(&AudioManager::inst->coinOpenSFX, false);
    // The flight may outlast the controller, so the callback holds a Ref and does nothing once it
    // is gone.
    Ref<GameControl> self = this;
    CoinFlight([self] {
        if (self) self->ContinueAfterPayout(self->LevelMoney);
    });
}

// Pays the multiplied reward after a watched video. If the video fails, the plain reward is paid
// without the coin flight; without a publisher facade, the multiplied one is paid straight away.
void GameControl::GetMoreCoin() {
    UIControl* ui = UIControl::inst.get();
    if (ui) {
        if (!coin_buttons_showing(*ui)) return;
        deactivate(ui->winRewardUI_NextLevel);
        deactivate(ui->winRewardUI_Restart);
    }
    SetCoinPanelAnimation(false);
    Ref<GameControl> self = this;
    auto success = [self] {
        if (!self) return;
        if (AudioManager::inst) AudioManager::PlaySingleSound(&AudioManager::inst->coinOpenSFX, false);
        self->CoinFlight([self] {
            if (!self) return;
            const Arrow* arrow = coin_arrow();
            // An arrow value of 3 and a reward of 50 pay 150; without an arrow the factor is 1.
            // The product is formed in long long and clamped, so it cannot overflow an int.
            const long long paid = static_cast<long long>(arrow ? arrow->angel : 1) * self->LevelMoney;
            self->ContinueAfterPayout(static_cast<int>(std::clamp<long long>(paid, INT32_MIN, INT32_MAX)));
        });
    };
    auto failure = [self] {
        if (self) self->ContinueAfterPayout(self->LevelMoney);
    };
    if (DNKavoManager* facade = DNKavoManager::instance.get())
        facade->OnShowAd("double_mfzs", success, failure);
    else
        success();
}

// Where both payout paths meet: it adds the money, then either offers the special level or goes
// straight on to the next one.
void GameControl::ContinueAfterPayout(int payout) {
    SetPlayerMoney(saturating_add(PlayerMoney(), payout));
    UIControl* ui = UIControl::inst.get();
    DNKavoManager* facade = DNKavoManager::instance.get();
    const int level = LevelManager::CurrentLevelNo();
    // True for levels 4, 10, 16 and so on, the fifth of each six, whose following level is the
    // special one.
    if (level % 6 == 4) {
        // Opens the offer for one answer; both handlers below ignore presses while this is true.
        specialLevelAnswered = false;
        if (ui) UIControl::ShowUIElement(ui->specialLevel);
        if (facade && ui) facade->CheckAdReady("skin_mfzs", ui->specialLevelMoreBtn.get());
    } else {
        LevelFinishSetUI(1);
    }
    if (facade) facade->OnHideMSG("load_msg");
}

// Clears the outcome screens and moves on by LevelCount levels: 1 for the next level, 2 to pass
// over the special one.
void GameControl::LevelFinishSetUI(int LevelCount) {
    if (rewardShow && thisLevel && thisLevel->displayReward) thisLevel->displayReward->HideReward(true);
    rewardShow = false;
    if (UIControl* ui = UIControl::inst.get()) {
        for (UITransition* panel : {ui->winMoreCoin.get(), ui->winRewardUI_TopProgress.get(), ui->winRewardUI_NextLevel.get(),
                                    ui->winRewardUI_TopActionA.get(), ui->winRewardUI_TopActionB.get(),
                                    ui->winRewardUI_Restart.get(), ui->winRewardUI_LastLevelComplete.get(), ui->specialLevel.get()})
            if (panel && panel->object().active_self()) UIControl::HideUIElement(panel);
    }
    if (DNKavoManager* facade = DNKavoManager::instance.get()) facade->OnHideMSG("load_msg");
    // Started before the special level's entry and flag are cleared, because LoadNextSceneCR uses
    // mainToSpecial and GetSpecialLevel to find the scene to unload.
    if (levelManager) levelManager->LoadNextScene(LevelCount);
    if (mainToSpecial) {
        RemoveSpecialLevel();
        mainToSpecial = false;
    }
}

void GameControl::OnClickGoToSpecailLevel() {
    if (specialLevelAnswered) return;
    // Set before the video starts, so a second press cannot request another one or advance the
    // level twice.
    specialLevelAnswered = true;
    Ref<GameControl> self = this;
    auto go = [self] {
        // The special level is simply the next in the funnel here, so a normal step of one reaches
        // it.
        if (self) self->LevelFinishSetUI(1);
    };
    // A video that fails leaves the panel up, to be answered again.
    auto failed = [self] {
        if (self) self->specialLevelAnswered = false;
    };
    if (DNKavoManager* facade = DNKavoManager::instance.get())
        facade->OnShowAd("skin_mfzs", go, failed);
    else
        go();
}

// Declines the special level but keeps it for later. On level 4 this appends ";5" to the list and
// advances by 2, so play goes on at level 6.
void GameControl::NoGoToSpecailLevel() {
    if (specialLevelAnswered) return;
    specialLevelAnswered = true;
    const int level = LevelManager::CurrentLevelNo();
    if (DNKavoManager* facade = DNKavoManager::instance.get()) facade->OnShowAdPlaque("extra_win", level);
    const std::string old = engine::prefs().get_string("SpecailLevel", "");
    engine::prefs().set_string("SpecailLevel", old + ";" + std::to_string(level + 1));
    LevelFinishSetUI(2);
}

// Starts a postponed special level from the level-start screen. Only a success callback is passed,
// so the flag and the screens change only once the video has been watched.
void GameControl::GoToSpecailLevelMain() {
    if (mainToSpecial) return;  // the special level is already in play
    Ref<GameControl> self = this;
    auto go = [self] {
        if (!self) return;
        if (DNKavoManager* facade = DNKavoManager::instance.get()) facade->OnHideKavo();
        UIControl* ui = UIControl::inst.get();
        if (ui) {
            set_active(ui->newStart, false);
            // The level-start screen belongs to the level being left.
            UIControl::HideUIElement(ui->levelStartUI);
        }
        // Checked again because the video takes time: two presses can both get past the first
        // check, and only one may start a load.
        if (self->mainToSpecial) return;
        // LoadSceneCR leaves currentLevelNo at the main level, so this flag is what tells retry,
        // map and unload code that a special level is in play.
        self->mainToSpecial = true;
        if (self->levelManager) self->levelManager->start_routine(self->levelManager->LoadSceneCR(GetSpecialLevel()));
    };
    if (DNKavoManager* facade = DNKavoManager::instance.get())
        facade->OnShowAd("skin_mfzs", go);
    else
        go();
}

// The counterpart of Victory: it reports the loss, clears the play screens and shows the lose
// panel. It ends there, and OnTryAgain continues from the panel's button.
Routine GameControl::Fail() {
    UIControl* ui = UIControl::inst.get();
    const int level = LevelManager::CurrentLevelNo();
    if (DNKavoManager* facade = DNKavoManager::instance.get()) {
        facade->OnTjCustom("self_InGame", "level", std::to_string(level));
        // A loss is reported as "1", where Victory reports a win as "0".
        facade->OnTjCustom("self_InGame", "result", "1");
    }
    if (levelManager) Services::analytics().progression_event(ProgressionStatus::Fail, level_id(level));
    if (ui) {
        UIControl::HideUIElement(ui->inGameUI);
        UIControl::HideUIElement(ui->zapUI);
        UIControl::HideUIElement(ui->findUI);
        UIControl::HideUIElement(ui->rescueUI);
    }
    co_await WaitSeconds{1};
    if (AudioManager::inst) AudioManager::PlaySingleSound(&AudioManager::inst->levelFailStinger, false);
    Services::haptics().heavy();
    UIControl::SetAlienCounter(0);
    co_await WaitSeconds{UIControl::ShowUIElement(ui ? ui->loseUI.get() : nullptr)};
    if (DNKavoManager* facade = DNKavoManager::instance.get()) {
        facade->OnShowAdPlaqueOppo("restart_game", level);
        facade->OnShowMSG("load_msg");
    }
}

void GameControl::OnTryAgain() {
    UIControl* ui = UIControl::inst.get();
    // A second press while the level reloads would load it twice.
    if (ui && ui->loseUI && !ui->loseUI->object().active_self()) return;
    DNKavoManager* facade = DNKavoManager::instance.get();
    if (facade) facade->OnShowAdPlaqueNoOppo("restart_game", LevelManager::CurrentLevelNo());
    if (ui) UIControl::HideUIElement(ui->loseUI);
    if (facade) facade->OnHideMSG("load_msg");
    // Passing mainToSpecial makes the reload leave and load the special level when that is the one
    // that was lost; progress stays as it is.
    if (levelManager) levelManager->ReloadScene(mainToSpecial, false);
}

// Asks for a rating and waits for the answer. Up to 4 leads only to the second panel, while a
// higher rating also opens the store page.
Routine GameControl::AndroidRateUs() {
    UIControl* ui = UIControl::inst.get();
    if (!ui || !ui->ratingUI_A) co_return;  // nothing could ever answer it
    ui->RatingButtons(0);
    co_await WaitSeconds{UIControl::ShowUIElement(ui->ratingUI_A)};
    // Also ends when the UI is gone, which would otherwise leave the routine waiting for good; the
    // next line then stops before the old pointer is used.
    co_await WaitUntil{[] { return !UIControl::inst || UIControl::inst->rated != 0; }};
    if (!UIControl::inst) co_return;
    const int rated = ui->rated;
    // A negative value means the prompt was dismissed. alreadyRated stays unset, so the player can
    // be asked again in a later run, though not in this one.
    if (rated < 0) {
        co_await WaitSeconds{UIControl::HideUIElement(ui->ratingUI_A)};
        co_return;
    }
    alreadyRated = true;
    co_await WaitSeconds{0.25f};
    if (rated <= 4) {
        co_await WaitSeconds{UIControl::HideUIElement(ui->ratingUI_A)};
        co_await WaitSeconds{UIControl::ShowUIElement(ui->ratingUI_B)};
        co_await WaitUntil{[] { return Input::pointer_went_down(); }};
    } else {
        App::open_url("market://details?id=" + googlePlayBundleID);
        co_await WaitSeconds{UIControl::HideUIElement(ui->ratingUI_A)};
        UIControl::ShowUIElement(ui->ratingUI_B);
        // The second panel stays until the next tap, also after the player comes back from the
        // store.
        co_await WaitUntil{[] { return Input::pointer_went_down(); }};
    }
    co_await WaitSeconds{UIControl::HideUIElement(ui->ratingUI_B)};
}

// Takes down the outcome screens without loading anything. Unlike LevelFinishSetUI it also covers
// the claim, lose and rating panels, and it stops the coin panel's animation.
void GameControl::HideOutcomeUI() {
    UIControl* ui = UIControl::inst.get();
    if (!ui) return;
    SetCoinPanelAnimation(false);
    for (UITransition* panel :
         {ui->winMoreCoin.get(), ui->winRewardUI_TopProgress.get(), ui->winRewardUI_NextLevel.get(),
          ui->winRewardUI_TopActionA.get(), ui->winRewardUI_TopActionB.get(), ui->winRewardUI_Restart.get(),
          ui->winRewardUI_LastLevelComplete.get(), ui->specialLevel.get(), ui->winRewardUI_Claim.get(),
          ui->loseUI.get(), ui->ratingUI_A.get(), ui->ratingUI_B.get()})
        if (panel && panel->object().active_self()) UIControl::HideUIElement(panel);
    if (DNKavoManager* facade = DNKavoManager::instance.get()) facade->OnHideMSG("load_msg");
    rewardShow = false;
}

}  // namespace zelk
