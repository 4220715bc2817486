/*
 * Assembles whole characters from bare scene objects, so that tests can drive them without
 * authored assets. make_character builds one object and calls make_body twice, for the outside and
 * the inside, and make_body stores the components it adds in the body's own fields. The bodies
 * share one controller and one plain material, both made on first use. A new character is not
 * ready at once: a test makes it, links it to others with group if they should react, lets settle
 * pass the set-up frames, and then reads it through the static helpers.
 */
#pragma once
// Characters built in code inside a running level: each has an outside and an inside body with an
// animator holding the six body parameters, one scanner-aware surface, one hit volume, a hidden
// gun and a hidden death puff.
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "characters/Character.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "tests/characters/CharacterFixture.h"

namespace zelk::test {

class Crowd : public LevelWithPlayer {
protected:
    using Anim = Character::Anim;
    using Expr = FaceControl::FacialExpressions;

    static engine::AssetRef<engine::AnimatorController> body_controller() {
        // Built once and shared by all bodies. It is handed out as const, so one test cannot
        // change the parameters another relies on.
        static const std::shared_ptr<const engine::AnimatorController> c = [] {
            auto made = std::make_shared<engine::AnimatorController>();
            using K = engine::ParameterKind;
            const std::pair<const char*, K> params[] = {{"Speed", K::Float},   {"AnimInt", K::Int},
                                                        {"Offset", K::Float},  {"Duck", K::Trigger},
                                                        {"Stay Down", K::Trigger}, {"Force Run", K::Bool}};
            // The hash is computed from the same name it is stored with, so the two cannot drift
            // apart.
            for (auto [name, kind] : params)
                made->parameters.push_back({name, engine::Animator::string_to_hash(name), kind});
            return std::shared_ptr<const engine::AnimatorController>(made);
        }();
        return engine::AssetRef<engine::AnimatorController>(c);
    }

    CharacterBody& make_body(engine::SceneObject& parent, const std::string& name, bool inside) {
        engine::SceneObject& root = world().create(name, &parent);
        CharacterBody& body = root.add_component<CharacterBody>();
        engine::Animator& anim = root.add_component<engine::Animator>();
        anim.controller = body_controller();
        body.anim = &anim;
        engine::SceneObject& skin = world().create("Skin", &root);
        static const engine::AssetRef<engine::Material> plain(std::make_shared<const engine::Material>());
        skin.add_component<engine::MeshRenderer>().sharedMaterials = {plain};
        ScanMaterial& scan = skin.add_component<ScanMaterial>();
        // The inside starts with the flag on and the outside with it off; inside_in_plain_view
        // looks for the reverse.
        scan.SetShowOnScan(inside);
        body.scanMaterials = {&scan};
        engine::SceneObject& hit = world().create("Hit", &root);
        // Starts disabled, so a test that later finds it enabled knows that running code did it.
        hit.add_component<engine::CapsuleCollider>().set_enabled(false);
        body.zappables = {&hit.add_component<Zappable>()};
        engine::SceneObject& gun = world().create("Gun", &root);
        gun.set_active(false);
        body.alienWeaponry = &gun;
        return body;
    }

    // Set up two frames after it is made (see settle()).
    Character& make_character(const std::string& name, engine::Vec3 position = {}, float yaw = 0, bool alien = false) {
        engine::SceneObject& o = world().create(name);
        o.transform().set_pose(position, engine::Quat::euler(0, yaw, 0));
        Character& c = o.add_component<Character>();
        c.isEnemy = alien;
        c.myOutside = &make_body(o, "Outside", false);
        c.overrideInside = &make_body(o, "Inside", true);
        engine::SceneObject& puff = world().create("Puff", &o);
        puff.set_active(false);
        c.deathPoof = &puff;
        return c;
    }

    // Each member reacts to the others.
    static void group(std::initializer_list<Character*> members) {
        // Links run both ways: three members give six links, two in each list. Entries are
        // appended without a check, so grouping the same characters twice stores them twice.
        for (Character* c : members)
            for (Character* other : members)
                if (other != c) c->reactTo.push_back(other);
    }

    // Start, then the frame after set-up that applies the start animation.
    void settle() { frames(2); }
    // Past the zap's four flicker pulses.
    void past_flicker() { frames(70); }

    static int anim_int(const CharacterBody& b) { return b.anim->get_integer(Character::kAnimInt); }
    static Anim anim_of(const Character& c) { return static_cast<Anim>(anim_int(*c.myOutside)); }
    // True only when both flags are the opposite of what make_body set. Index 0 is enough because
    // make_body gives each body one scan material.
    static bool inside_in_plain_view(const Character& c) {
        return !c.inside()->scanMaterials[0]->showOnScan && c.myOutside->scanMaterials[0]->showOnScan;
    }
    static engine::SceneObject& gun(const CharacterBody& b) { return *b.alienWeaponry; }
    // make_body does not fill coll, so this depends on the Zappable having found its collider by
    // the time it is called.
    static engine::Collider& hit_volume(const CharacterBody& b) { return *b.zappables[0]->coll; }
};

}  // namespace zelk::test
