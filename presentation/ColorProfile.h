#pragma once
// Colour profiles: the colours of the scenery's shared materials, one slot per themed material, and
// the switcher that applies a profile at once or blended over a few seconds. Profiles are data
// assets (`data/<name>.json`, type "ColorProfile"); a level's switcher settles its profile when the
// level starts, so the level shows its own palette whatever the level before it set.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/DataAsset.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"

namespace zelk {

enum class MaterialName {
    Neutral0 = 0,
    Neutral1 = 1,
    PowerUp = 2,
    Wall = 3,
    BottomOrb = 4,
    BottomTerritory = 5,
    TopOrb = 6,
    TopTerritory = 7,
    Skybox = 8,
};
ZELK_ENUM(MaterialName, Neutral0, Neutral1, PowerUp, Wall, BottomOrb, BottomTerritory, TopOrb, TopTerritory, Skybox)
inline constexpr int kMaterialNameCount = 9;

struct ThemedMaterial {
    ZELK_RECORD(ThemedMaterial)

    MaterialName materialName = MaterialName::Neutral0;
    std::vector<engine::AssetRef<engine::Material>> materials;
    std::vector<std::string> colorNames{"_BaseColor"};  // shader colour properties
    std::vector<engine::Color> colors{engine::Color::white()};  // parallel to colorNames

    ThemedMaterial() = default;
    explicit ThemedMaterial(MaterialName name) : materialName(name) {}
    ThemedMaterial(MaterialName name, std::vector<engine::AssetRef<engine::Material>> inMaterials)
        : materialName(name), materials(std::move(inMaterials)) {}
    ThemedMaterial(MaterialName name, std::vector<engine::AssetRef<engine::Material>> inMaterials, engine::Color color)
        : materialName(name), materials(std::move(inMaterials)), colors{color} {}
    ThemedMaterial(MaterialName name, std::vector<engine::AssetRef<engine::Material>> inMaterials,
                   std::vector<std::string> inColorNames, std::vector<engine::Color> inColors)
        : materialName(name), materials(std::move(inMaterials)), colorNames(std::move(inColorNames)), colors(std::move(inColors)) {}
};

struct ColorProfile {
    ZELK_RECORD(ColorProfile)

    std::vector<ThemedMaterial> themedMaterials;  // one per MaterialName, in its order
    // The data asset a profile with missing slots copies them from. A name, not a reference, so a
    // profile naming itself (or two naming each other) cannot send loading round in a circle.
    std::string defaultProfile;
};

// The profile `asset` holds, set up to one slot per MaterialName: a profile with another number of
// slots is said in the log and rebuilt from its default profile's slots (or plain defaults).
// Null when the asset is empty or not a ColorProfile.
std::shared_ptr<const ColorProfile> SetUpColorProfile(const engine::AssetRef<engine::DataAsset>& asset);

class ColorSwitcher : public engine::Behaviour {
public:
    ZELK_COMPONENT(ColorSwitcher)

    engine::AssetRef<engine::DataAsset> newProfile;
    engine::AssetRef<engine::DataAsset> defaultProfile;
    engine::AssetRef<engine::DataAsset> currentProfile;
    bool changeInEditMode = false;
    bool changeGradually = false;
    float gradualChangeTime = 3;

    void StartSwitchProfile(engine::AssetRef<engine::DataAsset> inNewProfile, bool inGradual);
    void CheckForChanges(bool delay);
    // Sets every themed material's colours to current → new by `lerp` (clamped to 0..1).
    void SwitchProfile(float lerp);

    bool ProfileChanging() const { return profileChanging; }

protected:
    void start() override;

private:
    engine::Routine BlendCR();
    const ColorProfile* Resolve(const engine::AssetRef<engine::DataAsset>& asset);

    bool profileChanging = false;
    // Set-up copies of the profiles met so far, so a rebuilt profile is said once.
    std::vector<std::pair<std::shared_ptr<const engine::Asset>, std::shared_ptr<const ColorProfile>>> resolved_;
    bool saidColor_ = false;
    bool saidType_ = false;
};

}  // namespace zelk
