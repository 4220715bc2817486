#include "characters/Outfit.h"

#include "characters/Character.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"

namespace zelk {

using namespace engine;

void Outfit::reflect(Fields<Outfit>& f) {
    f.field("fromWardrobe", &Outfit::fromWardrobe)
        .field("headwear", &Outfit::headwear)
        .field("glasses", &Outfit::glasses)
        .field("coat", &Outfit::coat)
        .field("skirt", &Outfit::skirt)
        .field("held", &Outfit::held)
        .field("top", &Outfit::top)
        .field("bottom", &Outfit::bottom)
        .field("skin", &Outfit::skin)
        .field("shoes", &Outfit::shoes)
        .field("headColour", &Outfit::headColour)
        .field("coatColour", &Outfit::coatColour)
        .field("body", &Outfit::body)
        .field("face", &Outfit::face)
        .field("wardrobe", &Outfit::wardrobe)
        .field("hand", &Outfit::hand);
}
ZELK_REGISTER(Outfit)

const char* Outfit::ItemName(Headwear h) {
    switch (h) {
        case Headwear::ShortHair: return "ShortHair";
        case Headwear::LongHair: return "LongHair";
        case Headwear::Bun: return "Bun";
        case Headwear::Cap: return "Cap";
        case Headwear::Hat: return "Hat";
        case Headwear::None: break;
    }
    return "";
}

const char* Outfit::ItemName(Held h) {
    switch (h) {
        case Held::Phone: return "Phone";
        case Held::Coffee: return "Coffee";
        case Held::Ball: return "Ball";
        case Held::Book: return "Book";
        case Held::Briefcase: return "Briefcase";
        case Held::Nothing: break;
    }
    return "";
}

namespace {

void set_slot(Renderer& r, size_t slot, const AssetRef<Material>& m) {
    if (m && slot < r.material_count()) r.set_shared_material(slot, m);
}

// Shows the item named `name` below `parent` exactly when `worn`, coloured `colour` when given.
SceneObject* show_item(SceneObject* parent, const char* name, bool worn, const AssetRef<Material>& colour) {
    if (!parent || !*name) return nullptr;
    SceneObject* item = parent->find_child(name);
    if (!item) return nullptr;
    item->set_active(worn);
    if (worn)
        if (auto* r = item->get_component<BodyRenderer>()) set_slot(*r, 0, colour);
    return item;
}

}  // namespace

void Outfit::awake() { Apply(); }

void Outfit::Apply() {
    if (body) {
        set_slot(*body, 0, top);
        set_slot(*body, 1, bottom);
        set_slot(*body, 2, skin);
        set_slot(*body, 3, shoes);
    }
    if (face) set_slot(*face, 2, skin);

    static constexpr Headwear kHeadwear[] = {Headwear::ShortHair, Headwear::LongHair, Headwear::Bun, Headwear::Cap,
                                             Headwear::Hat};
    for (Headwear h : kHeadwear) show_item(wardrobe.get(), ItemName(h), h == headwear, headColour);
    show_item(wardrobe.get(), "Glasses", glasses, {});
    show_item(wardrobe.get(), "Coat", coat, coatColour);
    show_item(wardrobe.get(), "Skirt", skirt, bottom);

    // The held object is the character's: it drops it when zapped or scared.
    Character* character = object().get_component<Character>();
    static constexpr Held kHeld[] = {Held::Phone, Held::Coffee, Held::Ball, Held::Book, Held::Briefcase};
    for (Held h : kHeld) {
        SceneObject* item = show_item(hand.get(), ItemName(h), h == held, {});
        if (item && h == held && character) character->heldObjectRB = item->get_component<Rigidbody>();
    }
    if (held == Held::Nothing && character && character->heldObjectRB && hand &&
        character->heldObjectRB->object().is_child_of(*hand))
        character->heldObjectRB = nullptr;
}

void Wardrobe::reflect(Fields<Wardrobe>& f) {
    f.field("seed", &Wardrobe::seed)
        .field("tops", &Wardrobe::tops)
        .field("bottoms", &Wardrobe::bottoms)
        .field("skins", &Wardrobe::skins)
        .field("shoes", &Wardrobe::shoes)
        .field("hairColours", &Wardrobe::hairColours)
        .field("hatColours", &Wardrobe::hatColours)
        .field("coatColours", &Wardrobe::coatColours)
        .field("glassesChance", &Wardrobe::glassesChance)
        .field("coatChance", &Wardrobe::coatChance)
        .field("skirtChance", &Wardrobe::skirtChance)
        .field("heldChance", &Wardrobe::heldChance);
}
ZELK_REGISTER(Wardrobe)

namespace {

// SplitMix64: the wardrobe's own generator, so looks do not depend on the game's random stream.
std::uint64_t next(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
float unit(std::uint64_t& state) { return static_cast<float>(next(state) >> 40) / static_cast<float>(1u << 24); }
size_t pick(std::uint64_t& state, size_t count) { return static_cast<size_t>(next(state) % count); }

void pick_from(const std::vector<AssetRef<Material>>& list, std::uint64_t& state, AssetRef<Material>& into) {
    const size_t i = pick(state, list.empty() ? 1 : list.size());  // draws even when empty: looks stay put
    if (!list.empty()) into = list[i];
}

}  // namespace

void Wardrobe::DrawLook(Outfit& o, std::uint64_t& state) const {
    pick_from(tops, state, o.top);
    pick_from(bottoms, state, o.bottom);
    pick_from(skins, state, o.skin);
    pick_from(shoes, state, o.shoes);
    o.headwear = static_cast<Outfit::Headwear>(pick(state, 6));
    const bool hatted = o.headwear == Outfit::Headwear::Cap || o.headwear == Outfit::Headwear::Hat;
    pick_from(hatted ? hatColours : hairColours, state, o.headColour);
    o.glasses = unit(state) < glassesChance;
    o.coat = unit(state) < coatChance;
    pick_from(coatColours, state, o.coatColour);
    o.skirt = !o.coat && unit(state) < skirtChance;
    o.held = unit(state) < heldChance ? static_cast<Outfit::Held>(1 + pick(state, 5)) : Outfit::Held::Nothing;
}

void Wardrobe::Dress() {
    std::uint64_t state = static_cast<std::uint64_t>(static_cast<std::int64_t>(seed));
    for (Outfit* o : object().get_components_in_children<Outfit>(true)) {
        if (!o->fromWardrobe) continue;
        DrawLook(*o, state);
        o->Apply();
    }
}

// Parents wake before their children, so each outfit below applies the drawn look once more when
// it wakes; dressing here too covers outfits that were already awake.
void Wardrobe::awake() { Dress(); }

}  // namespace zelk
