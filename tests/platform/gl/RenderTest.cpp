// Pixel tests of the GL renderer on small offscreen frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/assets/Assets.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/render/BodyRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/FillMaterial.h"
#include "engine/render/ScannerMaterial.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "platform/gl/Glyphs.h"
#include "platform/gl/OffscreenContext.h"
#include "platform/gl/Renderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/gl/TextLayouts.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

using namespace engine;
using zelk::gl::OffscreenContext;

// A 9:20 portrait frame. The cameras stand 10 units from the origin, where the view is 11.55 units
// high, so at z = 0 one unit is about 20.8 pixels and the view is about 5.2 units wide. The sample
// points below follow from this.
constexpr int W = 108, H = 240;

struct Rgb {
    int r, g, b;
};

// One context for the whole suite: making one is the slow part.
class GlRender : public ::testing::Test {
protected:
    // Without a context the pointer stays null and the reason is kept for SetUp() to skip with.
    // GlScanner and GlCulling inherit this pair, so each suite makes and frees its own context in
    // turn through the same static pointer.
    static void SetUpTestSuite() {
        context_ = OffscreenContext::create(W, H, &skip_reason_).release();
    }
    static void TearDownTestSuite() {
        delete context_;
        context_ = nullptr;
    }
    // The context must be current before the renderer is created. World and renderer are new for
    // each test, so objects and draw counts never carry over from one to the next.
    void SetUp() override {
        if (!context_) GTEST_SKIP() << skip_reason_;
        ASSERT_TRUE(context_->make_current());
        std::string error;
        renderer_ = zelk::gl::Renderer::create(&error);
        ASSERT_TRUE(renderer_) << error;
    }

    // Stats and pixels describe the same frame after this, until the next draw(). A test that
    // changes the scene has to call it again before it looks.
    void draw() {
        renderer_->render(world_, W, H);
        pixels_ = context_->read_pixels();
    }
    // Pixels from the bottom left, like the engine's screen points.
    Rgb at(int x, int y) const {
        // Four bytes a pixel, rows from the bottom: at(54, 120) starts at byte (120 * 108 + 54) *
        // 4 = 52056. The alpha byte is left out, and x and y are not range checked.
        const size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    // Scaling by W - 1 and H - 1 keeps 1.0 on the last pixel instead of one past it: 0.25 across
    // gives column 26, 0.75 gives column 80.
    Rgb at_viewport(float vx, float vy) const {
        return at(static_cast<int>(vx * (W - 1)), static_cast<int>(vy * (H - 1)));
    }

    // With no rotation set it looks along +z, so larger z is farther away. Tests with two cameras
    // call this twice and tell them apart by the returned references.
    Camera& camera(Vec3 at = {0, 0, -10}, Color clear = Color::black()) {
        SceneObject& o = world_.create("Camera");
        o.transform().set_position(at);
        auto& c = o.add_component<Camera>();
        c.clearColor = clear;
        return c;
    }
    void light() {
        SceneObject& o = world_.create("Sun");
        o.transform().set_euler_angles({50, -30, 0});
        o.add_component<Light>().type = LightType::Directional;
    }
    // A body at `at`, scaled, with its own material instance of colour `c`.
    Material& body(const char* mesh, Vec3 at, Vec3 size, Color c, int layer = 0) {
        // The object is named after its mesh, which is how a test can find it in the world again.
        SceneObject& o = world_.create(mesh);
        o.set_layer(layer);
        o.transform().set_position(at);
        o.transform().set_local_scale(size);
        auto& r = o.add_component<MeshRenderer>();
        r.mesh = Assets::load<Mesh>(mesh);
        r.set_shared_material(0, AssetRef<Material>(std::make_shared<Material>()));
        // Callers keep this reference to change the body's properties between draws; other bodies
        // are not affected.
        Material* m = r.material(0);
        m->set_color("_Color", c);
        return *m;
    }
    Canvas& canvas() {
        SceneObject& o = world_.create("Canvas");
        auto& c = o.add_component<Canvas>();
        // The reference size equals the frame, so a canvas unit is one pixel and font sizes can be
        // read as pixels.
        c.referenceResolution = {W, H};
        return c;
    }
    UIRect& widget(Canvas& parent, Vec2 anchor_min, Vec2 anchor_max) {
        SceneObject& o = world_.create("Widget", &parent.object());
        auto& r = o.add_component<UIRect>();
        r.anchorMin = anchor_min;
        r.anchorMax = anchor_max;
        // Nothing is added to the anchors' span, so the rectangle is exactly what they enclose:
        // {0, 0.9} to {1, 1} is the top tenth of the canvas.
        r.sizeDelta = {0, 0};
        return r;
    }

    // Lighting changes brightness, so the colour checks compare channels by a margin rather than
    // exact values: {150, 80, 80} is red, {150, 100, 80} is not.
    static bool red(Rgb c) { return c.r > 100 && c.r > c.g + 60 && c.r > c.b + 60; }
    static bool blue(Rgb c) { return c.b > 100 && c.b > c.r + 60 && c.b > c.g + 60; }
    static bool green(Rgb c) { return c.g > 100 && c.g > c.r + 60 && c.g > c.b + 60; }
    // There is no upper limit here, so white passes as grey too.
    static bool grey(Rgb c) { return c.r > 60 && std::abs(c.r - c.g) < 12 && std::abs(c.r - c.b) < 20; }
    static bool black(Rgb c) { return c.r < 10 && c.g < 10 && c.b < 10; }
    static bool white(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

    static inline OffscreenContext* context_ = nullptr;
    static inline std::string skip_reason_;
    World world_;
    // Declared after world_, so it is destroyed first, while the suite's context still exists.
    std::unique_ptr<zelk::gl::Renderer> renderer_;
    std::vector<uint8_t> pixels_;
};

TEST_F(GlRender, LitBodiesShowTheirColoursAndCountDrawCalls) {
    camera();
    light();
    body("cube", {-1.5f, 0, 0}, {2, 2, 2}, Color::red());
    body("sphere", {1.5f, 0, 0}, {2, 2, 2}, Color::blue());
    draw();
    // The bodies' centres lie about 31 pixels either side of the middle, so 20 pixels out is
    // inside each of them and clear of the gap between.
    EXPECT_TRUE(red(at(W / 2 - 20, H / 2)));
    EXPECT_TRUE(blue(at(W / 2 + 20, H / 2)));
    EXPECT_TRUE(black(at(W / 2, H - 5))) << "clear colour around them";
    // Two different meshes need a draw each, whereas the three cubes of the scanner test share
    // one.
    EXPECT_EQ(renderer_->stats().draw_calls, 2);
    EXPECT_EQ(renderer_->stats().objects, 2);
}

// Inside and outside bodies stand side by side, each covering the whole view; a scanner square
// over the left half decides which shows where.
struct ScannerCase {
    const char* name;
    bool on;
    bool inside_shows_left, outside_shows_left, outside_shows_right;
};

// GlRender already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class GlScanner : public GlRender, public ::testing::WithParamInterface<ScannerCase> {};

TEST_P(GlScanner, ShowsEachSurfaceOnItsSideOfTheSquare) {
    const ScannerCase& k = GetParam();
    camera();
    light();
    const Vec4 rect{0, 0, 0.5f, 1};
    // The inside body is nearer, so wherever it is drawn it covers the outside one.
    Material& inside = body("cube", {0, 0, -2}, {20, 20, 1}, Color::red());
    Material& outside = body("cube", {0, 0, 2}, {20, 20, 1}, Color::blue());
    // Nearest of the three, so it covers both walls. It shows at about rows 200 to 232, well clear
    // of the samples taken at 0.3 of the height.
    body("cube", {0, 3, -3}, {20, 1, 1}, Color::green());
    for (auto [m, show] : {std::pair{&inside, 1.0f}, std::pair{&outside, 0.0f}}) {
        m->set_float(engine::scanner_material::kShowInSquare, show);
        m->set_float(engine::scanner_material::kScannerOn, k.on ? 1.0f : 0.0f);
        m->set_vector(engine::scanner_material::kScannerRect, rect);
    }
    draw();
    const Rgb left = at_viewport(0.25f, 0.3f), right = at_viewport(0.75f, 0.3f);
    EXPECT_EQ(red(left), k.inside_shows_left);
    EXPECT_EQ(blue(left), k.outside_shows_left);
    EXPECT_FALSE(red(right)) << "inside surfaces never show outside the square";
    EXPECT_EQ(blue(right), k.outside_shows_right);
    // A material without the contract's properties draws everywhere.
    bool plain_left = false, plain_right = false;
    // Whole columns are scanned, so the check does not depend on the exact rows the bar falls on.
    for (int y = 0; y < H; ++y) plain_left |= green(at(10, y)), plain_right |= green(at(W - 10, y));
    EXPECT_TRUE(plain_left && plain_right);
    // One mesh: its surfaces across the square's edge share a draw, and a few plain ones join it.
    EXPECT_EQ(renderer_->stats().draw_calls, 1);
}

// Switched off, the scanner hides inside surfaces everywhere and lets outside ones show on both
// sides.
INSTANTIATE_TEST_SUITE_P(Cases, GlScanner,
                         ::testing::Values(ScannerCase{"On", true, true, false, true},
                                           ScannerCase{"Off", false, false, true, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// Culling: what lies outside the view, or (inside surfaces) outside the scanner frame's view,
// is not sent at all; a scissor or the shader's discard alone would still cost its triangles.
struct CullCase {
    const char* name;
    Vec3 at;
    int surface;  // -1 plain, 0 outside (shown around the frame), 1 inside (shown within it)
    bool drawn;
};

class GlCulling : public GlRender, public ::testing::WithParamInterface<CullCase> {};

TEST_P(GlCulling, SendsOnlyWhatCanShow) {
    const CullCase& k = GetParam();
    camera();
    light();
    Material& m = body("sphere", k.at, {1, 1, 1}, Color::red());
    // A plain case leaves these properties unset, so the material takes no part in the scanner at
    // all.
    if (k.surface >= 0) {
        m.set_float(engine::scanner_material::kShowInSquare, static_cast<float>(k.surface));
        m.set_float(engine::scanner_material::kScannerOn, 1);
        m.set_vector(engine::scanner_material::kScannerRect, {0, 0, 0.5f, 1});  // the left half
    }
    draw();
    EXPECT_EQ(renderer_->stats().triangles > 0, k.drawn);
    EXPECT_EQ(renderer_->stats().draw_calls > 0, k.drawn);
    EXPECT_EQ(renderer_->stats().objects, k.drawn ? 1 : 0);
}

// At z = 0 the view spans about -2.6 to 2.6 across and -5.8 to 5.8 up. The sphere is one unit
// wide, so at x = -1.3 it lies wholly in the left half and at 1.5 wholly in the right half; -8 and
// 12 are beyond the view.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlCulling,
    ::testing::Values(CullCase{"InView", {0, 0, 0}, -1, true}, CullCase{"LeftOfTheView", {-8, 0, 0}, -1, false},
                      CullCase{"AboveTheView", {0, 12, 0}, -1, false},
                      CullCase{"BehindTheCamera", {0, 0, -20}, -1, false},
                      CullCase{"InsideSurfaceInTheFrame", {-1.3f, 0, 0}, 1, true},
                      CullCase{"InsideSurfaceOutOfTheFrame", {1.5f, 0, 0}, 1, false},
                      CullCase{"OutsideSurfaceOutOfTheFrame", {1.5f, 0, 0}, 0, true},
                      CullCase{"OutsideSurfaceWithinTheFrame", {-1.3f, 0, 0}, 0, false}),
    [](const auto& p) { return std::string(p.param.name); });

// A body is culled by where its bones put its parts, not by where its own object stands.
TEST_F(GlRender, BodiesCullByTheirPosedParts) {
    camera();
    auto model = std::make_shared<Mesh>();
    MeshPart hand;
    hand.mesh = Assets::load<Mesh>("sphere");
    hand.bone = "Hand";
    model->parts.push_back(hand);
    // Done after the part is added, so that the bounds take it in.
    model->recalculate_bounds();
    SceneObject& o = world_.create("Body");
    SceneObject& bone = world_.create("Hand", &o);
    auto& r = o.add_component<BodyRenderer>();
    r.mesh = AssetRef<Mesh>(model);
    r.rootBone = Ref<SceneObject>(o);
    r.set_shared_material(0, AssetRef<Material>(std::make_shared<Material>()));

    bone.transform().set_position({-8, 0, 0});
    draw();
    EXPECT_EQ(renderer_->stats().triangles, 0) << "the object in view, its part out of it";
    // The parent moves first because its child goes with it. Placing the bone first would let this
    // move drag it out of view again.
    o.transform().set_position({-8, 0, 0});
    bone.transform().set_position({0, 0, 0});
    draw();
    EXPECT_GT(renderer_->stats().triangles, 0) << "the object out of view, its part in it";
    // There is no light and no colour set in this test, so a bare material has to come out white
    // by itself.
    EXPECT_TRUE(white(at(W / 2, H / 2)));
}

TEST_F(GlRender, SmallRoundPrimitivesDrawWithFewerTriangles) {
    camera();
    body("sphere", {0, 0, 0}, {2, 2, 2}, Color::red());  // about 40 pixels across
    draw();
    const long long full = static_cast<long long>(Assets::load<Mesh>("sphere")->triangle_count());
    EXPECT_EQ(renderer_->stats().triangles, full);
    // The camera is now 200 units away, where a unit covers about 1.04 pixels. The sphere must
    // still be sent, but with under a quarter of its triangles.
    world_.find("sphere")->transform().set_position({0, 0, 190});  // two pixels across
    draw();
    EXPECT_GT(renderer_->stats().triangles, 0);
    EXPECT_LT(renderer_->stats().triangles, full / 4);
}

// Layouts are kept per text until its text, face or size changes, or the atlas starts afresh.
TEST_F(GlRender, TextLayoutsAreMadeAgainOnlyWhenTheirTextOrSizeChanges) {
    zelk::gl::GlyphAtlas atlas;
    zelk::gl::TextLayouts layouts(atlas);
    zelk::gl::FontFace* face = atlas.face({});
    if (!face) GTEST_SKIP() << "no font";
    // Only their addresses matter: they are the keys that layouts are kept under.
    int a = 0, b = 0;  // two owners
    const auto glyphs = [](const zelk::gl::TextLayout& l) { return l.lines.empty() ? 0u : l.lines[0].quads.size(); };
    // made is the running total of layouts built. It stays at 1 for a repeat, then rises for a new
    // text, a new size and a second owner. The sixth step returns to the first owner and stays at
    // 4, so the second owner did not push out its layout. Invalidating makes the last, unchanged
    // request count as a fifth.
    const struct {
        const void* owner;
        const char* text;
        float px;
        bool invalidate;
        long long made;
        size_t glyphs;
    } steps[] = {
        {&a, "关卡", 20, false, 1, 2},   {&a, "关卡", 20, false, 1, 2},   {&a, "关卡一", 20, false, 2, 3},
        {&a, "关卡一", 24, false, 3, 3}, {&b, "关卡一", 24, false, 4, 3}, {&a, "关卡一", 24, false, 4, 3},
        {&a, "关卡一", 24, true, 5, 3},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const auto& s = steps[i];
        // Must come before get(), so that this same step shows the layout being built again.
        if (s.invalidate) layouts.invalidate();
        const zelk::gl::TextLayout& l = layouts.get(s.owner, face, s.text, s.px);
        EXPECT_EQ(layouts.made(), s.made) << "step " << i;
        EXPECT_EQ(glyphs(l), s.glyphs) << "step " << i;
    }
}

// A landscape frame shows the game in a centred strip: cameras, the scanner square and the
// interface all keep to it, and the bars stay black.
TEST_F(GlRender, AnOffsetScreenDrawsOnlyInsideItsStrip) {
    // The strip takes columns 30 to 77 of 108, which leaves a bar of 30 on each side.
    constexpr int x0 = 30, w = 48;
    camera();
    light();
    Material& inside = body("cube", {0, 0, -2}, {20, 20, 1}, Color::red());
    Material& outside = body("cube", {0, 0, 2}, {20, 20, 1}, Color::blue());
    for (auto [m, show] : {std::pair{&inside, 1.0f}, std::pair{&outside, 0.0f}}) {
        m->set_float(engine::scanner_material::kShowInSquare, show);
        m->set_float(engine::scanner_material::kScannerOn, 1);
        m->set_vector(engine::scanner_material::kScannerRect, Vec4{0, 0, 0.5f, 1});
    }
    Canvas& ui = canvas();
    // Matches the strip and not the frame, so anchors from 0 to 1 span the strip's 48 columns.
    ui.referenceResolution = {w, H};
    widget(ui, {0, 0.9f}, {1, 1}).object().add_component<Image>().color = Color::green();
    // Called directly because draw() always renders to the full frame.
    renderer_->render(world_, w, H, x0, 0);
    pixels_ = context_->read_pixels();
    for (int y : {5, H / 2, H - 5}) {
        EXPECT_TRUE(black(at(x0 - 3, y))) << "left bar at " << y;
        EXPECT_TRUE(black(at(x0 + w + 3, y))) << "right bar at " << y;
    }
    // Columns 42 and 66 are the middles of the strip's two halves. Row 80 lies below the green
    // band, which starts at row 216.
    EXPECT_TRUE(red(at(x0 + w / 4, H / 3))) << "the square is the strip's left half";
    EXPECT_TRUE(blue(at(x0 + w * 3 / 4, H / 3)));
    EXPECT_TRUE(green(at(x0 + 2, H - 5)) && green(at(x0 + w - 3, H - 5))) << "the interface spans the strip";
}

TEST_F(GlRender, FillColoursTheModelFromTheBottomUpToAWorldHeight) {
    camera();
    light();
    // A unit cube scaled 6 high: world heights run -3..3, about 24 pixels a unit on screen. A band
    // of -3..1.5 half full fills to -0.75, which read in the cube's own frame would be below it.
    Material& m = body("cube", {0, 0, 0}, {3, 6, 3}, Color::red());
    const std::string bottom = engine::fill_material::kFillBottom, top = engine::fill_material::kFillTop,
                      progress = engine::fill_material::kFillProgress;
    m.set_float(bottom, -3);
    m.set_float(top, 1.5f);
    // On the cube's front face these are about 1.6 units below and above the middle, either side
    // of the half-full line at -3 + 0.5 * 4.5 = -0.75.
    const int below = H / 2 - 40, above = H / 2 + 40;
    m.set_float(progress, 0.5f);
    draw();
    EXPECT_TRUE(red(at(W / 2, below)));
    EXPECT_TRUE(grey(at(W / 2, above)));
    m.set_float(progress, 1);
    draw();
    // The pixel is slightly above the band's top of 1.5, so a full model has to be coloured there
    // as well.
    EXPECT_TRUE(red(at(W / 2, above)));
    m.set_float(progress, 0);
    draw();
    const Rgb unfilled = at(W / 2, below);
    EXPECT_TRUE(grey(unfilled));
    // A negative progress is a state of its own, locked, and must look different from an empty 0.
    m.set_float(progress, -1);
    draw();
    const Rgb locked = at(W / 2, below);
    EXPECT_LT(locked.r + 40, unfilled.r) << "locked is darker than unfilled";
    EXPECT_LT(std::abs(locked.r - locked.g), 12) << "and desaturated";
}

TEST_F(GlRender, CullingMaskAndDepthOrderWithDepthOnlyClear) {
    // The main camera sees layer 0, the tool camera (drawn after, depth only) sees layer 8.
    Camera& main = camera({0, 0, -10}, Color::green());
    // One bit per layer. The masks share no bit, so neither camera draws the other's body, and the
    // layer 3 bar matches neither.
    main.cullingMask = 1 << 0;
    Camera& tool = camera({0, 0, -10}, Color::white());
    tool.cullingMask = 1 << 8;
    tool.clearDepthOnly = true;
    // Lower depth draws first, so the tool camera comes after main and keeps its colours, clearing
    // only the depth.
    tool.depth = 1;
    main.depth = 0;
    body("cube", {0, 0, 5}, {40, 2, 1}, Color::red(), 0);    // far, wide, main's layer
    body("cube", {0, 0, 0}, {2, 40, 1}, Color::blue(), 8);   // near, tall, tool's layer
    body("cube", {0, 3, -5}, {40, 1, 1}, Color::white(), 3);  // seen by neither
    draw();
    // Column 5 is left of the blue column, and row 10 is below the red bar, so only a clear colour
    // can show here.
    EXPECT_TRUE(green(at(5, 10))) << "the main camera's clear colour stays under the depth-only one";
    EXPECT_TRUE(red(at(5, H / 2)));
    EXPECT_TRUE(blue(at(W / 2, H / 2))) << "the tool camera draws over the main view";
    EXPECT_TRUE(blue(at(W / 2, 10)));
    // The layer 3 bar is the nearest body and would cross this column. White is the one colour
    // here high in both red and green, so the pair of limits finds it without tripping on the
    // clear colour or the red bar.
    for (int y = 0; y < H; ++y) ASSERT_FALSE(at(5, y).r > 200 && at(5, y).g > 200) << "layer 3 is nobody's";

    // Swapping the order: the main camera's full clear now wipes the tool view.
    main.depth = 2;
    draw();
    EXPECT_FALSE(blue(at(W / 2, 10)));
    EXPECT_TRUE(green(at(W / 2, 10)));
}

TEST_F(GlRender, ViewportRectConfinesTheCamera) {
    // Drawn first over the whole frame, it gives the part outside the second camera's rectangle a
    // known black.
    camera().depth = -1;
    Camera& c = camera({0, 0, -10}, Color::red());
    // Read as x, y, width, height, this is the right half. There are no bodies, so the test shows
    // that the clear itself stays within the rectangle.
    c.viewportRect = {0.5f, 0, 0.5f, 1};
    draw();
    EXPECT_TRUE(black(at(10, H / 2)));
    EXPECT_TRUE(red(at(W - 10, H / 2)));
}

TEST_F(GlRender, ParticlesFaceTheCameraAndBeamsStopAtTheirDistance) {
    camera();
    SceneObject& o = world_.create("Beam");
    auto& ps = o.add_component<ParticleSystem>();
    ps.playOnAwake = false;
    // Together with playOnAwake off, this leaves just the particles set below, so a stray one
    // cannot colour a sample.
    ps.stop(ParticleStop::EmittingAndClear);
    Particle p;
    p.color = Color::red();
    p.size = {1.5f, 1.5f, 1.5f};
    // Each lambda returns a copy of p, so the array holds two separate particles though p itself
    // is reused.
    const Particle near_start[] = {[&] { p.position = {0, -2, 0}; return p; }(), [&] { p.position = {0, 2, 0}; return p; }()};
    ps.set_particles(near_start);
    draw();
    // 11.55 is the view's height 10 units away, 2 * 10 * tan(30 degrees), so two units up or down
    // is about 0.17 of the frame from the middle.
    EXPECT_TRUE(red(at_viewport(0.5f, 0.5f - 2 / 11.55f)));
    EXPECT_TRUE(red(at_viewport(0.5f, 0.5f + 2 / 11.55f)));

    ps.material = AssetRef<Material>(std::make_shared<Material>());
    Material* m = ps.material_instance();
    m->set_vector("_StartPoint", {0, -3, 0, 0});
    m->set_vector("_EndPoint", {0, 3, 0, 0});
    // The beam starts at y = -3 and so reaches y = -1. The lower particle spans -2.75 to -1.25,
    // wholly within reach; the upper one starts at 1.25, wholly beyond it.
    m->set_float("_Distance", 2);
    draw();
    EXPECT_TRUE(red(at_viewport(0.5f, 0.5f - 2 / 11.55f))) << "one unit along the beam";
    EXPECT_FALSE(red(at_viewport(0.5f, 0.5f + 2 / 11.55f))) << "five units along: past its reach";
}

TEST_F(GlRender, LinesDrawAStripOfTheirWidth) {
    camera();
    auto& line = world_.create("Laser").add_component<LineRenderer>();
    // Longer than the view is wide, so the line's ends stay out of the frame.
    line.positions = {{-3, 0, 0}, {3, 0, 0}};
    line.color = Color::green();
    line.widthMultiplier = 0.5f;
    draw();
    EXPECT_TRUE(green(at(W / 2, H / 2)));
    EXPECT_FALSE(green(at(W / 2, H / 2 + 12))) << "half a unit wide is about 10 pixels here";
}

TEST_F(GlRender, ImageFillCoversTheLeftPartOfItsRectangle) {
    camera();
    Canvas& ui = canvas();
    UIRect& rect = widget(ui, {0, 0}, {1, 1});
    auto& img = rect.object().add_component<Image>();
    img.color = Color::red();
    img.fillAmount = 0.25f;
    draw();
    int covered = 0;
    // Counts the red columns of one row: a quarter of 108 is 27, give or take one at the edge. The
    // sample at column 2 then shows that the filled part is the left one.
    for (int x = 0; x < W; ++x) covered += red(at(x, H / 2));
    EXPECT_NEAR(covered, W / 4, 1);
    EXPECT_TRUE(red(at(2, H / 2)));

    // A fade group at half alpha halves the colour over black.
    rect.object().add_component<FadeGroup>().alpha = 0.5f;
    // Filled again, because the sample below is near the right edge, which a quarter fill leaves
    // bare.
    img.fillAmount = 1;
    draw();
    // Half of 255 is about 128, so the blend works on the stored values; blending in linear light
    // would give about 188.
    EXPECT_NEAR(at(W - 2, H / 2).r, 128, 8);
}

TEST_F(GlRender, ChineseTextDrawsGlyphs) {
    camera();
    Canvas& ui = canvas();
    UIRect& rect = widget(ui, {0, 0}, {1, 1});
    auto& text = rect.object().add_component<Text>();
    text.text = "加载中";
    text.fontSize = 30;
    text.color = Color::white();
    text.alignment = TextAlignment::MiddleCenter;
    draw();
    // Starting from the opposite ends lets the first lit pixel set both limits. With nothing lit
    // the width is negative, so the width check fails too.
    int lit = 0, min_x = W, max_x = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (at(x, y).r > 128) ++lit, min_x = std::min(min_x, x), max_x = std::max(max_x, x);
    EXPECT_GT(lit, 150) << "three glyphs' worth of ink";
    EXPECT_GT(max_x - min_x, 60) << "three glyphs side by side, about 90 pixels";
    EXPECT_NEAR((min_x + max_x) / 2.0, W / 2.0, 6) << "centred";

    // A code point no face has is skipped, and the rest still draws.
    text.text = "\xF3\xA0\x80\x80加";
    draw();
    lit = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) lit += at(x, y).r > 128;
    // One glyph is left of the three that had to exceed 150 together, so the floor is lower.
    EXPECT_GT(lit, 40);
}

TEST_F(GlRender, ScreenshotRoundTripsTopRowFirst) {
    camera({0, 0, -10}, Color::blue());
    Canvas& ui = canvas();
    widget(ui, {0, 0.5f}, {1, 1}).object().add_component<Image>().color = Color::red();  // upper half
    draw();
    // The process id keeps test runs going on at the same time from writing to the same file.
    const auto path = std::filesystem::temp_directory_path() / ("zelk_gl_shot_" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(zelk::gl::write_png(path, pixels_, W, H, &error)) << error;
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels gives four bytes a pixel whatever the file stores, so the offsets
    // below hold.
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 4);
    // Removed before the assertion, which would otherwise leave the file behind when decoding
    // fails.
    std::filesystem::remove(path);
    ASSERT_TRUE(png);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    // pixels_ starts with the bottom row and a PNG with the top one, so the writer has to turn the
    // rows over.
    EXPECT_GT(png[0], 200) << "the file's first row is the frame's top: red";
    EXPECT_LT(png[2], 50);
    const size_t last = (static_cast<size_t>(H - 1) * W) * 4;
    EXPECT_GT(png[last + 2], 200) << "its last row is the bottom: blue";
    stbi_image_free(png);

    EXPECT_FALSE(zelk::gl::write_png("/nonexistent-dir/x.png", pixels_, W, H, &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
    // 109 * 240 pixels need 104640 bytes and the buffer has 103680, so writing it anyway would
    // read past the end.
    EXPECT_FALSE(zelk::gl::write_png(path, pixels_, W + 1, H, &error)) << "size must match the pixels";
}

}  // namespace
