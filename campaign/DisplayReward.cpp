/*
 * Shows a skin's reward model on one of two stands, the victory screen's or the menu's, and
 * animates it together with its glow, rays, particles and progress number. ShowReward instantiates
 * the model and keeps it in displayedReward and its RewardModel in rewardScript; the later calls
 * act on those two, so they have little or no effect before it. The animations are routines
 * advanced once per frame, and ShowReward, HideReward and ReactToDecision return a time in seconds
 * without waiting for them. Progress is read from the SkinManager, which receives new points
 * through UpdateProgress.
 */
#include "campaign/DisplayReward.h"

#include <algorithm>
#include <cmath>

#include "campaign/RewardModel.h"
#include "campaign/SkinManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Scalar.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "presentation/BouncyNumberUpdate.h"

namespace zelk {

using namespace engine;

namespace {

// Null while there is no GameControl instance, so each use checks it; reward_progress then reads
// as 0.
SkinManager* skin_manager() { return GameControl::inst ? GameControl::inst->skinManager.get() : nullptr; }
int reward_progress() {
    const SkinManager* skins = skin_manager();
    return skins ? skins->nextRewardProgress : 0;
}
const char* true_false(bool b) { return b ? "True" : "False"; }

// Copies of a particle burst are left to play out, then go.
constexpr float kParticleLifetime = 5;

}  // namespace

void DisplayReward::reflect(Fields<DisplayReward>& f) {
    f.field("victorySkinStand", &DisplayReward::victorySkinStand)
        .field("victorySkinParticles", &DisplayReward::victorySkinParticles)
        .field("victoryGlow", &DisplayReward::victoryGlow)
        .field("victoryGlowRays", &DisplayReward::victoryGlowRays)
        .field("victoryConfetti", &DisplayReward::victoryConfetti)
        .field("menuSkinStand", &DisplayReward::menuSkinStand)
        .field("menuSkinParticles", &DisplayReward::menuSkinParticles)
        .field("menuGlow", &DisplayReward::menuGlow)
        .field("menuGlowRays", &DisplayReward::menuGlowRays)
        .state("displayedReward", &DisplayReward::displayedReward)
        .state("rewardScript", &DisplayReward::rewardScript)
        .field("backGlowScale", &DisplayReward::backGlowScale)
        .field("bouncyProgressNumber", &DisplayReward::bouncyProgressNumber)
        .field("showRewardTime", &DisplayReward::showRewardTime)
        .field("addUnlockProgressStartDelay", &DisplayReward::addUnlockProgressStartDelay)
        .field("addUnlockProgressTime", &DisplayReward::addUnlockProgressTime)
        .field("reactUnlockProgressTime", &DisplayReward::reactUnlockProgressTime);
}
ZELK_REGISTER(DisplayReward)

void DisplayReward::SetPercentage(int percent) {
    if (bouncyProgressNumber) bouncyProgressNumber->UpdateNumber(percent);
}

// The copy is parented to the stand and switched on explicitly, then destroyed after
// kParticleLifetime seconds, so repeated bursts do not pile up.
void DisplayReward::SpawnParticles(const AssetRef<Template>& particles, SceneObject* stand) {
    if (!particles || !stand) return;
    SceneObject* copy = instantiate(*particles, stand);
    if (!copy) return;
    copy->set_active(true);
    world().destroy(*copy, kParticleLifetime);
}

void DisplayReward::awake() {
    for (auto [stand, pieces] : {std::pair{victorySkinStand.get(), &victoryStandPieces},
                                 std::pair{menuSkinStand.get(), &menuStandPieces}}) {
        if (!stand) continue;
        // Recorded before ShowReward puts a model under the stand, so ShowStand later switches
        // only these original children and leaves the models alone.
        for (SceneObject* child : stand->children()) pieces->emplace_back(child);
    }
    ShowStand(true, false);
    ShowStand(false, false);
}

void DisplayReward::ShowStand(bool victory, bool show) {
    for (const Ref<SceneObject>& piece : victory ? victoryStandPieces : menuStandPieces)
        if (piece) piece->set_active(show);
}

// Returns how long the appearance takes, or 0 if there is no skin, no template or no instance. The
// stand and the number are moved to their places even then.
float DisplayReward::ShowReward(bool victory, Skin* showSkin) {
    if (victorySkinStand) victorySkinStand->transform().set_local_position(kVictoryStandPosition);
    if (bouncyProgressNumber) bouncyProgressNumber->transform().set_local_position(kProgressNumberPosition);
    if (!showSkin || !showSkin->unlockTemplate) {
        Log::warning("no skin found");
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "no skin found", to_string());
        return 0;
    }
    SceneObject* stand = (victory ? victorySkinStand : menuSkinStand).get();
    SceneObject* model = instantiate(*showSkin->unlockTemplate, stand);
    if (!model) return 0;
    ShowStand(victory, true);
    displayedReward = model;
    rewardScript = model->get_component<RewardModel>();
    const int progress = reward_progress();
    if (rewardScript) {
        // The skin's heights are relative to the stand, the model's are in world space: a stand at
        // y 2 with a minimum of 0.5 gives 2.5.
        const float base = stand ? stand->transform().position().y : 0;
        rewardScript->SetHeight(base + showSkin->unlockTemplateMinHeight, base + showSkin->unlockTemplateMaxHeight);
        if (victory) {
            // The cast keeps this from being an integer division, which would give 0 for any
            // progress short of the full count.
            rewardScript->SetProgress(static_cast<float>(progress) / SkinManager::UNLOCK_PROGRESS);
            SpawnParticles(victorySkinParticles, victorySkinStand.get());
        } else {
            SkinMenuSetClaimed(showSkin->claimed, false, false);
        }
    } else if (victory) {
        SpawnParticles(victorySkinParticles, victorySkinStand.get());
    }
    // The template's own scale is the target, so it has to be read here, before the routine starts
    // setting the scale from zero.
    start_routine(ScaleDisplayedReward(Vec3::zero(), model->transform().local_scale(), false, true, victory));
    if (victory) {
        // A number equal to the last one shown would not bring itself back after a hide.
        if (bouncyProgressNumber) bouncyProgressNumber->set_ShowNumber(true);
        // Each point counts as 10 on the number: 3 points show 30.
        SetPercentage(progress * 10);
        start_routine(ScaleGlow(true, victory));
    }
    return showRewardTime;
}

Routine DisplayReward::ScaleDisplayedReward(Vec3 startScale, Vec3 targetScale, bool destroy, bool appearing,
                                            bool victory) {
    // The model this run scales, even if another one is shown meanwhile.
    const Ref<SceneObject> model = displayedReward;
    // Kept beside the model for the same reason: rewardScript may belong to a newer model by the
    // time this run resumes.
    const Ref<RewardModel> script = rewardScript;
    if (!model) co_return;
    Ref<SceneObject> number = bouncyProgressNumber ? Ref<SceneObject>(&bouncyProgressNumber->object()) : Ref<SceneObject>();
    if (victory && appearing && number) {
        number->transform().set_local_scale(Vec3::zero());
        number->set_active(true);
    }
    const float u = static_cast<float>(reward_progress()) / SkinManager::UNLOCK_PROGRESS;
    // Time is added before it is used, so the last pass has k at 1 and lands on the target: with
    // 0.5 s and frames of 0.2 s, k is 0.4, 0.8, 1. A showRewardTime of 0 skips the loop, and the
    // steps after it still settle the number and the destruction.
    for (float elapsed = 0; elapsed < showRewardTime;) {
        elapsed += Time::delta();
        const float f = showRewardTime > 0 ? elapsed / showRewardTime : 1;
        const float k = clamp01(f);
        // Checked again on every pass, because the model can be destroyed while the routine is
        // suspended.
        if (model) model->transform().set_local_scale(startScale + (targetScale - startScale) * k);
        if (victory) {
            if (script) script->SetProgress(f * u);
            if (number) number->transform().set_local_scale(Vec3::one() * (appearing ? k : 1 - k));
        }
        co_await NextFrame{};
    }
    // Two hides may overlap; the pending check keeps the second from destroying the model again.
    if (destroy && model && !model->destroy_pending()) {
        world().destroy(*model);
        // The stand goes only if no other model has taken over displayedReward, which would
        // otherwise lose the stand under it.
        if (model.get() == displayedReward.get() || !displayedReward) ShowStand(victory, false);
    }
    if (victory && number) {
        if (appearing)
            number->transform().set_local_scale(Vec3::one());
        else
            number->set_active(false);
    }
}

// Shared by glow and rays: grows the target from zero to full, or shrinks it and switches it off.
// It ends early if the target disappears between frames.
Routine DisplayReward::ScaleBackdrop(Ref<SceneObject> target, Vec3 full, bool show) {
    if (!target) co_return;
    if (show) {
        target->transform().set_local_scale(Vec3::zero());
        target->set_active(true);
    }
    for (float elapsed = 0; elapsed < showRewardTime;) {
        elapsed += Time::delta();
        const float k = clamp01(showRewardTime > 0 ? elapsed / showRewardTime : 1);
        if (!target) co_return;
        target->transform().set_local_scale(full * (show ? k : 1 - k));
        co_await NextFrame{};
    }
    if (!target) co_return;
    // Sets the full scale even when showRewardTime is 0 and the loop above never ran.
    if (show)
        target->transform().set_local_scale(full);
    else
        target->set_active(false);
}

Routine DisplayReward::ScaleGlow(bool show, bool victory) {
    co_await ScaleBackdrop(victory ? victoryGlow : menuGlow, backGlowScale, show);
}

Routine DisplayReward::ScaleRays(bool show, bool victory) {
    co_await ScaleBackdrop(victory ? victoryGlowRays : menuGlowRays, Vec3::one(), show);
}

// Returns 0 with nothing displayed. Otherwise the model stays in displayedReward while it shrinks,
// and the routine destroys it at the end.
float DisplayReward::HideReward(bool victory) {
    if (!displayedReward) return 0;
    start_routine(ScaleDisplayedReward(displayedReward->transform().local_scale(), Vec3::zero(), true, false, victory));
    start_routine(ScaleGlow(false, victory));
    start_routine(ScaleRays(false, victory));
    if (bouncyProgressNumber) bouncyProgressNumber->set_ShowNumber(false);
    if (victoryConfetti) victoryConfetti->set_active(false);
    return showRewardTime;
}

bool DisplayReward::AddUnlockProgress(bool doubleProgress) {
    const int add = doubleProgress ? 2 : 1;
    // Worked out before any points are added. One point short of UNLOCK_PROGRESS, a single add
    // completes the reward; two points short, only a double one does.
    const bool completes = reward_progress() + add >= SkinManager::UNLOCK_PROGRESS;
    if (rewardScript) {
        // With a model on show the points reach the SkinManager only when this routine ends, not
        // when AddUnlockProgress returns.
        start_routine(AddUnlockProgressCR(doubleProgress));
    } else if (SkinManager* skins = skin_manager()) {
        // Without a model to fill the points still count, or the offer would unlock nothing.
        skins->UpdateProgress(add);
    }
    return completes;
}

Routine DisplayReward::AddUnlockProgressCR(bool doubleProgress) {
    co_await WaitSeconds{addUnlockProgressStartDelay};
    const int s = reward_progress();
    SetPercentage(s * 10);
    // Capped so the fill and the number stop at the full count: a double add from one point short
    // moves them by one.
    const int n = std::min(s + 1 + (doubleProgress ? 1 : 0), SkinManager::UNLOCK_PROGRESS);
    for (float elapsed = 0; elapsed < addUnlockProgressTime;) {
        elapsed += Time::delta();
        const float t = addUnlockProgressTime > 0 ? elapsed / addUnlockProgressTime : 1;
        const float v = smooth_step(static_cast<float>(s), static_cast<float>(n), t);
        if (rewardScript) rewardScript->SetProgress(v / SkinManager::UNLOCK_PROGRESS);
        // The number runs through the values between points: from 3 to 4 points, half way gives v
        // = 3.5 and shows 35.
        SetPercentage(static_cast<int>(std::floor(v * 10)));
        co_await NextFrame{};
    }
    // Ends on the exact figure, also when addUnlockProgressTime is 0 and the loop did not run.
    SetPercentage(n * 10);
    if (n == SkinManager::UNLOCK_PROGRESS) {
        start_routine(ScaleGlow(false, true));
        if (rewardScript) {
            // The same value SkinMenuSetClaimed sets for a claimed skin, in place of a fraction of
            // the fill.
            rewardScript->SetProgress(2);
            rewardScript->DemonstrateFirepower(true);
        }
        if (victoryConfetti) victoryConfetti->set_active(true);
    }
    // Comes last, so reward_progress keeps the old count during the animation. The points passed
    // are 1 or 2, without the cap used for n.
    if (SkinManager* skins = skin_manager()) skins->UpdateProgress(doubleProgress ? 2 : 1);
}

// Either reaction stops the firepower and brings the glow in; only a happy one adds confetti, rays
// and the model's animation. The time returned is a setting of its own, while the glow and rays
// run for showRewardTime.
float DisplayReward::ReactToDecision(bool happyReaction, bool victory) {
    Log::info(true_false(happyReaction), " ", true_false(victory));
    if (happyReaction) {
        if (victoryConfetti) victoryConfetti->set_active(true);
        start_routine(ScaleRays(true, victory));
        if (rewardScript) rewardScript->SetAnimation(true);
    }
    if (rewardScript) rewardScript->DemonstrateFirepower(false);
    start_routine(ScaleGlow(true, victory));
    return reactUnlockProgressTime;
}

// An unclaimed skin gets progress -1 and returns at once, so playParticle and showRays count only
// for a claimed one. Particles and rays are the menu's, whichever stand holds the model.
void DisplayReward::SkinMenuSetClaimed(bool claimed, bool playParticle, bool showRays) {
    if (!rewardScript) return;
    if (!claimed) {
        rewardScript->SetProgress(-1);
        return;
    }
    rewardScript->SetProgress(2);
    if (playParticle) SpawnParticles(menuSkinParticles, menuSkinStand.get());
    if (showRays) start_routine(ScaleRays(true, false));
}

void DisplayReward::DemonstrateFirePower(bool demonstrate) {
    if (rewardScript) rewardScript->DemonstrateFirepower(demonstrate);
}

}  // namespace zelk
