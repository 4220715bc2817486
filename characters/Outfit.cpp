/*
 * Turns the fields of an outfit into what is seen: one composed body mesh, material slots and a
 * held object. Apply does this from the fields, and Compose keeps finished meshes in a shared list
 * so that people dressed alike use the same one. Wardrobe fills the fields of the outfits below it
 * from a seeded generator and then calls Apply. The sequence of draws decides the looks, so
 * adding, removing or reordering a draw changes what a given seed produces.
 */
#include "characters/Outfit.h"

#include <memory>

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
        .field("hand", &Outfit::hand)
        .field("bodyModel", &Outfit::bodyModel)
        .field("headwearModels", &Outfit::headwearModels)
        .field("glassesModel", &Outfit::glassesModel)
        .field("coatModel", &Outfit::coatModel)
        .field("skirtModel", &Outfit::skirtModel);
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

// An unset material, or a slot the renderer lacks, leaves the renderer as it is.
void set_slot(Renderer& r, size_t slot, const AssetRef<Material>& m) {
    if (m && slot < r.material_count()) r.set_shared_material(slot, m);
}

// One made model per set of inputs; the inputs are kept so a model is never matched to a freed one.
struct Made {
    std::vector<std::shared_ptr<const Mesh>> inputs;
    std::shared_ptr<const Mesh> mesh;
};
std::vector<Made>& made_models() {
    static std::vector<Made> made;
    return made;
}

}  // namespace

// Builds the mesh by appending each item's parts to a copy of the base's parts. Unset models are
// skipped, and with none left the base itself comes back.
AssetRef<Mesh> Outfit::Compose(const AssetRef<Mesh>& base, const std::vector<std::pair<AssetRef<Mesh>, int>>& items) {
    if (!base) return base;
    std::vector<std::shared_ptr<const Mesh>> inputs{base.shared()};
    std::string name = base.name();
    for (const auto& [model, slot] : items)
        if (model) {
            inputs.push_back(model.shared());
            name += "+" + model.name() + "@" + std::to_string(slot);
        }
    if (inputs.size() == 1) return base;
    // Inputs compare by pointer and in order, so Apply's fixed order of items lets equal outfits
    // match.
    for (const Made& m : made_models())
        if (m.inputs == inputs) return AssetRef<Mesh>(m.mesh);

    auto mesh = std::make_shared<Mesh>();
    mesh->set_name(name);
    mesh->parts = base->parts;
    for (const auto& [model, slot] : items)
        if (model)
            for (MeshPart part : model->parts) {
                // Item models number their materials from their own zero; the shift moves them to
                // the body's slots. A coat part with material 0 becomes 0 + 6, which is
                // CoatColour.
                part.material += slot;
                mesh->parts.push_back(std::move(part));
            }
    mesh->recalculate_bounds();
    made_models().push_back({std::move(inputs), mesh});
    return AssetRef<Mesh>(std::shared_ptr<const Mesh>(mesh));
}

void Outfit::awake() { Apply(); }

void Outfit::Apply() {
    if (body) {
        std::vector<std::pair<AssetRef<Mesh>, int>> worn;
        const size_t h = static_cast<size_t>(headwear);
        // None is 0 and has no model, hence the shift by one: Bun is 3 and takes
        // headwearModels[2]. A list that is too short gives no headwear.
        if (h > 0 && h <= headwearModels.size()) worn.emplace_back(headwearModels[h - 1], HeadColour);
        if (glasses) worn.emplace_back(glassesModel, Lenses);
        if (coat) worn.emplace_back(coatModel, CoatColour);
        if (skirt) worn.emplace_back(skirtModel, Bottom);
        // The bare body is remembered on the first call. Without it a second Apply would add items
        // on top of the already composed mesh.
        if (!bodyModel) bodyModel = body->mesh;
        body->mesh = Compose(bodyModel, worn);
        set_slot(*body, Top, top);
        set_slot(*body, Bottom, bottom);
        set_slot(*body, Skin, skin);
        set_slot(*body, Shoes, shoes);
        set_slot(*body, HeadColour, headColour);
        set_slot(*body, CoatColour, coatColour);
    }
    if (face) set_slot(*face, Skin, skin);

    // The held object is the character's: it drops it when zapped or scared.
    Character* character = object().get_component<Character>();
    static constexpr Held kHeld[] = {Held::Phone, Held::Coffee, Held::Ball, Held::Book, Held::Briefcase};
    for (Held h : kHeld) {
        SceneObject* item = hand ? hand->find_child(ItemName(h)) : nullptr;
        if (!item) continue;
        item->set_active(h == held);
        if (h == held && character) character->heldObjectRB = item->get_component<Rigidbody>();
    }
    // With nothing held, the character's reference is cleared only if it points below this hand,
    // so an object it holds from elsewhere stays.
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
// The top 24 bits fit a float exactly, so the result runs from 0 to just below 1: a chance of 0
// never hits and a chance of 1 always does.
float unit(std::uint64_t& state) { return static_cast<float>(next(state) >> 40) / static_cast<float>(1u << 24); }
// count must not be 0, as it is the divisor; pick_from passes 1 for an empty list.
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
    // Drawn even for None, so the number of draws up to here is the same for each headwear.
    pick_from(hatted ? hatColours : hairColours, state, o.headColour);
    o.glasses = unit(state) < glassesChance;
    o.coat = unit(state) < coatChance;
    pick_from(coatColours, state, o.coatColour);
    // A coat rules out a skirt and skips its draw, so the held object then uses the value the
    // skirt would have taken.
    o.skirt = !o.coat && unit(state) < skirtChance;
    // 1 plus 0 to 4 lands on Phone to Briefcase, leaving Nothing to the failed chance.
    o.held = unit(state) < heldChance ? static_cast<Outfit::Held>(1 + pick(state, 5)) : Outfit::Held::Nothing;
}

void Wardrobe::Dress() {
    std::uint64_t state = static_cast<std::uint64_t>(static_cast<std::int64_t>(seed));
    for (Outfit* o : object().get_components_in_children<Outfit>(true)) {
        // Authored outfits take no draws, so switching one between authored and drawn shifts the
        // looks of those after it.
        if (!o->fromWardrobe) continue;
        DrawLook(*o, state);
        o->Apply();
    }
}

// Parents wake before their children, so each outfit below applies the drawn look once more when
// it wakes; dressing here too covers outfits that were already awake.
void Wardrobe::awake() { Dress(); }

}  // namespace zelk
