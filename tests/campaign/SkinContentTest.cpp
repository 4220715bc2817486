// The shipped skins: every inside body shows only through the scanner, fits inside an outside
// body and is posed by the same bones and clips, and the skin manager's template points at
// usable templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "campaign/RewardModel.h"
#include "campaign/SkinManager.h"
#include "characters/Character.h"
#include "engine/animation/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/render/BodyRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ScannerMaterial.h"
#include "tools/RayGun.h"
#include "tools/ScanMaterial.h"

namespace zelk::test {
namespace {

using engine::Assets;
using engine::SceneObject;
using engine::Template;

constexpr const char* kShownInScanner = engine::scanner_material::kShowInSquare;

// Tests derived from this read the real content folder instead of a temporary one, so a failure
// here points at the shipped data as often as at the code.
class ShippedSkins : public ::testing::Test {
protected:
    ShippedSkins() {
        // Climbs from this source file: the three parent_path steps strip the file name, campaign
        // and tests, leaving the folder that holds content.
        Assets::set_root(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "content");
    }
    ~ShippedSkins() override { Assets::set_root("content"); }

    // Loads a template and returns its root object. A missing template throws, which ends the test
    // at once, because the fatal gtest assertions cannot be used in a function that returns a
    // value. Content problems are only recorded as failures, so the remaining checks still run.
    static const SceneObject& load(const std::string& name) {
        engine::AssetRef<Template> t = Assets::load<Template>(name);
        if (!t || !t->root()) throw std::runtime_error("template " + name + " did not load");
        EXPECT_TRUE(t->problems().empty()) << name;
        return *t->root();
    }
};

// The parameter is a template name. Each test written against this class runs once for every name
// in the instantiation below.
class InsideBody : public ShippedSkins, public ::testing::WithParamInterface<const char*> {};

TEST_P(InsideBody, EveryPartShowsOnlyInTheScannerAndTheBodyKnowsIt) {
    const SceneObject& root = load(GetParam());
    const CharacterBody* body = root.get_component<CharacterBody>();
    ASSERT_NE(body, nullptr);

    // Both lists go into one set of addresses, so a component named twice counts once when the
    // sizes are compared at the end.
    std::set<const ScanMaterial*> listed;
    for (const auto& r : body->scanMaterials) listed.insert(r.get());
    for (const auto& r : body->parasiteScanMaterials) listed.insert(r.get());
    // An unset list entry arrives as null. Removing it keeps the size comparison about real
    // components.
    listed.erase(nullptr);

    float top = 0;
    // Switched-off parts are wanted here too: they still have to hide from normal view once
    // something turns them on.
    for (engine::Renderer* r : root.get_components_in_children<engine::Renderer>(true)) {
        const SceneObject& part = r->object();
        const ScanMaterial* scan = part.get_component<ScanMaterial>();
        ASSERT_NE(scan, nullptr) << part.path();
        EXPECT_TRUE(scan->showOnScan) << part.path();
        EXPECT_TRUE(listed.contains(scan)) << part.path() << " is missing from the body's lists";
        // Without this check a renderer with no materials would skip the loop below and pass
        // unseen.
        ASSERT_FALSE(r->sharedMaterials.empty()) << part.path();
        for (const auto& m : r->sharedMaterials) {
            ASSERT_TRUE(m) << part.path();
            EXPECT_EQ(m->get_float(kShownInScanner), 1.0f) << part.path() << " " << m.name();
        }
        // A part whose own flag is off has had its materials checked by now, but it must not count
        // towards the height.
        if (!part.active_self()) continue;
        // Only these two renderer kinds supply bounds. If neither is found, top stays 0 and the
        // lower height limit fails.
        if (const auto* mesh = dynamic_cast<const engine::MeshRenderer*>(r)) top = std::max(top, mesh->bounds().max().y);
        if (const auto* posed = dynamic_cast<const engine::BodyRenderer*>(r)) top = std::max(top, posed->bounds().max().y);
    }
    // The loop showed that each renderer's component is listed. The count also catches a
    // ScanMaterial without a renderer that was left out, or a listed one from outside this body.
    EXPECT_EQ(listed.size(), root.get_components_in_children<ScanMaterial>(true).size());
    // The outside bodies stand about 1.9 high; an inside body must not poke far out of them.
    EXPECT_GT(top, 1.8f) << GetParam();
    EXPECT_LT(top, 2.05f) << GetParam();
}

TEST_P(InsideBody, MovesWithTheOutsideBody) {
    const SceneObject& root = load(GetParam());
    const CharacterBody* body = root.get_component<CharacterBody>();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->anim) << "the character sets the same animation on both bodies";
    // The animator has to sit on the template's root, not on a child, and use the controller named
    // body.
    EXPECT_EQ(&body->anim->object(), &root);
    EXPECT_EQ(body->anim->controller.name(), "body");

    const engine::BodyRenderer* posed = root.get_component<engine::BodyRenderer>();
    ASSERT_NE(posed, nullptr);
    // A body with no parts would run the loop below zero times and pass, so that case is ruled out
    // first.
    ASSERT_GT(posed->part_count(), 0u);
    for (size_t i = 0; i < posed->part_count(); ++i) {
        const engine::MeshPart& part = posed->mesh->parts[i];
        EXPECT_NE(posed->part_bone(i), nullptr) << "part " << i << " would stand still: bone \"" << part.bone << "\"";
        // A negative index would become a huge number in the cast, so this one comparison rejects
        // both ends of the range.
        EXPECT_LT(static_cast<size_t>(part.material), posed->material_count()) << "part " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, InsideBody,
                         ::testing::Values("skins/skeleton", "skins/infected-skeleton", "skins/alien-green",
                                           "skins/alien-purple", "skins/alien-orange"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             // Drops the six characters of "skins/" and swaps hyphens for
                             // underscores, since gtest allows only letters, digits and
                             // underscores in a test name: "skins/alien-green" becomes
                             // alien_green.
                             std::string n = std::string(param.param).substr(6);
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST_F(ShippedSkins, TheInfectedSkeletonCarriesItsParasiteAndAliensCarryAHiddenGun) {
    const CharacterBody* infected = load("skins/infected-skeleton").get_component<CharacterBody>();
    ASSERT_TRUE(infected->alienParasite);
    EXPECT_FALSE(infected->parasiteScanMaterials.empty());
    // The plain skeleton is the opposite case: it must not have a parasite, or the two skeletons
    // could not be told apart by that field.
    EXPECT_EQ(load("skins/skeleton").get_component<CharacterBody>()->alienParasite.get(), nullptr);
    for (const char* alien : {"skins/alien-green", "skins/alien-purple", "skins/alien-orange"}) {
        const CharacterBody* body = load(alien).get_component<CharacterBody>();
        ASSERT_TRUE(body->alienWeaponry) << alien;
        EXPECT_FALSE(body->alienWeaponry->active_self()) << alien;
        ASSERT_NE(body->alienWeaponry->parent(), nullptr) << alien;
        EXPECT_EQ(body->alienWeaponry->parent()->name(), "Hand.R") << alien << ": the gun follows the hand that draws it";
        EXPECT_FALSE(body->zappables.empty()) << alien << ": an exposed alien is hit on its inside body";
    }
}

TEST_F(ShippedSkins, TheSkinManagerOffersUsableGunsAndAliens) {
    const SkinManager* m = load("skin-manager").get_component<SkinManager>();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->defaultSkeleton);
    ASSERT_TRUE(m->defaultInfectedSkeleton);
    // More guns can be added to the content without touching this test, while a fourth alien skin
    // needs the count below changed.
    ASSERT_GE(m->gunSkins.size(), 4u);
    ASSERT_EQ(m->alienSkins.size(), 3u);
    EXPECT_TRUE(m->gunSkins[0].unlocked && m->gunSkins[0].claimed) << "the default gun is owned";
    EXPECT_TRUE(m->alienSkins[0].unlocked);

    // Starting at -1 lets the first gun cost 0. From then on every price must be strictly higher
    // than the one before.
    int lastPrice = -1;
    for (size_t i = 0; i < m->gunSkins.size(); ++i) {
        const Skin& s = m->gunSkins[i];
        EXPECT_EQ(s.index, static_cast<int>(i)) << "the price and damage formulas use the index";
        if (i > 0) {
            EXPECT_FALSE(s.unlocked) << s.name << " is earned, not given";
        }
        const int price = std::stoi(s.price);
        EXPECT_GT(price, lastPrice) << s.name;
        // Forty per cent is price * 2 / 5, so the doubled price must divide by 5. A price of 500
        // gives 1000 and an offer of 200, while 501 gives 1002 with a remainder of 2.
        EXPECT_EQ(price * 2 % 5, 0) << s.name << ": the 40 % offer should be whole coins";
        lastPrice = price;
        ASSERT_TRUE(s.skinTemplate) << s.name;
        // The RayGun may sit anywhere below the root, even on a switched-off child, whereas the
        // RewardModel further down must be on the root itself.
        EXPECT_NE(s.skinTemplate->root()->get_component_in_children<RayGun>(true), nullptr) << s.name;
        EXPECT_TRUE(s.typeStr && s.unlockedImage && s.lockedImage) << s.name << ": offer, coin panel and menu pictures";
        ASSERT_TRUE(s.unlockTemplate) << s.name;
        const RewardModel* model = s.unlockTemplate->root()->get_component<RewardModel>();
        ASSERT_NE(model, nullptr) << s.name;
        EXPECT_TRUE(model->lazerDemo && model->audioClip.audioClip) << s.name << " shows its fire power";
        EXPECT_FALSE(model->meshRends.empty()) << s.name << " fills";
        // The fill band spans the model's renderers above the stand.
        float low = INFINITY, high = -INFINITY;
        // Low and high start at opposite infinities, so the first renderer sets both. An empty
        // list would leave them infinite and fail the height checks.
        for (const auto& r : model->meshRends) {
            ASSERT_TRUE(r) << s.name;
            const engine::Bounds b = r->bounds();
            low = std::min(low, b.min().y), high = std::max(high, b.max().y);
        }
        // The authored heights must match the measured bounds within 0.05, so reshaping or moving
        // a gun's model means updating both numbers in the skin manager's template.
        EXPECT_NEAR(low, s.unlockTemplateMinHeight, 0.05f) << s.name;
        EXPECT_NEAR(high, s.unlockTemplateMaxHeight, 0.05f) << s.name;
    }
    for (const Skin& s : m->alienSkins) {
        ASSERT_TRUE(s.skinTemplate) << s.name;
        EXPECT_NE(s.skinTemplate->root()->get_component<CharacterBody>(), nullptr) << s.name;
    }
}

}  // namespace
}  // namespace zelk::test
