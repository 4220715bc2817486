// Outfits show what they name and nothing else, and the crowd's wardrobe draws them repeatably.
#include "characters/Outfit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "characters/Character.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/GameFixture.h"

namespace zelk::test {
namespace {

using engine::AssetRef;
using engine::Material;
using engine::SceneObject;

AssetRef<Material> material(const std::string& name) {
    auto m = std::make_shared<Material>();
    m->set_name(name);
    return AssetRef<Material>(std::shared_ptr<const Material>(m));
}

// A model of one part on `bone`, drawn with slot 0.
AssetRef<engine::Mesh> model(const std::string& name, const std::string& bone) {
    // The part keeps the default slot, so any other slot seen in a combined model was assigned by
    // the outfit.
    auto m = std::make_shared<engine::Mesh>();
    m->set_name(name);
    engine::MeshPart part;
    part.bone = bone;
    m->parts.push_back(part);
    return AssetRef<engine::Mesh>(std::shared_ptr<const engine::Mesh>(m));
}

// Builds people whose parts and materials carry readable names, so that a whole look can be
// compared as text.
class OutfitTest : public GameFixture {
protected:
    // A person built like the person template: a body, the item models and every held object.
    Outfit& person(const std::string& name, SceneObject* parent) {
        // Static, so all people share the same source meshes. A model combined from them can then
        // be recognised as the same one when the same items are worn again.
        static const AssetRef<engine::Mesh> base = model("person", "Hips");
        static const std::vector<AssetRef<engine::Mesh>> heads = {
            model("short", "Head"), model("long", "Head"), model("bun", "Head"), model("cap", "Head"),
            model("hat", "Head")};
        static const AssetRef<engine::Mesh> specs = model("glasses", "Head"), coat = model("coat", "Chest"),
                                            skirt = model("skirt", "Hips");
        SceneObject& root = world().create(name, parent);
        root.add_component<Character>();
        SceneObject& outside = world().create("Outside", &root);
        auto& body = outside.add_component<engine::BodyRenderer>();
        body.mesh = base;
        // Fills every slot with one known material, so a slot that an outfit leaves alone still
        // reads "plain".
        body.sharedMaterials.assign(Outfit::SlotCount, material("plain"));
        SceneObject& hand = world().create("Hand.R", &outside);
        for (const char* item : {"Phone", "Coffee", "Ball", "Book", "Briefcase"})
            world().create(item, &hand).add_component<engine::Rigidbody>();
        Outfit& o = root.add_component<Outfit>();
        o.body = &body;
        o.hand = &hand;
        o.headwearModels = heads;
        o.glassesModel = specs;
        o.coatModel = coat;
        o.skirtModel = skirt;
        // Applies the default look once. Fields that a test changes afterwards have no effect on
        // the body until it calls Apply again.
        o.Apply();
        return o;
    }
    // Names the active objects under the hand, in the order they were created there. More than one
    // name would mean that an earlier object was not put away.
    static std::vector<std::string> held(const Outfit& o) {
        std::vector<std::string> out;
        for (SceneObject* c : o.hand->children())
            if (c->active_self()) out.push_back(c->name());
        return out;
    }
    // The body's parts as "model part bone:slot".
    static std::vector<std::string> parts(const Outfit& o) {
        std::vector<std::string> out;
        for (const engine::MeshPart& p : o.body->mesh->parts) out.push_back(p.bone + ":" + std::to_string(p.material));
        return out;
    }
    // Everything a look decides, as text.
    static std::string look(const Outfit& o) {
        // The mesh name already tells which items are worn and with which slot, as in
        // "person+cap@4", so the model needs no further text.
        std::string s = o.body->mesh.name() + ",";
        for (const auto& m : o.body->sharedMaterials) s += m.name() + ",";
        for (const std::string& item : held(o)) s += item + ",";
        return s;
    }
};

TEST_F(OutfitTest, AnAuthoredLookBuildsItsBodyModelAndHandsOverItsHeldObject) {
    Outfit& o = person("Person", nullptr);
    o.headwear = Outfit::Headwear::Hat;
    o.glasses = true;
    o.coat = true;
    o.held = Outfit::Held::Book;
    o.top = material("red");
    o.headColour = material("black");
    o.coatColour = material("trench");
    // The hat must come out with slot 4, the glasses with 5 and the coat with 6, although each
    // model was made with slot 0. The hat's 4 is the headwear slot and not its place in the list
    // of models: the cap, at index 3, is drawn with slot 4 too.
    o.Apply();

    // The person's part, then each item's drawn with its own slot.
    EXPECT_EQ(parts(o), (std::vector<std::string>{"Hips:0", "Head:4", "Head:5", "Chest:6"}));
    EXPECT_EQ(o.body->sharedMaterials[Outfit::Top].name(), "red");
    EXPECT_EQ(o.body->sharedMaterials[Outfit::Bottom].name(), "plain");  // no bottom authored: left as it was
    EXPECT_EQ(o.body->sharedMaterials[Outfit::HeadColour].name(), "black");
    EXPECT_EQ(o.body->sharedMaterials[Outfit::CoatColour].name(), "trench");
    EXPECT_EQ(held(o), (std::vector<std::string>{"Book"}));
    Character* c = o.object().get_component<Character>();
    // Stops the test here if the reference is unset, since the next line follows it.
    ASSERT_TRUE(c->heldObjectRB);
    EXPECT_EQ(c->heldObjectRB->object().name(), "Book");

    // Undressed to the bare person with empty hands: nothing stays behind.
    const AssetRef<engine::Mesh> dressed = o.body->mesh;
    o.held = Outfit::Held::Nothing;
    o.headwear = Outfit::Headwear::None;
    o.glasses = o.coat = false;
    o.Apply();
    EXPECT_EQ(parts(o), (std::vector<std::string>{"Hips:0"}));
    EXPECT_TRUE(held(o).empty());
    // The character's reference has to be cleared along with the hand, or it would still point at
    // the book that was put away.
    EXPECT_FALSE(c->heldObjectRB);

    // The same items again give the very model made before.
    o.headwear = Outfit::Headwear::Hat;
    o.glasses = o.coat = true;
    o.Apply();
    EXPECT_EQ(o.body->mesh, dressed);
}

TEST_F(OutfitTest, TheWardrobeDrawsTheSameLooksFromTheSameSeedAndLeavesAuthoredOnesAlone) {
    // Makes a new crowd of ten on each call, so equal results can come only from the seed and not
    // from people dressed before.
    auto dress = [&](int seed) {
        SceneObject& crowd = world().create("Crowd");
        Wardrobe& w = crowd.add_component<Wardrobe>();
        w.seed = seed;
        w.tops = {material("red"), material("green"), material("blue")};
        w.bottoms = {material("navy"), material("grey")};
        w.hairColours = {material("brown"), material("blond")};
        w.hatColours = {material("black")};
        w.coatColours = {material("trench")};
        std::vector<Outfit*> people;
        // The people are children of the object that carries the Wardrobe, and they have the same
        // names and order in each crowd.
        for (int i = 0; i < 10; ++i) people.push_back(&person("P" + std::to_string(i), &crowd));
        // Opts P3 out and gives it a cap before the wardrobe runs, so any change Dress made to it
        // would show in its text.
        people[3]->fromWardrobe = false;
        people[3]->headwear = Outfit::Headwear::Cap;
        people[3]->Apply();
        w.Dress();
        std::vector<std::string> looks;
        // Looks are compared as text because each call makes its own materials: two crowds both
        // have a "red", but not the same asset.
        for (Outfit* o : people) looks.push_back(look(*o));
        return looks;
    };
    const std::vector<std::string> first = dress(5);
    EXPECT_EQ(first, dress(5));
    EXPECT_NE(first, dress(6));
    // The base model with a cap in slot 4, eight untouched material slots and nothing in the hand.
    EXPECT_EQ(first[3], "person+cap@4,plain,plain,plain,plain,plain,plain,plain,");  // as authored
    // Several different looks, not one repeated.
    std::vector<std::string> distinct = first;
    // unique removes only neighbouring duplicates, so the looks are sorted first.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // At least six different looks among the ten people, the authored one included.
    EXPECT_GT(distinct.size(), 5u);
}

}  // namespace
}  // namespace zelk::test
