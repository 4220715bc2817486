#pragma once
// Gun and alien skins with their unlock progress. Ownership flags live in the save file; a gun
// skin's level and damage live in stored preferences under keys made from its name.
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/content/Template.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Picture.h"

namespace zelk {

class Skin {
public:
    ZELK_RECORD(Skin)

    int index = 0;  // the number in the price and damage formulas
    engine::AssetRef<engine::Template> skinTemplate;    // gun: the whole gun; alien: the inside body
    engine::AssetRef<engine::Template> unlockTemplate;  // the reward stand's display model
    bool unlocked = false;
    bool claimed = false;
    float unlockTemplateMinHeight = 0;
    float unlockTemplateMaxHeight = 1.04f;
    engine::AssetRef<engine::Picture> unlockedImage;
    engine::AssetRef<engine::Picture> lockedImage;
    engine::AssetRef<engine::Picture> typeStr;
    std::string price;  // coins, a decimal number as text
    std::string name;   // display name and prefix of the stored keys

    // Stored preferences name + "lv" (default 1) and name + "damage" (default index * 5 + 10).
    int lv() const;
    void set_lv(int value);
    int damage() const;
    void set_damage(int value);
    // `price` as coins; nullopt when it is not a whole number from 0 to INT_MAX.
    std::optional<int> PriceCoins() const;
    // The discount offer's price: 40 % of `price`, the whole number below when it is not whole.
    int OfferPrice() const;
    std::string lv_key() const { return name + "lv"; }
    std::string damage_key() const { return name + "damage"; }
};

class SkinManager : public engine::Behaviour {
public:
    ZELK_COMPONENT(SkinManager)

    static constexpr int UNLOCK_PROGRESS = 10;  // points that unlock the next gun skin

    engine::AssetRef<engine::Template> defaultSkeleton;
    engine::AssetRef<engine::Template> defaultInfectedSkeleton;
    std::vector<Skin> alienSkins;  // element 0 is the default
    std::vector<Skin> gunSkins;    // element 0 is the default
    int chosenAlienSkin = 0;
    int chosenGunSkin = 0;
    int nextReward = 1;
    int nextRewardProgress = 0;

    // None only when the collection is empty (which is reported).
    Skin* GetCurrentGunSkin();
    Skin* GetCurrentAlienSkin();
    // None once every gun skin has been handed out.
    Skin* GetGunNextSkin();
    Skin* GetGunSkin(int skinNo);

    // True when the next gun skin is now unlocked.
    bool UpdateProgress(int progress);
    // The answer to the offer of a newly unlocked gun skin.
    void ClaimSkin(bool claimed);
    void MenuChooseSkin(int skinNo, bool claim);

    // One flag per skin of one collection: `unlocked` (unlock) or `claimed`.
    std::vector<bool> SaveUnlocks(bool alien, bool unlock) const;
    // An empty array stands for a missing one.
    void LoadRewardsFromSave(const std::vector<bool>& alienUnlocks, const std::vector<bool>& alienClaims,
                             const std::vector<bool>& gunUnlocks, const std::vector<bool>& gunClaims,
                             int chosenAlien, int chosenGun, int nextReward, int nextRewardProgress);
};

}  // namespace zelk
