// The outcome flow over the publisher simulator: the coin panel's payouts with the multiplier arrow,
// the special level after the fifth level of a zone and its queue, the skin offer's price, the
// failure panel and the in-game restart from any point of the outcome.
#include <gtest/gtest.h>

#include "campaign/MapControl.h"
#include "campaign/MapTileControl.h"
#include "campaign/SkinManager.h"
#include "engine/Engine.h"
#include "engine/services/App.h"
#include "engine/services/Prefs.h"
#include "engine/ui/Text.h"
#include "game/Arrow.h"
#include "game/LevelManager.h"
#include "presentation/UINumberUpdateAndAnim.h"
#include "tests/publisher/PublisherFixture.h"

namespace zelk::test {
namespace {

using namespace engine;

// Plays the end of a level and checks which panels come up, in what order, and how many coins
// reach the player. The fixtures build a scene with bare panels, win() sets the level's state and
// reports the outcome, and the tests then press buttons by calling the game's and the interface's
// methods directly. Nothing happens until simulated time passes, so each check depends on the
// seconds() before it. Table cases run one after another in the same scene, so money, preferences
// and open panels carry over unless a case resets them.
class Outcome : public PublisherFixture {
protected:
    void SetUp() override {
        game = &make_game();
        make_facade();
        ui = &make_ui();
        ui->winMoreCoin = &panel("More Coins");
        ui->winRewardUI_NextLevel = &panel("Next Level");
        ui->specialLevel = &panel("Special");
        ui->loseUI = &panel("Lose");
        SceneObject& amount = world().create("Amount", &ui->winMoreCoin->object());
        ui->winMoreCoinText = &amount.add_component<Text>();
        SceneObject& dial = world().create("Dial", &ui->winMoreCoin->object());
        arrow = &dial.add_component<Arrow>();
        // Each zone is a from angle, a to angle and a multiplier. At 20 degrees the arrow is in
        // the second zone and multiplies by 3; at -60 it is in the last and multiplies by 5.
        arrow->zones = {{40, 90, 2}, {0, 40, 3}, {-40, 0, 4}, {-90, -40, 5}};
        level = &make_level();
        game->alreadyRated = true;  // no rating prompt before the coin panel
        frames(3);
    }
    // The level number is static and outlives the fixture, so a number left by one test would
    // otherwise decide the zone and the prompts of the next.
    void TearDown() override { LevelManager::standaloneLevelNo = 0; }

    // A level of `aliens` aliens won at level number `no`, up to the coin panel.
    void win(int aliens, int no = 0) {
        // The level number has to be in place before the outcome is reported, since the special
        // level and rating steps depend on it.
        LevelManager::standaloneLevelNo = no;
        GameControl::SetMode(GameMode::Scanning);
        // Twenty coins an alien, so a win over three aliens is worth 60 before any multiplier.
        game->LevelMoney = 20 * aliens;
        GameControl::LevelOutcome(true);
        // Long enough for the wait after the win to pass and the next panel to open; the restart
        // test below presses at 0.5 s to land inside that wait.
        seconds(3);
    }
    void point_arrow(float degrees) { arrow->object().transform().set_local_rotation(Quat::euler(0, 0, degrees)); }

    GameControl* game = nullptr;
    UIControl* ui = nullptr;
    Arrow* arrow = nullptr;
    LevelControl* level = nullptr;
};

TEST_F(Outcome, TheCoinPanelPaysTheLevelsCoinsOnceOrTimesTheArrowAfterACompletedVideo) {
    struct Case {
        const char* press;  // "next" or "more"
        const char* videoResult;
        float arrowAt;
        // All four start from 3 x 20 = 60 coins. The plain button pays 60, a completed video pays
        // 60 x 3 = 180 or 60 x 5 = 300, and a failed video still pays the plain 60.
        int paid;
    };
    for (const Case& c : {Case{"next", "success", 20, 60}, Case{"more", "success", 20, 180},
                          Case{"more", "success", -60, 300}, Case{"more", "failure", 20, 60}}) {
        SCOPED_TRACE(std::string(c.press) + " " + c.videoResult + " " + std::to_string(c.arrowAt));
        settings(std::string(R"({"ads": {"double_mfzs": {"kind": "video", "result": ")") + c.videoResult + "\"}}}");
        GameControl::SetPlayerMoney(0);
        // Turned before the win, so the panel already opens on the multiplier being tested.
        point_arrow(c.arrowAt);
        win(3);
        ASSERT_TRUE(ui->winMoreCoin->object().active_self());
        // The text shows the multiplied amount whichever button is pressed later: with the arrow
        // at 20 degrees it reads 180 even in the case that goes on to pay 60.
        EXPECT_EQ(ui->winMoreCoinText->text, std::to_string(60 * arrow->angel)) << "the panel shows the arrow's payout";
        // Winning alone credits nothing; the coins arrive after a button is pressed.
        EXPECT_EQ(GameControl::PlayerMoney(), 0);
        if (std::string(c.press) == "next")
            game->LoadNext();
        else
            game->GetMoreCoin();
        seconds(2);
        EXPECT_EQ(GameControl::PlayerMoney(), c.paid);
        game->LoadNext();  // the buttons are gone: no second payout
        seconds(2);
        EXPECT_EQ(GameControl::PlayerMoney(), c.paid);
    }
}

TEST_F(Outcome, TheFifthLevelOfAZoneOffersTheSpecialLevelAndSkippingQueuesIt) {
    // Level numbers count from zero and a zone has six, so 4, 10 and 16 are the fifth levels of
    // their zones, and the number queued is the one after: 5, 11 and 17.
    struct Case {
        int level;
        bool offered;
        // The stored list is not cleared between cases, so it grows with each skip. Cases without
        // an offer leave the loop before this value is compared.
        const char* queued;  // after a skip
    };
    for (const Case& c : {Case{4, true, ";5"}, Case{10, true, ";5;11"}, Case{16, true, ";5;11;17"}, Case{3, false, ""},
                          Case{5, false, ""}}) {
        SCOPED_TRACE(c.level);
        win(1, c.level);
        // Leaving the coin panel is what brings up the special level panel, so the offer can't be
        // checked straight after the win.
        game->LoadNext();
        seconds(2);
        EXPECT_EQ(ui->specialLevel->object().active_self(), c.offered);
        if (!c.offered) continue;
        game->NoGoToSpecailLevel();
        EXPECT_EQ(prefs().get_string("SpecailLevel", ""), c.queued);
        seconds(1);
        EXPECT_FALSE(ui->specialLevel->object().active_self());
    }
    // With 5, 11 and 17 all queued, the pending level is the oldest skip, not the latest.
    EXPECT_EQ(GameControl::GetSpecialLevel(), 5);
}

// A second press on the panel, while its video plays or after a skip, must not advance or queue twice.
TEST_F(Outcome, TheSpecialLevelPanelTakesOneAnswer) {
    win(1, 4);
    game->LoadNext();
    seconds(2);
    ASSERT_TRUE(ui->specialLevel->object().active_self());
    // The first skip answers the panel. A second skip would make the list ;5;5 if it counted, and
    // the late click must not change the list either.
    game->NoGoToSpecailLevel();
    game->NoGoToSpecailLevel();
    game->OnClickGoToSpecailLevel();
    EXPECT_EQ(prefs().get_string("SpecailLevel", ""), ";5");

    // Counts the skin video requests in the lines take() hands over. The bare take() calls further
    // down discard earlier lines, so each count covers just the presses after it.
    auto videos = [&] {
        int n = 0;
        for (const std::string& line : take()) n += line == R"(openAd["skin_mfzs"])";
        return n;
    };
    // The delay keeps the video open across both presses below, which happen with no time passing
    // between them, and it has run out by the end of the one second wait.
    settings(R"({"ads": {"skin_mfzs": {"kind": "video", "result": "failure", "delay": 30}}})");
    win(1, 10);
    game->LoadNext();
    seconds(2);
    ASSERT_TRUE(ui->specialLevel->object().active_self());
    take();
    game->OnClickGoToSpecailLevel();
    game->OnClickGoToSpecailLevel();  // the video is still playing
    EXPECT_EQ(videos(), 1);
    seconds(1);
    take();
    game->OnClickGoToSpecailLevel();  // the video failed: the panel may be answered again
    EXPECT_EQ(videos(), 1);
}

TEST_F(Outcome, ThePendingSpecialLevelsAreTheFirstNumberOfTheStoredList) {
    struct Case {
        // Empty entries are skipped and the list is written back with a leading semicolon: 7;;11;
        // gives 7 and leaves ;11. An entry that is no number still counts as the first one, so
        // ;x;5 gives 0 and removing it leaves ;5.
        const char* stored;
        int pending;
        const char* afterRemove;
    };
    for (const Case& c : {Case{";5;11", 5, ";11"}, Case{";;", 0, ""}, Case{"", 0, ""}, Case{"7;;11;", 7, ";11"},
                          Case{";x;5", 0, ";5"}}) {
        SCOPED_TRACE(c.stored);
        // Written afresh for each case, so the removal at the end of one has no effect on the
        // next.
        prefs().set_string("SpecailLevel", c.stored);
        EXPECT_EQ(GameControl::GetSpecialLevel(), c.pending);
        GameControl::RemoveSpecialLevel();
        EXPECT_EQ(prefs().get_string("SpecailLevel", ""), c.afterRemove);
    }
}

TEST_F(Outcome, TheSkinOfferCostsFortyPercentRoundedDown) {
    // Fractions are dropped: 999 gives 399.6 and so 399, 3 gives 1.2 and so 1. The largest int
    // gives 858993458.8; multiplying it in 32 bits would overflow, and single precision would miss
    // the last digits.
    struct Case {
        const char* price;
        int offer;
    };
    for (const Case& c : {Case{"1000", 400}, Case{"1250", 500}, Case{"999", 399}, Case{"3", 1}, Case{"", 0},
                          Case{"2147483647", 858993458}})
        EXPECT_EQ(GameControl::OfferPrice(c.price), c.offer) << c.price;
}

TEST_F(Outcome, AnUnlockedSkinIsOfferedAtFortyPercentOrTakenAsRejectedWhenTheOfferCannotShow) {
    SkinManager& skins = game->object().add_component<SkinManager>();
    game->skinManager = &skins;
    // Skin 0 is already owned and costs nothing, skin 1 is unlocked but unclaimed. That makes skin
    // 1 the one to offer, and a price taken from skin 0 would show up as a wrong text.
    skins.gunSkins.resize(2);
    skins.gunSkins[0].price = "0";
    skins.gunSkins[0].unlocked = skins.gunSkins[0].claimed = true;
    skins.gunSkins[1].price = "1000";
    skins.gunSkins[1].unlocked = true;
    ui->winRewardUI_Claim = &panel("Claim");
    SceneObject& price = world().create("Price", &ui->object());
    ui->weaponPrice = &price.add_component<Text>();
    SceneObject& offer = world().create("Offer", &ui->object());
    ui->weaponGetPrice = &offer.add_component<Text>();
    for (const bool ready : {true, false}) {
        SCOPED_TRACE(ready);
        // Whether the advertisement is ready decides if the offer can be shown at all.
        settings(std::string(R"({"ads": {"level_up": {"kind": "interstitial", "ready": )") + (ready ? "true" : "false") +
                 "}}}");
        // Both labels are emptied so that the second round can't pass or fail on texts left by the
        // first.
        ui->weaponGetPrice->text.clear();
        ui->weaponPrice->text.clear();
        // The flow runs as a routine over many frames; the handle lets the test see that it ended
        // rather than stayed waiting for an answer.
        RoutineHandle offerFlow = game->start_routine(game->ClaimSkin());
        seconds(0.6f);
        EXPECT_EQ(ui->winRewardUI_Claim->object().active_self(), ready);
        EXPECT_EQ(ui->weaponGetPrice->text, ready ? "400" : "") << "the new skin's price, not the chosen one's";
        EXPECT_EQ(ui->weaponPrice->text, ready ? "原价:1000" : "");
        // Without a ready advertisement no answer is given, so the flow has to finish by itself.
        if (ready) ui->RewardRejected();
        seconds(1.6f);
        EXPECT_FALSE(offerFlow.running()) << "rejected";
        EXPECT_FALSE(ui->winRewardUI_Claim->object().active_self());
        // A rejected skin stays unclaimed, which is also what lets the second round offer it
        // again.
        EXPECT_FALSE(skins.gunSkins[1].claimed);
    }
}

TEST_F(Outcome, NotEnoughCoinsForTheOfferShowsATipAndPaysNothing) {
    SceneObject& price = world().create("Offer Price", &ui->object());
    ui->weaponGetPrice = &price.add_component<Text>();
    // The label is the one place where this test sets a price, so its text is what the purchase
    // charges.
    ui->weaponGetPrice->text = "400";
    // One coin short of 400 must leave both the money and the accepted flag alone; with 450 the
    // same press leaves 50.
    GameControl::SetPlayerMoney(399);
    ui->RewardAccepted();
    frames(3);
    EXPECT_EQ(GameControl::PlayerMoney(), 399);
    EXPECT_FALSE(game->reward_accepted());
    GameControl::SetPlayerMoney(450);
    ui->RewardAccepted();
    frames(3);
    EXPECT_EQ(GameControl::PlayerMoney(), 50);
    EXPECT_TRUE(game->reward_accepted());
}

TEST_F(Outcome, TheRatingPromptComesOnceFromTheSeventhLevelUnlessRatedAndFiveStarsOpenTheStore) {
    ui->ratingUI_A = &panel("Rating A");
    ui->ratingUI_B = &panel("Rating B");
    game->googlePlayBundleID = "com.zelk.game";
    // Level 6 is the seventh level. An answer of -1 declines: the prompt closes with no thanks and
    // the player stays unrated. Level 7 then gets no prompt because one was already offered in
    // this run.
    struct Case {
        int level;
        bool rated;  // before
        int stars;   // the answer; 0: no prompt expected
        bool store;
    };
    for (const Case& c : {Case{5, false, 0, false}, Case{6, true, 0, false}, Case{6, false, -1, false},
                          Case{7, false, 0, false}, Case{8, false, 3, false}, Case{9, false, 5, true}}) {
        SCOPED_TRACE(c.level);
        App::clear_opened_urls();
        if (c.level >= 8) game->ratingOffered = false;  // a new run
        // Set for every case, since the answer to the case before may have marked the game as
        // rated.
        game->alreadyRated = c.rated;
        game->HideOutcomeUI();
        seconds(1);
        win(1, c.level);
        EXPECT_EQ(ui->ratingUI_A->object().active_self(), c.stars != 0);
        // The two panels exclude each other here: the coin panel is held back until the prompt has
        // been answered and any thanks dismissed.
        EXPECT_EQ(ui->winMoreCoin->object().active_self(), c.stars == 0) << "the coin panel after the prompt";
        if (c.stars == 0) continue;
        ui->RatingButtons(c.stars);
        seconds(1);
        EXPECT_EQ(game->alreadyRated, c.stars > 0);
        EXPECT_EQ(App::opened_urls(), c.store ? std::vector<std::string>{"market://details?id=com.zelk.game"}
                                              : std::vector<std::string>{});
        EXPECT_EQ(ui->ratingUI_B->object().active_self(), c.stars > 0) << "thanks until the next touch";
        tap();
        seconds(3);
        EXPECT_FALSE(ui->ratingUI_B->object().active_self());
        EXPECT_TRUE(ui->winMoreCoin->object().active_self());
    }
}

TEST_F(Outcome, TheRestartLeavesTheOutcomeFromAnyPointWithNoPanelLeftUp) {
    // Seconds after the outcome at which restart is pressed: during the wait, with the coin panel
    // up, on the failure panel.
    struct Case {
        bool victory;
        float after;
    };
    for (const Case& c : {Case{true, 0.5f}, Case{true, 3}, Case{false, 0.5f}, Case{false, 3}}) {
        SCOPED_TRACE(std::to_string(c.victory) + " " + std::to_string(c.after));
        GameControl::SetPlayerMoney(0);
        GameControl::SetMode(GameMode::Scanning);
        // Coins are at stake in every case, so a payout slipping through the restart would show as
        // money above zero.
        game->LevelMoney = 20;
        GameControl::LevelOutcome(c.victory);
        seconds(c.after);
        ui->ReStart();
        seconds(3);
        for (UITransition* p : {ui->winMoreCoin.get(), ui->winRewardUI_NextLevel.get(), ui->loseUI.get()})
            EXPECT_FALSE(p->object().active_self()) << p->object().name();
        EXPECT_EQ(GameControl::PlayerMoney(), 0) << "a restart pays nothing";
    }
}

// An action level won at a given level number, with a campaign map of four districts (3, 5, 7 and 9
// captives) and a sequencer that stands still, so the level number is whatever the test sets.
class MapOutcome : public PublisherFixture {
protected:
    void SetUp() override {
        game = &make_game();
        sequencer = &game->object().add_component<LevelManager>();
        sequencer->set_enabled(false);
        sequencer->sceneLoaded = true;
        game->levelManager = sequencer;
        game->alreadyRated = true;
        make_facade();
        ui = &make_ui();
        ui->winMoreCoin = &panel("More Coins");
        ui->winRewardUI_NextLevel = &panel("Next Level");
        ui->winRewardUI_TopActionA = &panel("Map A");
        ui->winRewardUI_TopActionB = &panel("Map B");
        ui->winRewardUI_LastLevelComplete = &panel("Last");
        ui->winRewardUI_Restart = &panel("Restart");
        ui->districtNameText = &world().create("District Name", &ui->object()).add_component<Text>();
        SceneObject& n = world().create("Rescued", &ui->winRewardUI_TopActionB->object());
        ui->totalRescuedNumber = &n.add_component<UINumberUpdateAndAnim>();
        ui->totalRescuedNumber->numberText = &n.add_component<Text>();
        ui->totalRescuedNumber->numberText->text = "0";

        level = &make_level(true);
        SceneObject& root = world().create("Map", &level->object());
        // The map starts hidden, so finding it active later proves that the outcome flow showed
        // it.
        root.set_active(false);
        map = &root.add_component<MapControl>();
        // Running totals before each district are 0, 3, 8 and 15, and 24 for all four; the
        // expected counts below come from these.
        const int rescued[] = {3, 5, 7, 9};
        for (int i = 0; i < 4; ++i) {
            MapTileControl& tile = world().create("District " + std::to_string(i), &root).add_component<MapTileControl>();
            tile.tileName = "区" + std::to_string(i);
            tile.rescuedThisLevel = rescued[i];
            map->mapTiles.push_back(&tile);
        }
        level->mapControl = map;
        frames(3);
        // The level takes its place as the current one during the frames above, and reporting an
        // outcome before that would not reach it.
        ASSERT_EQ(GameControl::CurrentLevel(), level);
    }
    // Unlike the other fixture's win(), no time passes here, so a test can look between one panel
    // and the next.
    void win(int levelNo, int rescuedHere) {
        sequencer->currentLevelNo = levelNo;
        level->rescueCounter = rescuedHere;
        GameControl::SetMode(GameMode::Shooting);
        GameControl::LevelOutcome(true);
    }
    bool sent(const std::string& design) {
        // The name is searched with its quotes, so a longer event name that merely contains it
        // does not match.
        for (const auto& e : Services::events().of("analytics"))
            if (e.call == "design_event" && e.args.find("\"" + design + "\"") != std::string::npos) return true;
        return false;
    }
    static bool up(const Ref<UITransition>& panel) { return panel->object().active_self(); }

    GameControl* game = nullptr;
    LevelManager* sequencer = nullptr;
    UIControl* ui = nullptr;
    LevelControl* level = nullptr;
    MapControl* map = nullptr;
};

TEST_F(MapOutcome, TheZonesDistrictIsLiberatedAndTheRescuedCountStepsUpFromTheEarlierDistricts) {
    // 13 / 6 is 2, so the third district is liberated. The counter goes from 3 + 5 = 8 to 12 with
    // the 4 rescued, while the stored total adds the district's own 7 and becomes 15.
    win(13, 4);
    seconds(2.2f);  // the stinger's wait and the first panel
    EXPECT_EQ(map->highlightNo, 2) << "level 13 is in zone 2";
    EXPECT_EQ(ui->districtNameText->text, "区2");
    EXPECT_TRUE(up(ui->winRewardUI_TopActionA));
    EXPECT_TRUE(map->object().active_self());
    EXPECT_FALSE(up(ui->winRewardUI_TopActionB)) << "the map fills for 3 s first";
    seconds(2.1f);
    EXPECT_TRUE(up(ui->winRewardUI_TopActionB));
    EXPECT_EQ(ui->totalRescuedNumber->numberText->text, "8") << "the districts before it: 3 + 5";
    seconds(3);
    EXPECT_EQ(ui->totalRescuedNumber->numberText->text, "12") << "stepped up by the 4 rescued here";
    EXPECT_EQ(game->totalRescued, 15) << "the earlier districts and this district's own count";
    EXPECT_TRUE(up(ui->winRewardUI_NextLevel));
    EXPECT_FALSE(up(ui->winRewardUI_LastLevelComplete));
    EXPECT_FALSE(up(ui->winRewardUI_Restart));
    EXPECT_FALSE(sent("Game Completed"));
}

TEST_F(MapOutcome, TheLastDistrictCompletesTheGameAndOffersTheRestartInsteadOfTheCoinPanel) {
    // 23 / 6 is 3, the last district. The counter ends at 3 + 5 + 7 + 2 = 17 and the stored total
    // at 15 + 9 = 24.
    win(23, 2);
    seconds(9);
    EXPECT_EQ(map->highlightNo, 3);
    EXPECT_EQ(ui->totalRescuedNumber->numberText->text, "17");
    EXPECT_EQ(game->totalRescued, 24);
    EXPECT_TRUE(up(ui->winRewardUI_LastLevelComplete));
    EXPECT_TRUE(sent("Game Completed"));
    EXPECT_TRUE(up(ui->winRewardUI_Restart));
    EXPECT_FALSE(up(ui->winRewardUI_NextLevel));
    EXPECT_FALSE(up(ui->winMoreCoin));
}

TEST_F(MapOutcome, ASpecialLevelPlayedFromTheStartScreenLiberatesItsOwnZone) {
    // Level 5 was skipped at level 4 and is played from the start screen of level 7 (zone 1).
    prefs().set_string("SpecailLevel", ";5");
    // With this flag the zone comes from the pending level, 5 / 6 = 0, and not from the
    // sequencer's level 7, which would highlight district 1.
    game->mainToSpecial = true;
    win(7, 1);
    seconds(2.2f);
    EXPECT_EQ(map->highlightNo, 0);
    EXPECT_EQ(ui->districtNameText->text, "区0");
}

}  // namespace
}  // namespace zelk::test
