// The reward stand: the next gun skin fills with its unlock progress, completes, reacts to the offer
// and goes; five ordinary victories earn the first gun skin.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/content/Template.h"
#include "tests/campaign/RewardFixture.h"

namespace zelk::test {
namespace {

using engine::LogLevel;
using engine::Vec3;

// Works on the stand and skins of RewardFixture. ShowReward has to come before AddUnlockProgress,
// since the progress fills the model that ShowReward put on the stand.
class Rewards : public RewardFixture {
protected:
    // The victory flow's calls up to the end of the fill.
    bool victory() {
        const float wait = display->ShowReward(true, skins->GetGunNextSkin());
        // ShowReward returns how long its scale-in takes; the fill is started after that time has
        // passed.
        seconds(wait);
        // The answer comes back at once while the fill still has to play, so it is kept until the
        // frames below have run.
        const bool completes = display->AddUnlockProgress(true);
        // Start delay, fill, and a completed gun's turn to the side.
        seconds(2.6f);
        return completes;
    }
};

TEST_F(Rewards, FourPointsShowFortyPercentThenFillToSixtyOnAnEasedCurve) {
    // Ten points make a full skin, so 4 points read as 0.4. The doubled victory adds 2 and the
    // fill has to end at 0.6.
    skins->nextRewardProgress = 4;
    EXPECT_FLOAT_EQ(display->ShowReward(true, skins->GetGunNextSkin()), 0.25f);
    ASSERT_NE(display->displayed(), nullptr);
    EXPECT_EQ(display->displayed()->parent(), display->victorySkinStand.get());
    EXPECT_TRUE(display->victoryGlow->active_self());
    seconds(0.25f);
    EXPECT_NEAR(fill(), 0.4f, 1e-4f) << "the scale-in fills up to the points already earned";
    EXPECT_EQ(percentage(), "40%");
    EXPECT_NEAR(display->displayed()->transform().local_scale().x, 2, 1e-4f) << "to the model's own scale";

    EXPECT_FALSE(display->AddUnlockProgress(true));
    seconds(0.45f);
    EXPECT_NEAR(fill(), 0.4f, 1e-4f) << "nothing moves during the start delay";
    seconds(0.3f);  // about a quarter into the fill
    const float quarter = fill();
    EXPECT_GT(quarter, 0.4f);
    // A quarter of the way from 0.4 to 0.6 is 0.4 + 0.25 * 0.2 = 0.45 on a straight line. Staying
    // below 0.44 while above 0.4 shows a slow start.
    EXPECT_LT(quarter, 0.44f) << "eased: a linear fill would be at 0.45";
    seconds(0.8f);
    EXPECT_FLOAT_EQ(fill(), 0.6f);
    EXPECT_EQ(percentage(), "60%");
    EXPECT_EQ(skins->nextRewardProgress, 6);
    EXPECT_FALSE(skins->gunSkins[1].unlocked);
    EXPECT_TRUE(display->victoryGlow->active_self());
    EXPECT_FALSE(display->victoryConfetti->active_self());
}

// A victory adds 1 point, or 2 when doubled, and 10 complete the skin. The recorded points are not
// cut at 10: 9 + 2 is kept as 11, although the percentage shown stops at 100%.
struct CompletionCase {
    int points;
    bool doubleProgress;
    bool completes;
    int recorded;
};

class Completion : public Rewards, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(Completion, TheFillStopsAtOneHundredPercentAndTheGunShowsOff) {
    const CompletionCase c = GetParam();
    skins->nextRewardProgress = c.points;
    display->ShowReward(true, skins->GetGunNextSkin());
    seconds(0.25f);
    EXPECT_EQ(display->AddUnlockProgress(c.doubleProgress), c.completes) << "answered at once";
    seconds(1.6f);
    EXPECT_EQ(skins->nextRewardProgress, c.recorded);
    EXPECT_EQ(skins->gunSkins[1].unlocked, c.completes);
    RewardModel* model = display->reward_script();
    ASSERT_NE(model, nullptr);
    // Short of ten points the model just stands there, so the checks of the show that follow do
    // not apply.
    if (!c.completes) {
        EXPECT_FALSE(model->demonstrating());
        return;
    }
    EXPECT_EQ(percentage(), "100%");
    // The fill value is not a plain fraction: 2 marks a complete skin, above the 0 to 1 of
    // progress, and the menu test below meets -1 for a locked one.
    EXPECT_FLOAT_EQ(fill(), 2) << "complete";
    EXPECT_TRUE(display->victoryConfetti->active_self());
    EXPECT_TRUE(model->demonstrating());
    seconds(1);
    EXPECT_FALSE(display->victoryGlow->active_self()) << "the glow shrank away";
    const Vec3 euler = model->transform().local_rotation().to_euler();
    EXPECT_NEAR(euler.y, 245, 0.5f) << "turned aside to fire";
    EXPECT_NEAR(model->transform().local_position().x, -0.35f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Rewards, Completion,
                         ::testing::Values(CompletionCase{4, true, false, 6}, CompletionCase{8, true, true, 10},
                                           CompletionCase{9, true, true, 11}, CompletionCase{9, false, true, 10}));

// One flag drives both expectations because rays and confetti come together, with a happy decision
// and not with the other.
struct DecisionCase {
    bool happy;
    bool raysAndConfetti;
};

class Decision : public Rewards, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(Decision, StopsTheDemonstrationAndBringsTheGlowBack) {
    const DecisionCase c = GetParam();
    skins->nextRewardProgress = 8;
    // Eight points plus two complete the skin, so the demonstration is running when the decision
    // arrives. The 2.6 seconds inside victory() also give the glow time to shrink away, which
    // makes its return below a real change.
    ASSERT_TRUE(victory());
    // Completion has already switched the confetti on. Clearing it here means that finding it
    // active later can come from the decision alone.
    display->victoryConfetti->set_active(false);
    EXPECT_FLOAT_EQ(display->ReactToDecision(c.happy, true), 2);
    seconds(0.3f);
    EXPECT_TRUE(display->victoryGlow->active_self());
    EXPECT_NEAR(display->victoryGlow->transform().local_scale().x, 1.5f, 1e-4f);
    EXPECT_EQ(display->victoryGlowRays->active_self(), c.raysAndConfetti);
    EXPECT_EQ(display->victoryConfetti->active_self(), c.raysAndConfetti);
    // Together with the 0.3 seconds above this makes 1.5, so the model has to be home before the 2
    // seconds that ReactToDecision returned are over.
    seconds(1.2f);
    EXPECT_FALSE(display->reward_script()->demonstrating());
    EXPECT_FALSE(display->reward_script()->demo_running()) << "back home";
    EXPECT_NEAR(display->displayed()->transform().local_position().x, 0, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Rewards, Decision, ::testing::Values(DecisionCase{true, true}, DecisionCase{false, false}));

TEST_F(Rewards, HideScalesTheModelOutAndDestroysIt) {
    // Hiding an empty stand returns no waiting time. With a model on it the call returns the 0.25
    // seconds of the scale-out, and the model is gone only after them.
    EXPECT_FLOAT_EQ(display->HideReward(true), 0) << "nothing shown";
    EXPECT_FALSE(display->victoryGlow->active_self()) << "and nothing started";
    display->ShowReward(true, skins->GetGunNextSkin());
    seconds(0.25f);
    EXPECT_TRUE(display->bouncyProgressNumber->object().active_self());
    EXPECT_FLOAT_EQ(display->HideReward(true), 0.25f);
    seconds(0.3f);
    EXPECT_EQ(display->displayed(), nullptr);
    EXPECT_FALSE(display->victoryGlow->active_self());
    EXPECT_FALSE(display->bouncyProgressNumber->object().active_self());
}

// An idle stand would stand in the middle of the level: its pieces show only under a model.
TEST_F(Rewards, AStandShowsItsPiecesOnlyWhileAModelStandsOnIt) {
    engine::SceneObject& root = world().create("Other Rewards");
    root.set_active(false);  // wakes once its stands are wired, as a loaded template does
    DisplayReward& other = root.add_component<DisplayReward>();
    // The stand and its pedestal are wired while the root is inactive, so the component finds them
    // when it wakes and can hide the pedestal.
    other.victorySkinStand = &world().create("Stand", &root);
    engine::SceneObject& pedestal = world().create("Pedestal", other.victorySkinStand.get());
    root.set_active(true);
    EXPECT_FALSE(pedestal.active_self());
    other.ShowReward(true, skins->GetGunNextSkin());
    EXPECT_TRUE(pedestal.active_self());
    other.HideReward(true);
    seconds(0.3f);
    EXPECT_EQ(other.displayed(), nullptr);
    EXPECT_FALSE(pedestal.active_self());
}

TEST_F(Rewards, ASkinWithoutADisplayModelIsReportedAndShowsNothing) {
    // Two ways to have nothing to show: a skin without a template here, and no skin at all in the
    // second call. Both return a wait of 0, and each leaves one error event, hence the count of
    // two.
    skins->gunSkins[1].unlockTemplate = {};
    EXPECT_FLOAT_EQ(display->ShowReward(true, skins->GetGunNextSkin()), 0);
    EXPECT_FLOAT_EQ(display->ShowReward(true, nullptr), 0);
    EXPECT_EQ(display->displayed(), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "no skin found"));
    ASSERT_EQ(error_events().size(), 2u);
    EXPECT_NE(error_events()[0].find("no skin found"), std::string::npos);
}

TEST_F(Rewards, AModelWithoutRewardModelStillCountsItsPoints) {
    // The points are kept by the skins and not by the model's script, so 8 + 2 still reaches 10
    // and unlocks without a RewardModel to demonstrate.
    skins->gunSkins[1].unlockTemplate = engine::Assets::load<engine::Template>("bare");
    skins->nextRewardProgress = 8;
    EXPECT_TRUE(victory());
    EXPECT_NE(display->displayed(), nullptr);
    EXPECT_EQ(skins->nextRewardProgress, 10);
    EXPECT_TRUE(skins->gunSkins[1].unlocked);
}

TEST_F(Rewards, FiveOrdinaryVictoriesEarnTheFirstGunSkinOfferedAtFortyPercent) {
    for (int won = 1; won <= 5; ++won) {
        EXPECT_EQ(victory(), won == 5) << "victory " << won;
        EXPECT_EQ(skins->nextRewardProgress, 2 * won);
        // The extra 0.05 seconds carry the run past the end of the scale-out, so the old model is
        // gone before the next victory shows its own.
        seconds(display->HideReward(true) + 0.05f);
    }
    EXPECT_TRUE(skins->gunSkins[1].unlocked);
    EXPECT_FALSE(skins->gunSkins[1].claimed);
    EXPECT_EQ(skins->GetGunNextSkin()->OfferPrice(), 400);
    // Unlocking alone leaves the same skin next in line; claiming moves on to index 2 and sets the
    // shared progress back to 0.
    skins->ClaimSkin(false);
    EXPECT_EQ(skins->GetGunNextSkin(), &skins->gunSkins[2]) << "the next one starts from nothing";
    EXPECT_EQ(skins->nextRewardProgress, 0);
}

TEST_F(Rewards, TheMenuStandShowsOwnedGunsCompleteAndBuyableOnesLocked) {
    skins->gunSkins[1].unlocked = true;
    // The first argument picks the stand: false is the menu's. Unlocked but unclaimed still draws
    // as locked, fill -1, until SkinMenuSetClaimed turns it to 2.
    display->ShowReward(false, &skins->gunSkins[1]);
    seconds(0.25f);
    EXPECT_EQ(display->displayed()->parent(), display->menuSkinStand.get());
    EXPECT_FLOAT_EQ(fill(), -1);
    EXPECT_FALSE(display->bouncyProgressNumber->object().active_self()) << "no percentage in the menu";
    display->SkinMenuSetClaimed(true, true, true);
    seconds(0.3f);
    EXPECT_FLOAT_EQ(fill(), 2);
    EXPECT_TRUE(display->menuGlowRays->active_self());
    EXPECT_NE(display->menuSkinStand->find_child("Burst"), nullptr) << "the claim burst";
}

struct OfferCase {
    const char* price;
    int offer;
};

class OfferPrice : public ::testing::TestWithParam<OfferCase> {};

// The price is text and has to be a whole number that fits an int. Anything else gives INT_MAX, an
// offer out of reach, instead of 0, which would hand the skin out for nothing.
TEST_P(OfferPrice, IsFortyPercentRoundedDownAndNeverFreeForABrokenPrice) {
    Skin s;
    s.price = GetParam().price;
    EXPECT_EQ(s.OfferPrice(), GetParam().offer);
}

// 999 gives 399.6, cut to 399, and a valid price of 1 gives 0.4, cut to 0. The largest int checks
// that the product does not overflow on the way. A sign, a fraction, a trailing space and too many
// digits count as broken.
INSTANTIATE_TEST_SUITE_P(Skins, OfferPrice,
                         ::testing::Values(OfferCase{"1000", 400}, OfferCase{"999", 399}, OfferCase{"2345", 938},
                                           OfferCase{"1", 0}, OfferCase{"0", 0},
                                           OfferCase{"2147483647", 858993458}, OfferCase{"", INT_MAX},
                                           OfferCase{"12.5", INT_MAX}, OfferCase{"-5", INT_MAX},
                                           OfferCase{"1000 ", INT_MAX}, OfferCase{"99999999999", INT_MAX}));

}  // namespace
}  // namespace zelk::test
