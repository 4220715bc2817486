/*
 * Keeps the state of gun and alien skins: which are unlocked, claimed or chosen, and how far the
 * next gun is. UpdateProgress adds points towards the gun at nextReward and unlocks it at the
 * threshold; ClaimSkin must follow with the player's answer, since that step moves nextReward on
 * and takes the points off. MenuChooseSkin works outside that sequence. SaveUnlocks and
 * LoadRewardsFromSave carry the flags to and from plain lists matched by position.
 */
#include "campaign/SkinManager.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>
#include <string>

#include "engine/Engine.h"
#include "engine/external/Analytics.h"
#include "engine/math/Scalar.h"
#include "engine/external/Services.h"
#include "engine/services/Log.h"
#include "engine/services/Prefs.h"
#include "game/GameControl.h"

namespace zelk {

using namespace engine;

// -- Skin ---------------------------------------------------------------------------------------

void Skin::reflect(Fields<Skin>& f) {
    f.field("index", &Skin::index)
        .field("skinTemplate", &Skin::skinTemplate)
        .field("unlockTemplate", &Skin::unlockTemplate)
        .field("unlocked", &Skin::unlocked)
        .field("claimed", &Skin::claimed)
        .field("unlockTemplateMinHeight", &Skin::unlockTemplateMinHeight)
        .field("unlockTemplateMaxHeight", &Skin::unlockTemplateMaxHeight)
        .field("unlockedImage", &Skin::unlockedImage)
        .field("lockedImage", &Skin::lockedImage)
        .field("typeStr", &Skin::typeStr)
        .field("price", &Skin::price)
        .field("name", &Skin::name);
}

// Read from the preferences at every call under a key built from the name, so renaming a skin
// makes it start again at level 1.
int Skin::lv() const { return prefs().get_int(lv_key(), 1); }
void Skin::set_lv(int value) { prefs().set_int(lv_key(), value); }
// With nothing stored, index 3 gives 3 * 5 + 10 = 25.
int Skin::damage() const { return prefs().get_int(damage_key(), index * 5 + 10); }
void Skin::set_damage(int value) { prefs().set_int(damage_key(), value); }

std::optional<int> Skin::PriceCoins() const {
    int coins = 0;
    const char* end = price.data() + price.size();
    const auto [at, error] = std::from_chars(price.data(), end, coins);
    // The whole text must be used up: "120" gives 120, while "120c" stops before its end and an
    // empty text gives an error, so both return nullopt.
    if (error != std::errc{} || at != end || coins < 0) return std::nullopt;
    return coins;
}

int Skin::OfferPrice() const {
    const std::optional<int> coins = PriceCoins();
    if (!coins) {
        // The content check names the field; a broken price must not make the gun free.
        Log::warning("price of skin ", name, " is not a number: \"", price, "\"");
        return std::numeric_limits<int>::max();
    }
    // Widened first because four times a large price overflows int. Dividing drops the fraction:
    // 99 gives 396 / 10 = 39.
    return static_cast<int>(static_cast<long long>(*coins) * 4 / 10);
}

// -- SkinManager --------------------------------------------------------------------------------

namespace {

// Skins sharing a name would share their stored level and damage.
void check_names(const std::vector<Skin>& skins, const std::string& field, std::vector<CheckProblem>& problems) {
    std::set<std::string> seen;
    for (size_t i = 0; i < skins.size(); ++i) {
        const std::string where = field + "[" + std::to_string(i) + "]";
        // Empty names are reported by themselves and not entered in the set, so two of them are
        // not also called duplicates.
        if (skins[i].name.empty())
            problems.push_back({where + ".name", "empty: the skin's stored keys would be \"lv\" and \"damage\""});
        else if (!seen.insert(skins[i].name).second)
            problems.push_back({where + ".name", "\"" + skins[i].name + "\" is used by an earlier skin"});
    }
}

void check(const SkinManager& m, std::vector<CheckProblem>& problems) {
    check_names(m.gunSkins, "gunSkins", problems);
    for (size_t i = 0; i < m.gunSkins.size(); ++i)
        if (!m.gunSkins[i].price.empty() && !m.gunSkins[i].PriceCoins())
            problems.push_back({"gunSkins[" + std::to_string(i) + "].price",
                                "\"" + m.gunSkins[i].price + "\" is not a whole number of coins"});
}

bool in_range(int i, const std::vector<Skin>& skins) { return i >= 0 && static_cast<size_t>(i) < skins.size(); }

// Element 0 unless `chosen` names another skin that is unlocked.
Skin* current(std::vector<Skin>& skins, int chosen) {
    // The caller must have ruled out an empty list, as element 0 is returned without a look at its
    // own unlocked flag.
    if (chosen > 0 && in_range(chosen, skins) && skins[chosen].unlocked) return &skins[chosen];
    return &skins[0];
}

void apply(std::vector<Skin>& skins, const std::vector<bool>& unlocks, const std::vector<bool>& claims) {
    for (size_t i = 0; i < skins.size(); ++i) {
        // A save with fewer flags than there are skins leaves the remaining skins as their fields
        // already stand, and surplus flags are ignored.
        if (i < unlocks.size()) skins[i].unlocked = unlocks[i];
        if (i < claims.size()) skins[i].claimed = claims[i];
    }
}

}  // namespace

void SkinManager::reflect(Fields<SkinManager>& f) {
    f.field("defaultSkeleton", &SkinManager::defaultSkeleton)
        .field("defaultInfectedSkeleton", &SkinManager::defaultInfectedSkeleton)
        .field("alienSkins", &SkinManager::alienSkins)
        .field("gunSkins", &SkinManager::gunSkins)
        .field("chosenAlienSkin", &SkinManager::chosenAlienSkin)
        .field("chosenGunSkin", &SkinManager::chosenGunSkin)
        .field("nextReward", &SkinManager::nextReward)
        .field("nextRewardProgress", &SkinManager::nextRewardProgress)
        .check(&check);
}
ZELK_REGISTER(SkinManager)

Skin* SkinManager::GetCurrentGunSkin() {
    if (gunSkins.empty()) {
        const std::string source = to_string();
        Log::error("No Gun Skins " + source);
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "No Gun Skins", source);
        return nullptr;
    }
    return current(gunSkins, chosenGunSkin);
}

Skin* SkinManager::GetCurrentAlienSkin() {
    if (alienSkins.empty()) {
        const std::string source = to_string();
        Log::error("No Alien Skins " + source);
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "No Alien Skins", source);
        return nullptr;
    }
    return current(alienSkins, chosenAlienSkin);
}

// A negative index (a damaged save) has no next skin rather than reading before the array.
Skin* SkinManager::GetGunNextSkin() { return GetGunSkin(nextReward); }

Skin* SkinManager::GetGunSkin(int skinNo) { return in_range(skinNo, gunSkins) ? &gunSkins[skinNo] : nullptr; }

bool SkinManager::UpdateProgress(int progress) {
    Skin* next = GetGunNextSkin();
    if (!next) return false;  // every gun skin handed out: no progress to count
    nextRewardProgress = saturating_add(nextRewardProgress, progress);
    if (nextRewardProgress < UNLOCK_PROGRESS) return false;
    // The points are kept here: 7 plus 5 makes 12, and ClaimSkin later takes off 10 and leaves 2
    // for the next skin. Another call before that returns true again and repeats the event.
    next->unlocked = true;
    Services::analytics().design_event("SkinUnlocked_" + std::to_string(nextReward));
    return true;
}

void SkinManager::ClaimSkin(bool claimed) {
    if (claimed) {
        if (Skin* next = GetGunNextSkin()) {
            chosenGunSkin = nextReward;
            // Owned and paid for: it must also be usable, or the chosen gun would fall back.
            next->unlocked = true;
            next->claimed = true;
            Services::analytics().design_event("SkinClaimed_" + std::to_string(nextReward));
        }
    }
    // Runs for a refusal too: the refused gun keeps its unlocked flag without being claimed, and
    // MenuChooseSkin can still claim it later.
    nextReward = saturating_add(nextReward, 1);
    // Clamped at zero in case the points were below the threshold, so the next skin does not start
    // in debt.
    nextRewardProgress = std::max(saturating_sub(nextRewardProgress, UNLOCK_PROGRESS), 0);
}

// With claim set the skin becomes owned and chosen in one step, whatever its flags were; without
// it only an already claimed skin can be chosen. nextReward is untouched, so the reward sequence
// may still offer the same gun.
void SkinManager::MenuChooseSkin(int skinNo, bool claim) {
    Skin* skin = GetGunSkin(skinNo);
    if (!skin) return;
    if (claim) {
        skin->claimed = true;
        skin->unlocked = true;
        chosenGunSkin = skinNo;
    } else if (skin->claimed) {
        chosenGunSkin = skinNo;
    }
}

std::vector<bool> SkinManager::SaveUnlocks(bool alien, bool unlock) const {
    const std::vector<Skin>& skins = alien ? alienSkins : gunSkins;
    std::vector<bool> flags;
    flags.reserve(skins.size());
    for (const Skin& s : skins) flags.push_back(unlock ? s.unlocked : s.claimed);
    return flags;
}

void SkinManager::LoadRewardsFromSave(const std::vector<bool>& alienUnlocks, const std::vector<bool>& alienClaims,
                                      const std::vector<bool>& gunUnlocks, const std::vector<bool>& gunClaims,
                                      int chosenAlien, int chosenGun, int savedNextReward, int savedProgress) {
    apply(alienSkins, alienUnlocks, alienClaims);
    apply(gunSkins, gunUnlocks, gunClaims);
    // The indices are stored as they come: a bad choice falls back to element 0 in current, and a
    // bad nextReward finds no skin.
    chosenAlienSkin = chosenAlien;
    chosenGunSkin = chosenGun;
    nextReward = savedNextReward;
    nextRewardProgress = savedProgress;
}

}  // namespace zelk
