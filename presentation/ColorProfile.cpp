/*
 * Turns colour profile assets into colours written on shared materials. SetUpColorProfile brings a
 * profile to one slot per MaterialName, Resolve keeps the result for each asset, and SwitchProfile
 * writes the blend between two profiles. It reads both ends from currentProfile and newProfile, so
 * those fields must be set before it is called. StartSwitchProfile applies a profile at once or
 * leaves it to BlendCR over several frames; both ways end by moving newProfile into
 * currentProfile.
 */
#include "presentation/ColorProfile.h"

#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Time.h"
#include "engine/math/Scalar.h"
#include "engine/services/Log.h"
#include "presentation/SceneryReport.h"

namespace zelk {

using namespace engine;

void ThemedMaterial::reflect(Fields<ThemedMaterial>& f) {
    f.field("materialName", &ThemedMaterial::materialName)
        .field("materials", &ThemedMaterial::materials)
        .field("colorNames", &ThemedMaterial::colorNames)
        .field("colors", &ThemedMaterial::colors);
}
ZELK_REGISTER(ThemedMaterial)

void ColorProfile::reflect(Fields<ColorProfile>& f) {
    f.field("themedMaterials", &ColorProfile::themedMaterials).field("defaultProfile", &ColorProfile::defaultProfile);
}
ZELK_REGISTER(ColorProfile)

namespace {

// What a profile can get wrong that its fields alone do not show: the type, the default it names,
// colour lists that do not match their names.
void CheckProfile(const char* field, const AssetRef<DataAsset>& asset, std::vector<CheckProblem>& problems) {
    if (!asset) return;
    const ColorProfile* profile = asset->as<ColorProfile>();
    if (!profile) {
        problems.push_back({field, "\"" + asset.name() + "\" is not a ColorProfile"});
        return;
    }
    if (!profile->defaultProfile.empty()) {
        AssetRef<DataAsset> def = Assets::load<DataAsset>(profile->defaultProfile);
        if (!def || !def->as<ColorProfile>())
            problems.push_back({field, "\"" + asset.name() + "\": defaultProfile \"" + profile->defaultProfile + "\" is not a ColorProfile"});
    }
    for (size_t i = 0; i < profile->themedMaterials.size(); ++i) {
        const ThemedMaterial& slot = profile->themedMaterials[i];
        if (slot.colors.size() != slot.colorNames.size())
            problems.push_back({field, "\"" + asset.name() + "\": themedMaterials[" + std::to_string(i) + "] has " +
                                           std::to_string(slot.colors.size()) + " colours for " +
                                           std::to_string(slot.colorNames.size()) + " colour names"});
    }
}

void CheckProfiles(const ColorSwitcher& s, std::vector<CheckProblem>& problems) {
    CheckProfile("newProfile", s.newProfile, problems);
    CheckProfile("defaultProfile", s.defaultProfile, problems);
    CheckProfile("currentProfile", s.currentProfile, problems);
}

}  // namespace

void ColorSwitcher::reflect(Fields<ColorSwitcher>& f) {
    f.field("newProfile", &ColorSwitcher::newProfile)
        .field("defaultProfile", &ColorSwitcher::defaultProfile)
        .field("currentProfile", &ColorSwitcher::currentProfile)
        .field("changeInEditMode", &ColorSwitcher::changeInEditMode)
        .field("changeGradually", &ColorSwitcher::changeGradually)
        .field("gradualChangeTime", &ColorSwitcher::gradualChangeTime)
        .state("profileChanging", &ColorSwitcher::profileChanging)
        .check(&CheckProfiles);
}
ZELK_REGISTER(ColorSwitcher)

std::shared_ptr<const ColorProfile> SetUpColorProfile(const AssetRef<DataAsset>& asset) {
    const ColorProfile* authored = asset ? asset->as<ColorProfile>() : nullptr;
    if (!authored) return nullptr;
    // Only the number of slots is compared. SwitchProfile pairs slots by position, not by
    // materialName, so their order matters too.
    if (authored->themedMaterials.size() == static_cast<size_t>(kMaterialNameCount))
        return {asset.shared(), authored};  // shares the asset's lifetime, no copy
    // The default profile itself is left as authored: there is nothing to copy it from.
    if (!authored->defaultProfile.empty() && authored->defaultProfile == asset.name())
        return {asset.shared(), authored};
    Log::warning("ColorProfile " + asset.name() + " Set Up!");
    auto profile = std::make_shared<ColorProfile>(*authored);
    const ColorProfile* from = nullptr;
    if (!authored->defaultProfile.empty()) {
        // Read as authored: the default's own defaultProfile is not followed, so the lookup goes
        // one level deep.
        AssetRef<DataAsset> def = Assets::load<DataAsset>(authored->defaultProfile);
        from = def ? def->as<ColorProfile>() : nullptr;
        if (!from) Log::warning("ColorProfile " + asset.name() + ": default profile \"" + authored->defaultProfile + "\" is not a colour profile");
    }
    profile->themedMaterials.clear();
    for (int i = 0; i < kMaterialNameCount; ++i) {
        const auto slot = static_cast<MaterialName>(i);
        // A default with too few slots leaves the rest plain. If it has 6, slots 0 to 5 are copied
        // and 6 to 8 get no materials, so SwitchProfile changes nothing for them.
        if (from && static_cast<size_t>(i) < from->themedMaterials.size()) {
            const ThemedMaterial& d = from->themedMaterials[static_cast<size_t>(i)];
            profile->themedMaterials.emplace_back(slot, d.materials, d.colorNames, d.colors);
        } else {
            profile->themedMaterials.emplace_back(slot);
        }
    }
    return profile;
}

// Entries are matched by asset identity and never removed, and each profile is held by shared_ptr,
// so a returned pointer stays valid when the list grows. SwitchProfile relies on this, as it holds
// one result while resolving another.
const ColorProfile* ColorSwitcher::Resolve(const AssetRef<DataAsset>& asset) {
    if (!asset) return nullptr;
    for (const auto& [source, profile] : resolved_)
        if (source == asset.shared()) return profile.get();
    auto profile = SetUpColorProfile(asset);
    if (!profile) {
        ReportSceneryOnce(saidType_, *this, "ColorSwitcher profile " + asset.name() + " is not a ColorProfile");
        return nullptr;
    }
    resolved_.emplace_back(asset.shared(), profile);
    return profile.get();
}

void ColorSwitcher::SwitchProfile(float lerpAmount) {
    const ColorProfile* to = Resolve(newProfile);
    if (!to) return;
    const ColorProfile* from = Resolve(currentProfile);
    // The last step of BlendCR overshoots: 3.03 seconds of 3 arrives here as 1.01.
    const float t = clamp01(lerpAmount);
    for (size_t i = 0; i < to->themedMaterials.size(); ++i) {
        const ThemedMaterial& slot = to->themedMaterials[i];
        const ThemedMaterial* fromSlot = from && i < from->themedMaterials.size() ? &from->themedMaterials[i] : nullptr;
        for (const AssetRef<Material>& shared : slot.materials) {
            // The change lands on the shared material and outlasts this switcher, which is why
            // start writes the palette again.
            Material* material = Material::edit_shared(shared);
            if (!material) continue;
            for (size_t k = 0; k < slot.colorNames.size(); ++k) {
                if (k >= slot.colors.size()) {
                    ReportSceneryOnce(saidColor_, *this, "ColorSwitcher slot has fewer colours than colour names");
                    break;
                }
                // With nothing to blend from (no current profile, or a shorter slot) the new colour holds.
                const Color target = slot.colors[k];
                // Start and target are paired by position k, not by colour name, so both profiles
                // should list a slot's names in the same order; otherwise a property blends from
                // another property's colour.
                const Color start = fromSlot && k < fromSlot->colors.size() ? fromSlot->colors[k] : target;
                material->set_color(slot.colorNames[k], lerp(start, target, t));
            }
        }
    }
}

// The profile is taken by value, so CheckForChanges can pass newProfile itself.
void ColorSwitcher::StartSwitchProfile(AssetRef<DataAsset> inNewProfile, bool inGradual) {
    // A running blend reads newProfile every frame, so replacing it midway would change its
    // target. The request is dropped and the caller has to ask again.
    if (profileChanging) {
        Log::warning("Color profile already changing, queueing not implemented");
        return;
    }
    newProfile = std::move(inNewProfile);
    if (inGradual) {
        start_routine(BlendCR());
        return;
    }
    SwitchProfile(1);
    currentProfile = newProfile;
    newProfile = {};
}

Routine ColorSwitcher::BlendCR() {
    // Stays set until currentProfile holds the new profile, so StartSwitchProfile cannot replace
    // either end of the blend.
    profileChanging = true;
    if (gradualChangeTime > 0) {
        float elapsed = 0;
        while (elapsed <= gradualChangeTime) {
            elapsed += Time::delta();
            SwitchProfile(elapsed / gradualChangeTime);
            co_await NextFrame{};
        }
    } else {
        ReportScenery(*this, "ColorSwitcher gradual change time is 0");
    }
    // Settles on the exact target colours. With a gradualChangeTime of 0 this is the only write,
    // so the profile still changes, just without a blend.
    SwitchProfile(1);
    currentProfile = newProfile;
    newProfile = {};
    profileChanging = false;
}

// Makes sure of a current profile first, from defaultProfile or else from newProfile, then starts
// the switch that is still wanted. delay is passed on as inGradual, so true asks for a blend.
void ColorSwitcher::CheckForChanges(bool delay) {
    if (!currentProfile) {
        if (defaultProfile) {
            // SwitchProfile takes its target from newProfile, so the requested profile is set
            // aside while the default is applied through that field.
            const AssetRef<DataAsset> pending = newProfile;
            newProfile = defaultProfile;
            SwitchProfile(1);
            currentProfile = defaultProfile;
            // A request for the default itself has just been met. Clearing it keeps the check at
            // the end from starting a second switch to the same profile.
            newProfile = pending == defaultProfile ? AssetRef<DataAsset>{} : pending;
        } else if (newProfile) {
            // Applied too, so the materials and the current profile never disagree.
            SwitchProfile(1);
            currentProfile = newProfile;
            newProfile = {};
        } else {
            Log::warning("All Color profiles null");
        }
    }
    if (currentProfile && newProfile) StartSwitchProfile(newProfile, delay);
}

void ColorSwitcher::start() {
    if (!currentProfile) {
        if (!defaultProfile) {
            Log::warning("No default color profile set");
            return;
        }
        currentProfile = defaultProfile;
    }
    // Shared materials keep what the level before set; settling the current profile gives this
    // level its own palette.
    const AssetRef<DataAsset> pending = newProfile;
    // With the same profile at both ends the blend gives that profile's own colours. The pending
    // request is put back afterwards and is not started here.
    newProfile = currentProfile;
    SwitchProfile(1);
    newProfile = pending;
}

}  // namespace zelk
