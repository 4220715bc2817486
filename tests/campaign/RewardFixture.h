/*
 * Builds a temporary content folder with one material and three templates, points the asset loader
 * at it, and assembles a game controller, a skin manager and a reward display on top. The order
 * matters: the files are written before the root is set, and the root is set before any template
 * is loaded by name. Derived tests act through the game, skins and display pointers, and two
 * read-only helpers report what the display currently shows.
 */
#pragma once
// A game controller with four gun skins whose display models come from small templates, and a
// reward display with both stands, glows, rays, confetti and the percentage.
#include <filesystem>
#include <fstream>
#include <string>

#include "campaign/DisplayReward.h"
#include "campaign/RewardModel.h"
#include "campaign/SkinManager.h"
#include "engine/assets/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldText.h"
#include "tests/game/GameFixture.h"

namespace zelk::test {

class RewardFixture : public GameFixture {
protected:
    RewardFixture() {
        const std::filesystem::path content = dir.path() / "content";
        std::filesystem::create_directories(content / "templates");
        std::filesystem::create_directories(content / "materials");
        std::ofstream(content / "materials/plain.json") << R"({"properties": {"_Color": "#E8B923"}})";
        std::ofstream(content / "templates/model.json") << R"({"name": "Model", "scale": [2, 2, 2],
            "components": [{"type": "RewardModel", "meshRends": ["#body"], "lazerDemo": "#laser"}],
            "children": [
              {"name": "Body", "id": "body", "components": [{"type": "MeshRenderer", "mesh": "cube", "sharedMaterials": ["plain"]}]},
              {"name": "Laser", "id": "laser", "position": [0, 0, 0.5], "components": [{"type": "LazerScript"}]}]})";
        std::ofstream(content / "templates/bare.json") << R"({"name": "Bare"})";
        std::ofstream(content / "templates/burst.json") << R"({"name": "Burst", "components": [{"type": "ParticleSystem", "loop": false}]})";
        engine::Assets::set_root(content);

        game = &make_game();
        skins = &game->object().add_component<SkinManager>();
        game->skinManager = skins;
        const char* prices[] = {"500", "1000", "2000", "3500"};
        for (int i = 0; i < 4; ++i) {
            Skin s;
            s.index = i;
            s.name = "gun" + std::to_string(i);
            s.price = prices[i];
            // The comparison is evaluated first and its result goes to both flags, so gun 0 alone
            // starts unlocked and claimed.
            s.unlocked = s.claimed = i == 0;
            // All four guns use the same template, so the shown model does not tell which gun it
            // stands for.
            s.unlockTemplate = engine::Assets::load<engine::Template>("model");
            skins->gunSkins.push_back(s);
        }

        engine::SceneObject& root = world().create("Rewards");
        display = &root.add_component<DisplayReward>();
        display->victorySkinStand = &world().create("Victory Stand", &root);
        display->victorySkinStand->transform().set_position({0, 0.7f, -2});
        display->menuSkinStand = &world().create("Menu Stand", &root);
        display->menuSkinStand->transform().set_position({0, 5, 0});
        // The effects start switched off, so one found active later was switched on after this
        // set-up.
        display->victoryGlow = &inactive("Glow", root);
        display->victoryGlowRays = &inactive("Rays", root);
        display->victoryConfetti = &inactive("Confetti", root);
        display->menuGlow = &inactive("Menu Glow", root);
        display->menuGlowRays = &inactive("Menu Rays", root);
        display->victorySkinParticles = engine::Assets::load<engine::Template>("burst");
        display->menuSkinParticles = display->victorySkinParticles;
        engine::SceneObject& number = inactive("Percentage", root);
        // The component is added after its object was switched off, so it begins life on an
        // inactive object.
        BouncyNumberUpdate& bouncy = number.add_component<BouncyNumberUpdate>();
        bouncy.number = &world().create("Text", &number).add_component<engine::WorldText>();
        display->bouncyProgressNumber = &bouncy;
    }
    // The asset root is shared by the whole process, so it is put back before the temporary folder
    // stops being of use to later tests.
    ~RewardFixture() override { engine::Assets::set_root("content"); }

    // Creates the object first and switches it off before handing it back, so whatever the caller
    // adds next lands on an inactive object.
    engine::SceneObject& inactive(const std::string& name, engine::SceneObject& parent) {
        engine::SceneObject& o = world().create(name, &parent);
        o.set_active(false);
        return o;
    }
    // The fill progress the shown model's body is drawn with.
    float fill() const {
        engine::SceneObject* model = display->displayed();
        engine::SceneObject* body = model ? model->find_child("Body") : nullptr;
        // The value -99 means there was nothing to read: no model shown, no Body child, or a drawn
        // material without the fill property. Body must carry a MeshRenderer, as it does in the
        // model template.
        if (!body) return -99;
        const engine::Material* m = body->get_component<engine::MeshRenderer>()->drawn_material(0);
        return m && m->has_property(RewardModel::kFillProgress) ? m->get_float(RewardModel::kFillProgress) : -99;
    }
    // Reads the text object directly, so it returns the last text written even while the number is
    // inactive.
    std::string percentage() const { return display->bouncyProgressNumber->number->text; }

    GameControl* game = nullptr;
    SkinManager* skins = nullptr;
    DisplayReward* display = nullptr;
};

}  // namespace zelk::test
