#pragma once
// The reward stands of a level: after a victory the next gun skin turns on its stand and fills up
// with the unlock progress; in the skin menu the chosen gun stands on the menu stand.
#include <vector>

#include "campaign/RewardModel.h"
#include "engine/content/Template.h"
#include "engine/core/Routine.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "presentation/BouncyNumberUpdate.h"

namespace zelk {

class Skin;

class DisplayReward : public engine::Behaviour {
public:
    ZELK_COMPONENT(DisplayReward)

    static constexpr engine::Vec3 kVictoryStandPosition{0, 0.7f, -2};
    static constexpr engine::Vec3 kProgressNumberPosition{-0.5f, 0.6f, 1};

    engine::Ref<engine::SceneObject> victorySkinStand;
    engine::AssetRef<engine::Template> victorySkinParticles;
    engine::Ref<engine::SceneObject> victoryGlow;
    engine::Ref<engine::SceneObject> victoryGlowRays;
    engine::Ref<engine::SceneObject> victoryConfetti;
    engine::Ref<engine::SceneObject> menuSkinStand;
    engine::AssetRef<engine::Template> menuSkinParticles;
    engine::Ref<engine::SceneObject> menuGlow;
    engine::Ref<engine::SceneObject> menuGlowRays;
    engine::Ref<BouncyNumberUpdate> bouncyProgressNumber;
    engine::Vec3 backGlowScale{1.5f, 1.5f, 1.5f};
    float showRewardTime = 0.25f;
    float addUnlockProgressStartDelay = 0.5f;
    float addUnlockProgressTime = 1;
    float reactUnlockProgressTime = 2;

    // Each returns the seconds the caller waits.
    float ShowReward(bool victory, Skin* showSkin);
    float HideReward(bool victory);
    // Whether this addition completes the next gun skin.
    bool AddUnlockProgress(bool doubleProgress);
    float ReactToDecision(bool happyReaction, bool victory);
    void SkinMenuSetClaimed(bool claimed, bool playParticle, bool showRays);
    void DemonstrateFirePower(bool demonstrate);

    engine::SceneObject* displayed() const { return displayedReward.get(); }
    RewardModel* reward_script() const { return rewardScript.get(); }

protected:
    void awake() override;

private:
    // A stand's own pieces (pedestal, rim) show only while a model stands on it, so an idle stand
    // never sits in the middle of the level.
    void ShowStand(bool victory, bool show);
    engine::Routine ScaleDisplayedReward(engine::Vec3 startScale, engine::Vec3 targetScale, bool destroy, bool appearing,
                                         bool victory);
    engine::Routine ScaleGlow(bool show, bool victory);
    engine::Routine ScaleRays(bool show, bool victory);
    engine::Routine ScaleBackdrop(engine::Ref<engine::SceneObject> target, engine::Vec3 full, bool show);
    engine::Routine AddUnlockProgressCR(bool doubleProgress);
    void SpawnParticles(const engine::AssetRef<engine::Template>& particles, engine::SceneObject* stand);
    void SetPercentage(int percent);

    engine::Ref<engine::SceneObject> displayedReward;
    engine::Ref<RewardModel> rewardScript;
    std::vector<engine::Ref<engine::SceneObject>> victoryStandPieces, menuStandPieces;
};

}  // namespace zelk
