/*
 * Checks how a Material stores properties and how they are read from files. A property is found by
 * name or by the id hashed from that name, and its kind is set by whichever setter wrote it last.
 * Getters do not fail on a missing property or another kind: they convert where that makes sense
 * and otherwise give a neutral value. Files fill the same properties, and instances copied from a
 * loaded asset can change without touching it.
 */
#include "engine/render/Material.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/assets/Assets.h"
#include "engine/render/ScannerMaterial.h"
#include "tests/engine/math/MathTestPrint.h"
#include "tests/engine/render/RenderContent.h"

namespace engine::test {
namespace {

TEST(MaterialPropertyId, IsTheSameOnEveryRunAndTellsNamesApart) {
    // The number is written out on purpose: a change to the hash would break ids already stored,
    // even if it stayed consistent within one run.
    EXPECT_EQ(Material::property_id("_Color"), 356840113) << "FNV-1a of the name: content and saves may keep it";
    EXPECT_NE(Material::property_id("_Color"), Material::property_id("_color"));
    EXPECT_NE(Material::property_id(engine::scanner_material::kScannerOn),
              Material::property_id(engine::scanner_material::kShowInSquare));
    // A hash cannot be turned back, so the name has to be remembered; here the id is made from the
    // name just before it is looked up.
    EXPECT_EQ(Material::property_name(Material::property_id("_Glow")), "_Glow");
}

TEST(MaterialProperties, NameAndIdReachTheSameProperty) {
    Material m;
    m.set_float("_Glossiness", 0.5f);
    // Set by id and read by name below, while _Glossiness goes the other way round.
    m.set_int(Material::property_id("_Mode"), 3);
    EXPECT_EQ(m.get_float(Material::property_id("_Glossiness")), 0.5f);
    EXPECT_EQ(m.get_int("_Mode"), 3);
    // Stops the test before the next line uses the pointer.
    ASSERT_NE(m.find("_Mode"), nullptr);
    EXPECT_EQ(m.find("_Mode")->name, "_Mode") << "a property set by id keeps the name its id came from";
}

TEST(MaterialProperties, SettingAMissingPropertyAddsItOnce) {
    Material m;
    EXPECT_FALSE(m.has_property("Vector4_bounds"));
    m.set_vector("Vector4_bounds", {0.1f, 0.2f, 0.3f, 0.4f});
    // The second call has to overwrite the first value, not add a second entry of the same name.
    m.set_vector("Vector4_bounds", {0, 0, 1, 1});
    ASSERT_EQ(m.properties().size(), 1u);
    EXPECT_EQ(m.properties()[0].kind, PropertyKind::Vector);
    EXPECT_EQ(m.get_vector("Vector4_bounds"), (Vec4{0, 0, 1, 1}));
}

TEST(MaterialProperties, ReadsAcrossCompatibleKindsAndZeroOtherwise) {
    const int id = Material::property_id("_P");
    // Expected values when one property is read as each kind. Floats are cut toward zero as ints:
    // 2.75 gives 2 and -2.75 gives -2, where rounding down would give -3. Vectors and colours read
    // as each other but give 0 as a single number.
    struct Case {
        const char* what;
        std::function<void(Material&)> set;
        float as_float;
        int as_int;
        Vec4 as_vector;
    } cases[] = {
        {"int", [&](Material& m) { m.set_int(id, 3); }, 3, 3, {}},
        {"float", [&](Material& m) { m.set_float(id, 2.75f); }, 2.75f, 2, {}},
        {"negative float", [&](Material& m) { m.set_float(id, -2.75f); }, -2.75f, -2, {}},
        {"vector", [&](Material& m) { m.set_vector(id, {1, 2, 3, 4}); }, 0, 0, {1, 2, 3, 4}},
        {"colour", [&](Material& m) { m.set_color(id, {0.1f, 0.2f, 0.3f, 0.4f}); }, 0, 0, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"texture", [&](Material& m) { m.set_texture(id, {}); }, 0, 0, {}},
        {"missing", [](Material&) {}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // A new material for each case, so that no kind or value is left over from the one before,
        // above all for "missing".
        Material m;
        c.set(m);
        EXPECT_EQ(m.get_float(id), c.as_float) << c.what;
        EXPECT_EQ(m.get_int(id), c.as_int) << c.what;
        EXPECT_EQ(m.get_vector(id), c.as_vector) << c.what;
        // Colour and vector reads must agree, so the colour is repacked as a Vec4 and compared
        // with the same expectation.
        const Color as_color = m.get_color(id);
        EXPECT_EQ((Vec4{as_color.r, as_color.g, as_color.b, as_color.a}), c.as_vector) << c.what;
    }
}

TEST(MaterialProperties, ASetterOfAnotherKindReplacesTheKind) {
    Material m;
    // No texture has been set: giving a scale is enough to create the property, with the offset
    // left at 0.
    m.set_texture_scale("_MainTex", {2, 3});
    EXPECT_EQ(m.get_texture_scale("_MainTex"), (Vec2{2, 3}));
    EXPECT_EQ(m.get_texture_offset("_MainTex"), (Vec2{0, 0}));
    m.set_int("_MainTex", 1);
    EXPECT_EQ(m.find("_MainTex")->kind, PropertyKind::Int);
    // The scale of (2, 3) is gone with the old kind, and the answer is the neutral 1, not 0.
    EXPECT_EQ(m.get_texture_scale("_MainTex"), (Vec2{1, 1})) << "no texture left to scale";
}

class MaterialFiles : public ::testing::Test {
protected:
    ContentRoot root;
};

TEST_F(MaterialFiles, ReadEveryKindInShortAndLongForm) {
    auto brick = Assets::load<Material>("brick");
    ASSERT_TRUE(brick);
    EXPECT_EQ(brick->shader, "standard");
    // The kind here is Vector, not Color, yet get_color below still reads it.
    EXPECT_EQ(brick->find("_Color")->kind, PropertyKind::Vector);
    EXPECT_EQ(brick->get_color("_Color"), Color::red());
    EXPECT_EQ(brick->find("_Glossiness")->kind, PropertyKind::Float);
    EXPECT_FLOAT_EQ(brick->get_float("_Glossiness"), 0.2f);
    EXPECT_EQ(brick->find("_Mode")->kind, PropertyKind::Int);
    EXPECT_EQ(brick->get_int("_Mode"), 2);
    ASSERT_TRUE(brick->get_texture("_MainTex"));
    EXPECT_EQ(brick->get_texture("_MainTex")->width, 2);

    auto laser = Assets::load<Material>("laser");
    ASSERT_TRUE(laser);
    EXPECT_EQ(laser->shader, "beam");
    EXPECT_EQ(laser->get_texture("_MainTex").name(), "checker");
    EXPECT_EQ(laser->get_texture_scale("_MainTex"), (Vec2{2, 1}));
    EXPECT_EQ(laser->get_texture_offset("_MainTex"), (Vec2{0, 0.5f}));
    EXPECT_EQ(laser->find("_Tint")->kind, PropertyKind::Color);
    EXPECT_EQ(laser->get_color("_Tint"), Color::from_rgba8(255, 128, 0));
    // The kind is checked, not the value, since a whole number could also have been kept as an
    // Int.
    EXPECT_EQ(laser->find("_Scale")->kind, PropertyKind::Float);
}

TEST_F(MaterialFiles, InstancesCopyTheSharedAssetAndStayApart) {
    auto shared = Assets::load<Material>("brick");
    // Both instances are made before either is changed, so a shared store would show up in `b` as
    // well as in the asset.
    auto a = shared->instantiate();
    auto b = shared->instantiate();
    a->set_color("_Color", Color::green());
    a->set_float("_Contract", 1);
    EXPECT_EQ(b->get_color("_Color"), Color::red());
    EXPECT_EQ(shared->get_color("_Color"), Color::red());
    // A property added to one instance must not appear in the asset either.
    EXPECT_FALSE(shared->has_property("_Contract"));
    EXPECT_EQ(a->get_texture("_MainTex"), shared->get_texture("_MainTex")) << "pictures are shared, not copied";
}

}  // namespace
}  // namespace engine::test
