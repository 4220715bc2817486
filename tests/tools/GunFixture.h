/*
 * Gives gun and laser tests a content folder with small JSON templates and a way to make guns from
 * them. The constructor writes the files and then points the asset loader at the folder, so
 * templ() and make_gun() work from the first line of a test, and the destructor points the loader
 * back. Numbers in the templates, such as lifetimes, offsets and texture lengths, are what the
 * tests calculate their expected values from, so changing one here changes results there.
 */
#pragma once
// Small laser, zap, explosion and gun templates written to a content folder of the test's own,
// and guns made in code from them.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "tests/game/GameFixture.h"
#include "tests/support/TempDir.h"
#include "tools/LazerScript.h"
#include "tools/RayGun.h"

namespace zelk::test {

class GunFixture : public GameFixture {
protected:
    GunFixture() {
        // The laser template refers to these two by name: "line" colours its line and "beam" its
        // particles.
        write("materials/beam.json", R"({"properties": {"_Color": "#FFFFFF"}})");
        write("materials/line.json", R"({"properties": {"_Color": "#00FFFF"}})");
        // A laser with a line, a particle beam and one effect system at each end.
        write("templates/laser.json", R"({"name": "Laser",
          "components": [{"type": "LineRenderer", "material": "line"},
                         {"type": "ParticleSystem", "playOnAwake": false, "rateOverTime": 0, "material": "beam"},
                         {"type": "LazerScript", "hitEffect": "#hit", "hitOffset": 0.5, "flashEffect": "#flash",
                          "flashOffset": 0.25, "lazerScale": 1, "lazerTime": 1, "mainTextureLength": 2,
                          "noiseTextureLength": 0.5, "lazerColor": "#FF0000"}],
          "children": [{"name": "Hit", "id": "hit", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
                       {"name": "Flash", "id": "flash", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]})");
        // Loads without trouble but has no LazerScript, for the case where a gun is given a
        // template it cannot fire.
        write("templates/not-a-laser.json", R"({"name": "Not A Laser"})");
        write("templates/zap.json", R"({"name": "Zap", "components": [{"type": "ZapEffect", "lifetime": 0.2}]})");
        write("templates/explosion.json",
              R"({"name": "Explosion", "components": [{"type": "ZapEffect", "lifetime": 0.2, "scaleAxes": [1, 1, 1]}]})");
        write("templates/skin-gun.json", R"({"name": "Skin Gun", "layer": 8,
          "components": [{"type": "RayGun", "useNewLazers": false, "zapTemplate": "zap", "explosionTemplate": "explosion",
                          "stowPosOffset": [0, 0.1, 0], "stowRotOffset": [0, 0, 30], "stowScaleOffset": [0.5, 0.5, 0.5]}]})");
        engine::Assets::set_root(content.path());
    }
    // The asset root outlives the test, so it must not keep naming this folder. The body runs
    // before the content member is destroyed.
    ~GunFixture() override { engine::Assets::set_root("content"); }

    void write(const std::string& file, const std::string& text) {
        const std::filesystem::path p = content.path() / file;
        std::filesystem::create_directories(p.parent_path());
        // The stream is a temporary, closed at the end of the statement, so the text is complete
        // on disk before anything loads it.
        std::ofstream(p) << text;
    }
    static engine::AssetRef<engine::Template> templ(const std::string& name) {
        return engine::Assets::load<engine::Template>(name);
    }

    // A gun whose templates are set before it wakes, as a scene file would have them.
    RayGun& make_gun(bool laser, const std::string& lazer = "laser", engine::SceneObject* parent = nullptr,
                     const std::string& name = "Gun") {
        // The batch holds back waking until the function returns. Without it the gun would wake
        // inside add_component and find no templates; with it, the caller receives a gun whose
        // laser or pools are already built.
        auto batch = world().batch();
        engine::SceneObject& o = world().create(name, parent);
        RayGun& gun = o.add_component<RayGun>();
        gun.useNewLazers = laser;
        if (!lazer.empty()) gun.lazerTemplate = templ(lazer);
        gun.zapTemplate = templ("zap");
        gun.explosionTemplate = templ("explosion");
        // The muzzle is half a unit ahead of the gun: placed at (1, 2, 3) and pointing along +x,
        // it fires from (1.5, 2, 3).
        gun.barrelOffset = 0.5f;
        return gun;
    }

    engine::test::TempDir content;
};

}  // namespace zelk::test
