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

class OutfitTest : public GameFixture {
protected:
    // A person with every wearable and held item, built like the person template.
    Outfit& person(const std::string& name, SceneObject* parent) {
        SceneObject& root = world().create(name, parent);
        root.add_component<Character>();
        SceneObject& outside = world().create("Outside", &root);
        auto& body = outside.add_component<engine::BodyRenderer>();
        body.sharedMaterials.assign(4, material("plain"));
        SceneObject& wardrobe = world().create("Wardrobe", &outside);
        for (const char* item : {"ShortHair", "LongHair", "Bun", "Cap", "Hat", "Glasses", "Coat", "Skirt"})
            world().create(item, &wardrobe).add_component<engine::BodyRenderer>().sharedMaterials = {material("plain")};
        SceneObject& hand = world().create("Hand.R", &outside);
        for (const char* item : {"Phone", "Coffee", "Ball", "Book", "Briefcase"})
            world().create(item, &hand).add_component<engine::Rigidbody>();
        Outfit& o = root.add_component<Outfit>();
        o.body = &body;
        o.wardrobe = &wardrobe;
        o.hand = &hand;
        return o;
    }
    static std::vector<std::string> shown(const Outfit& o) {
        std::vector<std::string> out;
        for (SceneObject* parent : {o.wardrobe.get(), o.hand.get()})
            for (SceneObject* c : parent->children())
                if (c->active_self()) out.push_back(c->name());
        return out;
    }
    // Everything a look decides, as text.
    static std::string look(const Outfit& o) {
        std::string s;
        for (const auto& m : o.body->sharedMaterials) s += m.name() + ",";
        for (const std::string& item : shown(o)) s += item + ",";
        return s + o.headColour.name() + "," + o.coatColour.name();
    }
};

TEST_F(OutfitTest, AnAuthoredLookShowsItsItemsAndHandsOverItsHeldObject) {
    Outfit& o = person("Person", nullptr);
    o.headwear = Outfit::Headwear::Hat;
    o.glasses = true;
    o.coat = true;
    o.held = Outfit::Held::Book;
    o.top = material("red");
    o.headColour = material("black");
    o.coatColour = material("trench");
    o.Apply();

    EXPECT_EQ(shown(o), (std::vector<std::string>{"Hat", "Glasses", "Coat", "Book"}));
    EXPECT_EQ(o.body->sharedMaterials[0].name(), "red");
    EXPECT_EQ(o.body->sharedMaterials[1].name(), "plain");  // no bottom authored: left as it was
    EXPECT_EQ(o.wardrobe->find_child("Hat")->get_component<engine::BodyRenderer>()->sharedMaterials[0].name(), "black");
    EXPECT_EQ(o.wardrobe->find_child("Coat")->get_component<engine::BodyRenderer>()->sharedMaterials[0].name(), "trench");
    Character* c = o.object().get_component<Character>();
    ASSERT_TRUE(c->heldObjectRB);
    EXPECT_EQ(c->heldObjectRB->object().name(), "Book");

    // Changed to empty hands and no headwear: nothing stays behind.
    o.held = Outfit::Held::Nothing;
    o.headwear = Outfit::Headwear::None;
    o.Apply();
    EXPECT_EQ(shown(o), (std::vector<std::string>{"Glasses", "Coat"}));
    EXPECT_FALSE(c->heldObjectRB);
}

TEST_F(OutfitTest, TheWardrobeDrawsTheSameLooksFromTheSameSeedAndLeavesAuthoredOnesAlone) {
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
        for (int i = 0; i < 10; ++i) people.push_back(&person("P" + std::to_string(i), &crowd));
        people[3]->fromWardrobe = false;
        people[3]->headwear = Outfit::Headwear::Cap;
        people[3]->Apply();
        w.Dress();
        std::vector<std::string> looks;
        for (Outfit* o : people) looks.push_back(look(*o));
        return looks;
    };
    const std::vector<std::string> first = dress(5);
    EXPECT_EQ(first, dress(5));
    EXPECT_NE(first, dress(6));
    EXPECT_EQ(first[3], "plain,plain,plain,plain,Cap,,");  // as authored, untouched by the draws
    // Several different looks, not one repeated.
    std::vector<std::string> distinct = first;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_GT(distinct.size(), 5u);
}

}  // namespace
}  // namespace zelk::test
