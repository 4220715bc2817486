#pragma once
// What a person wears. Citizens and disguised aliens are dressed from one wardrobe, so nothing but
// the scanner tells them apart: a level either authors each look or lets the crowd's `Wardrobe`
// draw it from its seed.
//
// The person template carries every wearable item as an object of its own (a body renderer posed by
// the outside skeleton) and every held object in the hand; an outfit shows the chosen ones, hides
// the rest, colours the body and hands the held object to its character.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/BodyRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace zelk {

class Outfit : public engine::Behaviour {
public:
    ZELK_COMPONENT(Outfit)

    // Item objects below `wardrobe` and `hand` bear these names.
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

    engine::Ref<engine::BodyRenderer> body;  // slots: top, bottom, skin, shoes
    engine::Ref<engine::MeshRenderer> face;  // slot 2: skin
    engine::Ref<engine::SceneObject> wardrobe;
    engine::Ref<engine::SceneObject> hand;

    // Shows what the fields say; safe to call again after they change.
    void Apply();

    static const char* ItemName(Headwear h);
    static const char* ItemName(Held h);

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
