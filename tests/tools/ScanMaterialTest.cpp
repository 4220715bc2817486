// Scanner-aware renderers: the broadcast reaching every material instance of the renderer each
// component drives, the inside/outside flag, and a component left without a renderer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/BodyRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "tests/game/GameFixture.h"
#include "tools/ScanMaterial.h"

namespace zelk::test {
namespace {

using namespace engine;

// Four different, non-zero numbers, so a swapped, dropped or cleared component shows up when a
// material's rectangle is compared with this one.
constexpr Vec4 kRect{0.25f, 0.3f, 0.6f, 0.55f};

// Named while still mutable, then handed out as a pointer to const, so tests cannot write
// properties to the shared asset through the reference.
AssetRef<Material> shared_material(const std::string& name) {
    auto m = std::make_shared<Material>();
    m->set_name(name);
    return AssetRef<Material>(std::shared_ptr<const Material>(m));
}

class ScanSurfaces : public GameFixture {
protected:
    ScanSurfaces() { make_game(); }

    // A renderer of `R` with two material slots and a ScanMaterial, woken together.
    template <class R>
    R& body(const std::string& name, bool inside) {
        SceneObject& o = world().create(name);
        // Kept inactive while it is put together, so both slots and showOnScan are set before the
        // components wake.
        o.set_active(false);
        R& r = o.template add_component<R>();
        r.set_shared_material(0, skin);
        r.set_shared_material(1, cloth);
        o.add_component<ScanMaterial>().showOnScan = inside;
        o.set_active(true);
        return r;
    }
    static int scanner_on(Material& m) { return m.get_int(ScanMaterial::kScannerOn); }
    static int show_in_square(Material& m) { return m.get_int(ScanMaterial::kShowInSquare); }
    static Vec4 rect(Material& m) {
        return m.get_vector(ScanMaterial::kScannerBounds);
    }

    AssetRef<Material> skin = shared_material("skin");
    AssetRef<Material> cloth = shared_material("cloth");
};

TEST_F(ScanSurfaces, TheRectangleReachesEveryMaterialInstanceAndNeverTheSharedAssets) {
    MeshRenderer& outside = body<MeshRenderer>("Outside", false);
    BodyRenderer& inside = body<BodyRenderer>("Inside", true);
    GameControl::SetScannerBounds(kRect);
    // The casts give the braced list one element type; pointers to two different renderer classes
    // would not deduce.
    for (Renderer* r : {static_cast<Renderer*>(&outside), static_cast<Renderer*>(&inside)})
        for (size_t slot = 0; slot < 2; ++slot) {
            Material& m = *r->material(slot);
            EXPECT_EQ(scanner_on(m), 1) << r->to_string() << " slot " << slot;
            EXPECT_EQ(rect(m), kRect) << r->to_string() << " slot " << slot;
        }
    EXPECT_EQ(show_in_square(*inside.material(1)), 1);
    EXPECT_EQ(show_in_square(*outside.material(1)), 0);
    // The values belong on the instances. A property on a shared asset would show the scan on
    // every other object drawn with it.
    EXPECT_TRUE(skin->properties().empty());
    EXPECT_TRUE(cloth->properties().empty());

    GameControl::DeactivateScanner();
    for (size_t slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(scanner_on(*inside.material(slot)), 0);
        EXPECT_EQ(rect(*inside.material(slot)), (Vec4{}));
    }
}

TEST_F(ScanSurfaces, TheSkinnedRendererIsTheOneDrivenWhenBothArePresent) {
    SceneObject& o = world().create("Both");
    o.set_active(false);
    MeshRenderer& mesh = o.add_component<MeshRenderer>();
    mesh.set_shared_material(0, skin);
    BodyRenderer& skinned = o.add_component<BodyRenderer>();
    skinned.set_shared_material(0, skin);
    skinned.set_shared_material(1, cloth);
    ScanMaterial& scan = o.add_component<ScanMaterial>();
    o.set_active(true);
    EXPECT_EQ(scan.driven_renderer(), &skinned);
    // Two is the skinned renderer's slot count; the mesh renderer alone would give one and both
    // together three.
    EXPECT_EQ(scan.material_count(), 2);
    GameControl::SetScannerBounds(kRect);
    EXPECT_EQ(scanner_on(*skinned.material(1)), 1);
    // Still the shared asset's own address, so the slot does not draw an instance made for
    // scanning.
    EXPECT_EQ(mesh.drawn_material(0), skin.get()) << "the mesh renderer was not touched";
}

struct ShowCase {
    const char* name;
    bool authored;
    void (*act)(ScanMaterial&);
    // Expected kShowInSquare on both slots. It is the integer form of the expected showOnScan in
    // every row, so component and materials have to agree.
    int flag;
    bool showOnScan;
};

class ShowFlag : public ScanSurfaces, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowFlag, FollowsTheSurfacesPlace) {
    const ShowCase& c = GetParam();
    MeshRenderer& r = body<MeshRenderer>("Part", c.authored);
    ScanMaterial& scan = *r.object().get_component<ScanMaterial>();
    if (c.act) c.act(scan);
    EXPECT_EQ(scan.showOnScan, c.showOnScan);
    for (size_t slot = 0; slot < 2; ++slot) EXPECT_EQ(show_in_square(*r.material(slot)), c.flag);
}

// ShowDuringZapping takes the opposite sense to showOnScan: true turns an inside surface's flag
// from 1 to 0, and false turns an outside one's from 0 to 1.
INSTANTIATE_TEST_SUITE_P(
    Surfaces, ShowFlag,
    ::testing::Values(ShowCase{"InsideBody", true, nullptr, 1, true}, ShowCase{"OutsideBody", false, nullptr, 0, false},
                      ShowCase{"ExposedAlien", true, [](ScanMaterial& s) { s.SetShowOnScan(false); }, 0, false},
                      ShowCase{"ZapShowsInTheNormalView", true, [](ScanMaterial& s) { s.ShowDuringZapping(true); }, 0, false},
                      ShowCase{"ZapHidesFromTheNormalView", false, [](ScanMaterial& s) { s.ShowDuringZapping(false); }, 1,
                               true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScanSurfaces, ADisabledOneKeepsItsLastValuesUntilTheNextBroadcastAfterItIsBack) {
    MeshRenderer& r = body<MeshRenderer>("Part", true);
    ScanMaterial& scan = *r.object().get_component<ScanMaterial>();
    GameControl::SetScannerBounds(kRect);
    // A disabled component is not reached by broadcasts, so the switch-off below leaves the
    // material saying the scanner is on.
    scan.set_enabled(false);
    GameControl::DeactivateScanner();
    EXPECT_EQ(scanner_on(*r.material(0)), 1);
    // Enabling again does not fetch the current state: the old rectangle stays until another
    // broadcast arrives, here a second switch-off.
    scan.set_enabled(true);
    EXPECT_EQ(rect(*r.material(0)), kRect);
    GameControl::DeactivateScanner();
    EXPECT_EQ(scanner_on(*r.material(0)), 0);
}

TEST_F(ScanSurfaces, WithoutARendererItReportsAndRemovesOnlyItself) {
    SceneObject& head = world().create("Head");
    // Added to an active object, so it looks for a renderer at once: the error is already logged
    // when the checks below run, before any frame.
    head.add_component<ScanMaterial>();
    MeshRenderer& torso = body<MeshRenderer>("Torso", false);
    EXPECT_TRUE(log.contains(LogLevel::Error, "MeshRenderer not found on Head"));
    ASSERT_EQ(error_events().size(), 1u);
    EXPECT_NE(error_events()[0].find("no level manager MeshRenderer not found Head"), std::string::npos);
    EXPECT_NE(error_events()[0].find("\"severity\":\"Error\""), std::string::npos);
    // The component is gone after one frame while its object stays, and the broadcast that follows
    // still has to reach the torso.
    frames(1);
    EXPECT_EQ(head.get_component<ScanMaterial>(), nullptr);
    GameControl::SetScannerBounds(kRect);
    EXPECT_EQ(scanner_on(*torso.material(0)), 1);
}

// The component keeps the instances between broadcasts; each way an instance can be replaced or
// its property disturbed must still see the next broadcast land where material() points.
TEST_F(ScanSurfaces, TheBroadcastFollowsInstancesThatWereReplaced) {
    // Each row is applied between two broadcasts, so the component already holds its instances
    // when the change comes.
    const struct {
        const char* how;
        void (*change)(MeshRenderer&, const AssetRef<Material>&);
    } cases[] = {
        {"set_shared_material", [](MeshRenderer& r, const AssetRef<Material>& m) { r.set_shared_material(1, m); }},
        {"assigned slot", [](MeshRenderer& r, const AssetRef<Material>& m) { r.sharedMaterials[1] = m; }},
        {"slots dropped and made again",
         [](MeshRenderer& r, const AssetRef<Material>&) {
             const auto kept = r.sharedMaterials;
             // The list is short only until it is restored below, so materials() is called in
             // between to let the renderer see a single slot.
             r.sharedMaterials.resize(1);
             (void)r.materials();
             r.sharedMaterials = kept;
         }},
        {"property rewritten as a float",
         [](MeshRenderer& r, const AssetRef<Material>&) { r.material(1)->set_float(ScanMaterial::kScannerOn, 0.5f); }},
    };
    for (auto c : cases) {
        MeshRenderer& r = body<MeshRenderer>(c.how, false);
        GameControl::SetScannerBounds(kRect);
        c.change(r, shared_material("leather"));
        // Differs from kRect in every component, so a slot still holding the first rectangle
        // fails.
        GameControl::SetScannerBounds({0.1f, 0.1f, 0.2f, 0.2f});
        for (size_t slot = 0; slot < 2; ++slot) {
            // Reading 1 also covers the row that stored 0.5 as a float: the broadcast has to write
            // the integer again, not assume its last value is still there.
            EXPECT_EQ(scanner_on(*r.material(slot)), 1) << c.how << " slot " << slot;
            EXPECT_EQ(rect(*r.material(slot)), (Vec4{0.1f, 0.1f, 0.2f, 0.2f})) << c.how << " slot " << slot;
        }
        GameControl::DeactivateScanner();
        EXPECT_EQ(scanner_on(*r.material(1)), 0) << c.how;
    }
}

}  // namespace
}  // namespace zelk::test
