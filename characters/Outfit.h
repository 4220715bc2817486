#pragma once
// What a person wears. Citizens and disguised aliens are dressed from one wardrobe, so nothing but
// the scanner tells them apart: a level either authors each look or lets the crowd's `Wardrobe`
// draw it from its seed.
//
// The body is one model: the person's parts and those of the worn items, so a person costs the
// scanner and the renderer one body however it is dressed. The hand carries every held object; an
// outfit shows the chosen one, hides the rest and hands it to its character.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/BodyRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace zelk {

class Outfit : public engine::Behaviour {
public:
    ZELK_COMPONENT(Outfit)

    // Held objects below `hand` bear these names.
    enum class Headwear { None, ShortHair, LongHair, Bun, Cap, Hat };
    enum class Held { Nothing, Phone, Coffee, Ball, Book, Briefcase };

    bool fromWardrobe = true;  // drawn by the nearest Wardrobe above; false: the fields below as authored
    Headwear headwear = Headwear::ShortHair;
    bool glasses = false;
    bool coat = false;
    bool skirt = false;
    Held held = Held::Nothing;
    engine::AssetRef<engine::Material> top, bottom, skin, shoes;
    engine::AssetRef<engine::Material> headColour;  // hair, cap or hat
    engine::AssetRef<engine::Material> coatColour;

    // The body's slots, in this order; skirts take the bottom's.
    enum Slot { Top, Bottom, Skin, Shoes, HeadColour, Lenses, CoatColour, SlotCount };

    engine::Ref<engine::BodyRenderer> body;
    engine::Ref<engine::MeshRenderer> face;  // slot 2: skin
    engine::Ref<engine::SceneObject> hand;
    engine::AssetRef<engine::Mesh> bodyModel;
    std::vector<engine::AssetRef<engine::Mesh>> headwearModels;  // ShortHair, LongHair, Bun, Cap, Hat
    engine::AssetRef<engine::Mesh> glassesModel, coatModel, skirtModel;

    // Shows what the fields say; safe to call again after they change.
    void Apply();

    static const char* ItemName(Headwear h);
    static const char* ItemName(Held h);
    // The body model with these items on; the same for equal inputs, made once.
    static engine::AssetRef<engine::Mesh> Compose(const engine::AssetRef<engine::Mesh>& base,
                                                  const std::vector<std::pair<engine::AssetRef<engine::Mesh>, int>>& items);

protected:
    void awake() override;
};

// The crowd's wardrobe: every outfit below it that is drawn from the wardrobe gets a look from these
// lists, in hierarchy order, from one generator seeded with `seed`, the same on every run.
class Wardrobe : public engine::Behaviour {
public:
    ZELK_COMPONENT(Wardrobe)

    int seed = 1;
    std::vector<engine::AssetRef<engine::Material>> tops, bottoms, skins, shoes, hairColours, hatColours, coatColours;
    float glassesChance = 0.3f;
    float coatChance = 0.3f;
    float skirtChance = 0.25f;
    float heldChance = 0.6f;

    // Draws and applies the look of every outfit below that is drawn from the wardrobe.
    void Dress();
    // One look drawn from `state` (advanced) into `outfit`'s fields.
    void DrawLook(Outfit& outfit, std::uint64_t& state) const;

protected:
    void awake() override;
};

ZELK_ENUM(Outfit::Headwear, None, ShortHair, LongHair, Bun, Cap, Hat)
ZELK_ENUM(Outfit::Held, Nothing, Phone, Coffee, Ball, Book, Briefcase)

}  // namespace zelk
