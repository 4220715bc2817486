/*
 * Checks the built-in primitive meshes, the choice of coarser versions by size on screen, the
 * transform of bounds and the flattening of nested models. The parameterised tests load each
 * primitive by name through Assets::load and hold the full mesh and its coarser versions to the
 * same rules. A ContentRoot decides which folder Assets reads, so it has to be in place before the
 * first load. The primitive fixtures point it at an empty folder, while the model tests use the
 * fixture files.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/math/Quat.h"
#include "tests/engine/math/MathTestPrint.h"
#include "tests/engine/render/RenderContent.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

struct Primitive {
    const char* name;
    Vec3 min, max;
    // Left empty for shapes with curved or several sides, whose normals are checked against their
    // positions instead.
    std::optional<Vec3> facing;  // flat shapes: the one normal they all have
};

// GoogleTest finds this through argument-dependent lookup and prints the name where it would
// otherwise dump the struct's bytes.
void PrintTo(const Primitive& p, std::ostream* os) { *os << p.name; }

// Extents in the mesh's own space: the capsule and cylinder stand 2 units tall, the plane covers
// 10 by 10 in xz, and the quad 1 by 1 in xy.
const Primitive kPrimitives[] = {
    {"cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, std::nullopt},
    {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, std::nullopt},
    {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, std::nullopt},
    {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, std::nullopt},
    {"plane", {-5, 0, -5}, {5, 0, 5}, Vec3::up()},
    {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, Vec3::back()},
};

void expect_near(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

class Primitives : public ::testing::TestWithParam<Primitive> {
protected:
    // Declared before root, whose initialiser reads its path. Destruction runs the other way, so
    // the old asset root is back before this object goes.
    TempDir empty;  // no files: the built-ins need none
    ContentRoot root{empty.path()};
};

// The primitive and each of its coarser versions, all held to the same checks.
std::vector<const Mesh*> versions_of(const Mesh& mesh) {
    // The full mesh comes first. The list holds plain pointers, so a caller has to keep the loaded
    // asset alive while it walks them.
    std::vector<const Mesh*> out{&mesh};
    for (const Mesh::Detail& d : mesh.coarser) out.push_back(d.mesh.get());
    return out;
}

// The renderer takes what lies behind a primitive's solid box as hidden: the box must lie inside
// every version (all are convex, so inside each face's plane; the caps' fans hold the centre).
TEST_P(Primitives, HoldTheirSolidBoxInsideEveryVersion) {
    auto loaded = Assets::load<Mesh>(GetParam().name);
    ASSERT_TRUE(loaded);
    for (const Mesh* mesh : versions_of(*loaded)) {
        // Half the box's size along each axis, with the box centred on the origin.
        const Vec3 h = mesh->solid_half;
        if (h.x == 0) continue;  // none known
        // t steps through indices, three to a triangle. Written as t + 2 < size, the test cannot
        // wrap round on an empty list as size - 2 would.
        for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
            const Vec3 a = mesh->positions[mesh->indices[t]], b = mesh->positions[mesh->indices[t + 1]],
                       c = mesh->positions[mesh->indices[t + 2]];
            // Points out of the face, with a length of twice the triangle's area.
            const Vec3 n = cross(b - a, c - a);
            // A triangle without area has no plane to compare with: the direction of its n would
            // be rounding noise. The limit is on the squared length, so it skips lengths below
            // 1e-6.
            if (dot(n, n) < 1e-12f) continue;
            for (int i = 0; i < 8; ++i) {
                // Bits 0, 1 and 2 of i choose the signs of x, y and z: i = 5 (binary 101) gives
                // (h.x, -h.y, h.z). A box is convex, so once its eight corners lie behind a plane,
                // the whole box does.
                const Vec3 corner{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
                // A positive value puts the corner in front of the face. As n is not normalised,
                // the tolerance applies to the distance times twice the area.
                EXPECT_LE(dot(n, corner - a), 1e-6f) << GetParam().name << ", " << mesh->triangle_count()
                                                      << " triangles: a corner outside face " << t / 3;
            }
        }
    }
}

TEST_P(Primitives, AreBuiltInWithConsistentGeometry) {
    const Primitive& p = GetParam();
    auto loaded = Assets::load<Mesh>(p.name);
    ASSERT_TRUE(loaded);
    for (const Mesh* mesh : versions_of(*loaded)) {
        SCOPED_TRACE(mesh->triangle_count());
        ASSERT_TRUE(mesh->has_geometry());
        const size_t n = mesh->positions.size();
        // These stop the test on a mismatch, because the loop below indexes normals and uvs by the
        // number of positions.
        ASSERT_EQ(mesh->normals.size(), n);
        ASSERT_EQ(mesh->uvs.size(), n);
        ASSERT_EQ(mesh->indices.size() % 3, 0u);
        for (uint32_t i : mesh->indices) ASSERT_LT(i, n);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_NEAR(length(mesh->normals[i]), 1, 1e-5f) << "vertex " << i;
            EXPECT_TRUE(mesh->uvs[i].x >= 0 && mesh->uvs[i].x <= 1 && mesh->uvs[i].y >= 0 && mesh->uvs[i].y <= 1)
                << "vertex " << i;
            // The plane and the quad pass through the origin, so normal and position are at right
            // angles there and their dot product is 0. The outward test would fail on them, hence
            // the named normal.
            if (p.facing)
                EXPECT_EQ(mesh->normals[i], *p.facing) << "vertex " << i;
            else  // closed and convex around the origin: every normal leads outwards
                EXPECT_GT(dot(mesh->normals[i], mesh->positions[i]), 0) << "vertex " << i;
        }
    }
}

// The cross product of the edges leaving a depends on the order of the indices: swapping b and c
// turns it round, and the dot product with the vertex normals goes negative.
TEST_P(Primitives, FrontFacesWindTowardsTheirNormals) {
    auto loaded = Assets::load<Mesh>(GetParam().name);
    ASSERT_TRUE(loaded);
    for (const Mesh* mesh : versions_of(*loaded)) {
        SCOPED_TRACE(mesh->triangle_count());
        for (size_t t = 0; t < mesh->triangle_count(); ++t) {
            const uint32_t a = mesh->indices[3 * t], b = mesh->indices[3 * t + 1], c = mesh->indices[3 * t + 2];
            const Vec3 face = cross(mesh->positions[b] - mesh->positions[a], mesh->positions[c] - mesh->positions[a]);
            // Has to come before the normalising below, since a face without area has no direction
            // to compare.
            ASSERT_GT(length(face), 1e-7f) << "triangle " << t << " has no area";
            const Vec3 normals = mesh->normals[a] + mesh->normals[b] + mesh->normals[c];
            // 0.5 is the cosine of 60 degrees: on a coarse curved side the summed vertex normals
            // may lean away from the flat face, but by less than that.
            EXPECT_GT(dot(normalized(face), normalized(normals)), 0.5f) << "triangle " << t;
        }
    }
}

TEST_P(Primitives, BoundsAreTheShapesExtent) {
    const Primitive& p = GetParam();
    auto loaded = Assets::load<Mesh>(p.name);
    ASSERT_TRUE(loaded);
    for (const Mesh* mesh : versions_of(*loaded)) {
        SCOPED_TRACE(mesh->triangle_count());
        // Coarser versions are compared with the same extent, so leaving out vertices may not
        // shrink the shape.
        expect_near(mesh->bounds.min(), p.min, "min");
        expect_near(mesh->bounds.max(), p.max, "max");
    }
}

// The last argument names each case after its primitive, as in
// All/Primitives.BoundsAreTheShapesExtent/cube. GoogleTest needs these names to be unique within
// the suite.
INSTANTIATE_TEST_SUITE_P(All, Primitives, ::testing::ValuesIn(kPrimitives),
                         [](const ::testing::TestParamInfo<Primitive>& param) { return std::string(param.param.name); });

class PrimitiveDetail : public ::testing::Test {
protected:
    TempDir empty;
    ContentRoot root{empty.path()};
};

// Round primitives drawn small take coarser versions; flat-sided ones have none to take.
TEST_F(PrimitiveDetail, SmallRoundOnesDrawWithFewerTriangles) {
    auto sphere = Assets::load<Mesh>("sphere");
    ASSERT_TRUE(sphere);
    // Compares addresses: at full detail the call returns the mesh itself, not an equal copy.
    EXPECT_EQ(&sphere->level_of_detail(300), sphere.get()) << "large on screen: full detail";
    EXPECT_EQ(&sphere->level_of_detail(NAN), sphere.get()) << "an unknown size keeps full detail";
    EXPECT_EQ(sphere->level_of_detail(3).triangle_count(), 8u) << "a few pixels across: the coarsest";
    size_t previous = sphere->triangle_count();
    // Sizes run downwards, starting from the full count. Neighbouring sizes may share a version,
    // so equal counts pass.
    for (float px : {200.0f, 40.0f, 20.0f, 10.0f, 5.0f, 1.0f, 0.0f}) {
        const size_t n = sphere->level_of_detail(px).triangle_count();
        EXPECT_LE(n, previous) << px << " pixels: never finer than at a larger size";
        previous = n;
    }
    for (const char* name : {"capsule", "cylinder"}) {
        auto m = Assets::load<Mesh>(name);
        EXPECT_LT(m->level_of_detail(3).triangle_count(), m->triangle_count()) << name;
    }
    auto cube = Assets::load<Mesh>("cube");
    EXPECT_EQ(&cube->level_of_detail(1), cube.get());
}

TEST(Bounds, CarriedThroughARotationGrowToHoldTheBox) {
    // Centre first, then half sizes: the box spans 0 to 2 in x.
    const Bounds box{{1, 0, 0}, {1, 0.5f, 0.25f}};
    // Scale applies first, then the turn, then the move: the centre goes from (1, 0, 0) to (2, 0,
    // 0), (0, 2, 0) and at last (0, 4, 0).
    const Bounds turned = box.transformed(Mat4::trs({0, 2, 0}, Quat::euler(0, 0, 90), {2, 2, 2}));
    // 90 degrees about z takes x to y: the centre (1, 0, 0) lands at (0, 2, 0) + (0, 2, 0).
    expect_near(turned.center, {0, 4, 0}, "centre");
    // Doubled to (2, 1, 0.5), after which the quarter turn swaps x and y.
    expect_near(turned.extents, {1, 2, 0.5f}, "extents");
    // The result stays aligned to the axes, so each half size sums what both sides contribute: cos
    // 45 + sin 45 = 1.414.
    const Bounds diagonal = Bounds{{}, {1, 1, 0}}.transformed(Mat4::rotate(Quat::euler(0, 0, 45)));
    expect_near(diagonal.extents, {std::sqrt(2.0f), std::sqrt(2.0f), 0}, "a box turned on its corner");
}

class Models : public ::testing::Test {
protected:
    ContentRoot root;
};

TEST_F(Models, NestedModelsFlattenIntoPlacedParts) {
    auto figure = Assets::load<Mesh>("figure");
    ASSERT_TRUE(figure);
    EXPECT_FALSE(figure->has_geometry());
    // Stops here on a wrong count, since parts 0 to 3 are indexed below.
    ASSERT_EQ(figure->parts.size(), 4u) << "cube, the arm's capsule and hand, quad";

    const MeshPart& body = figure->parts[0];
    EXPECT_EQ(body.mesh.name(), "cube");
    EXPECT_EQ(body.bone, "Spine");
    EXPECT_FALSE(body.color);
    // A corner is checked because the translation alone would not show the scale. From the cube's
    // centre at (0, 1, 0) this corner lies 0.3 across, 0.4 up and 0.15 deep.
    expect_near(body.local.transform_point({0.5f, 0.5f, 0.5f}), {0.3f, 1.4f, 0.15f}, "scaled, then placed");

    // The arm part turns its model 90 degrees about z (x to y, y to -x) and places it at (0.4, 1.3, 0).
    const MeshPart& upper = figure->parts[1];
    EXPECT_EQ(upper.mesh.name(), "capsule");
    EXPECT_EQ(upper.bone, "Arm") << "a part without its own bone follows the outer part's";
    EXPECT_EQ(upper.color, std::optional<Color>(Color::blue())) << "and takes its colour";
    EXPECT_EQ(upper.material, 2);
    // The turn takes (0, -0.5, 0) to (0.5, 0, 0), and adding (0.4, 1.3, 0) gives the expected
    // place.
    expect_near(upper.local.translation(), {0.9f, 1.3f, 0}, "(0, -0.5, 0) turned, then placed");

    const MeshPart& hand = figure->parts[2];
    EXPECT_EQ(hand.mesh.name(), "sphere");
    EXPECT_EQ(hand.bone, "Hand");
    expect_near(hand.local.translation(), {0, -1, 0}, "its own bone places it, not the outer part");
    // A colour of its own wins over the outer part's blue.
    EXPECT_EQ(hand.color, std::optional<Color>(Color::from_rgba8(0xFF, 0xCC, 0x99)));
    EXPECT_EQ(hand.material, 3) << "slots count from the outer part's";

    EXPECT_EQ(figure->parts[3].mesh.name(), "quad");
    EXPECT_EQ(figure->parts[3].bone, "");

    // Each part's box as placed: x from the quad (-0.5) to the turned capsule (0.9 + 0.25), y from
    // the hand sphere (-1.125) to the quad (2.1), z from the quad (-0.2) to the cube (0.15).
    expect_near(figure->bounds.min(), {-0.5f, -1.125f, -0.2f}, "min");
    // No bone pose enters these bounds: the hand counts at its local (0, -1, 0), although a bone
    // will carry it when drawn.
    expect_near(figure->bounds.max(), {1.15f, 2.1f, 0.15f}, "max");
}

}  // namespace
}  // namespace engine::test
