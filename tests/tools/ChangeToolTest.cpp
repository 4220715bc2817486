// The tool changer: setting the tools out when a level starts, the swap and its modes, hiding at
// the level's end, the tall-screen layout, action levels and the chosen gun skin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <string>

#include "campaign/SkinManager.h"
#include "engine/camera/Camera.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "tests/tools/GunFixture.h"
#include "tools/ChangeTool.h"
#include "tools/RayGun.h"
#include "tools/Scanner.h"

namespace zelk::test {
namespace {

using namespace engine;
using Pose = ChangeTool::Pose;

// The dot product of two unit quaternions is the cosine of half the angle between them, hence the
// factor 2: a dot of 0.7071 gives 45 and so 90 degrees. The absolute value makes q and -q, which
// are the same rotation, count as equal. The cap at 1 stops a rounding excess from turning acos
// into NaN.
float angle_between(Quat a, Quat b) {
    return 2 * std::acos(std::min(1.0f, std::fabs(dot(a, b)))) * 180 / 3.14159265f;
}

// There is no SetUp here: a test calls build() first, since the action flag and the screen size
// must be chosen before the scene exists, and then enable() to bring the tools out. The poses
// compared are local ones, which works because the tools, the anchors and the changer share one
// parent.
class Changer : public GunFixture {
protected:
    // The tools, the anchors and the changer under the tool camera, the changer still inactive.
    void build(bool action = false, int width = 1080, int height = 1920) {
        Screen::set_size(width, height);
        game = &make_game();
        level = &make_level(action);
        SceneObject& camObj = world().create("Main Camera", &level->object());
        camObj.add_component<Camera>();
        // This object is the parent of both tools, the four anchors and the changer, so an
        // anchor's local pose can be compared directly with a tool's.
        SceneObject& toolCamObj = world().create("Tool Camera", &camObj);
        tools = &toolCamObj;
        level->toolCam = &toolCamObj.add_component<Camera>();
        scanner = &world().create("Scanner", tools).add_component<Scanner>();
        // No anchor is near this spot, so finding the scanner at its wield pose later shows that
        // the changer put it there.
        scanner->transform().set_local_position({9, 9, 9});
        level->levelScanner = scanner;
        // An empty laser name and the zap style: this gun carries pools of zaps and explosions and
        // needs no laser.
        gun = &make_gun(false, "", tools, "Level Gun");
        gun->stowPosOffset = {0, 0.1f, 0};
        gun->stowRotOffset = {0, 0, 30};
        gun->stowScaleOffset = {0.5f, 0.5f, 0.5f};
        level->levelGun = gun;

        SceneObject& c = world().create("Tool Changer", tools);
        // The object is switched off before the component is added, so the changer does not come
        // alive until its anchors, prompt and button are in place and the test enables it.
        c.set_active(false);
        c.set_layer(8);
        c.transform().set_local_position({0.36f, -0.9f, 2.2f});
        c.transform().set_local_scale({2, 2, 2});
        changer = &c.add_component<ChangeTool>();
        level->changeTool = changer;
        changer->stowedGunTransform = &anchor("Stowed Gun", {0.3f, -0.8f, 1.6f}, {40, 0, 0}, {0.8f, 0.8f, 0.8f});
        changer->stowedScannerTransform = &anchor("Stowed Scanner", {0.5f, -1.3f, 2.2f}, {30, 0, 0}, {0.6f, 0.6f, 0.6f});
        changer->wieldGunTransform = &anchor("Wield Gun", {0.1f, -0.36f, 1}, {0, -5, 0}, {1, 1, 1});
        changer->wieldScannerTransform = &anchor("Wield Scanner", {-0.08f, -0.45f, 1.5f}, {0, 0, 0}, {1.2f, 1.2f, 1.2f});
        SceneObject& arrow = world().create("Arrow", &c);
        arrow.set_active(false);
        changer->bouncyArrowPrompt = &arrow;
        SceneObject& button = world().create("Button", &c);
        button.set_layer(8);
        // A trigger on layer 8, the layer and trigger setting that the ray in the action level
        // test looks for.
        button.add_component<BoxCollider>().isTrigger = true;
        frames(2);
        // A failed ASSERT leaves build() but not the test that called it, so it stands last, after
        // all the pointers are set.
        ASSERT_EQ(GameControl::CurrentLevel(), level);
    }
    SceneObject& anchor(const std::string& name, Vec3 p, Vec3 euler, Vec3 s) {
        SceneObject& a = world().create(name, tools);
        a.transform().set_local_pose(p, Quat::euler(euler));
        a.transform().set_local_scale(s);
        return a;
    }
    void enable() { level->ShowToolChanger(true); }
    // The routine runs up to its first wait inside this call, so the mode already reads Swapping
    // before any frame has passed.
    void swap() { level->start_routine(level->SwapTool()); }

    static Pose pose(const SceneObject& o) {
        return {o.transform().local_position(), o.transform().local_rotation(), o.transform().local_scale()};
    }
    Pose anchor_pose(const Ref<SceneObject>& a) const { return pose(*a); }
    // Worked out afresh at each call from the anchor and the offsets of the gun that the fixture's
    // pointer names. A test in which the level gets another gun must repoint that field first.
    Pose stowed_gun() const { return ChangeTool::StowedGunPose(anchor_pose(changer->stowedGunTransform), *gun); }
    static void expect_at(const SceneObject& o, const Pose& p) {
        EXPECT_EQ(o.transform().local_position(), p.position) << o.name();
        EXPECT_EQ(o.transform().local_rotation(), p.rotation) << o.name();
        EXPECT_EQ(o.transform().local_scale(), p.scale) << o.name();
    }
    // Goes through the level, not the fixture's own pointer, so it follows a gun that was replaced
    // by a skin.
    SceneObject& gun_object() const { return level->levelGun->object(); }
    SceneObject& scanner_object() const { return scanner->object(); }
    GameMode mode() const { return GameControl::currentMode(); }

    GameControl* game = nullptr;
    LevelControl* level = nullptr;
    SceneObject* tools = nullptr;
    Scanner* scanner = nullptr;
    RayGun* gun = nullptr;
    ChangeTool* changer = nullptr;
};

// Position and scale are checked apart: both tools take their final places in the call that
// enables the changer, and just their size grows over the following half second.
TEST_F(Changer, EnablingGrowsTheScannerIntoTheHandAndTheGunIntoItsStowedSlot) {
    build();
    enable();
    const Pose wield = anchor_pose(changer->wieldScannerTransform);
    EXPECT_EQ(scanner_object().transform().local_position(), wield.position) << "it grows in place";
    EXPECT_EQ(gun_object().transform().local_position(), stowed_gun().position);
    EXPECT_LT(gun_object().transform().local_scale().x, 0.05f);
    EXPECT_EQ(changer->transform().forward(),
              normalized(changer->transform().position() - level->toolCam->transform().position()))
        << "the changer faces away from the tool camera";

    // A quarter of a second is 15 frames, and with the step made on enabling that is 16 of the 30
    // steps in half a second. The scale should be 2 * 16 / 30, about 1.067.
    seconds(0.25f);
    // Linear in time towards its authored scale; the first step came with the enabling.
    EXPECT_NEAR(changer->transform().local_scale().x, 2.0f * 16 / 60 / 0.5f, 1e-4f);
    // Now 0.55 s have passed, more than the half second of growth, so the final poses can be
    // compared whole.
    seconds(0.3f);
    expect_at(scanner_object(), wield);
    expect_at(gun_object(), stowed_gun());
    EXPECT_EQ(changer->transform().local_scale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(level->levelGun.get(), gun) << "without a skin manager the level's own gun stays";

    // The stowed gun: the anchor's pose moved, turned and scaled by the gun's own offsets.
    const Pose a = anchor_pose(changer->stowedGunTransform);
    // The position offset is turned by the anchor's rotation but not multiplied by its scale: 0.1
    // up becomes 0.1 along an axis tilted by 40 degrees.
    EXPECT_EQ(stowed_gun().position, a.position + a.rotation * (Vec3{0, 0.1f, 0}));
    EXPECT_EQ(stowed_gun().rotation, a.rotation * Quat::euler(0, 0, 30));
    // Scales multiply axis by axis: 0.8 of the anchor times 0.5 of the gun gives 0.4.
    EXPECT_EQ(stowed_gun().scale, (Vec3{0.4f, 0.4f, 0.4f}));
}

TEST_F(Changer, ASwapLastsSwapTimeAndEndsInTheOtherMode) {
    build();
    enable();
    seconds(0.6f);
    // The mode at the start decides the direction: a swap from Scanning ends in Shooting, and one
    // from Shooting ends in Scanning.
    GameControl::SetMode(GameMode::Scanning);

    swap();
    EXPECT_EQ(mode(), GameMode::Swapping);
    // The two waits bracket the swap time: still under way after 0.45 s, finished after 0.55 s.
    seconds(0.45f);
    EXPECT_EQ(mode(), GameMode::Swapping);
    seconds(0.1f);
    EXPECT_EQ(mode(), GameMode::Shooting);
    expect_at(gun_object(), anchor_pose(changer->wieldGunTransform));
    expect_at(scanner_object(), anchor_pose(changer->stowedScannerTransform));

    // The way back is not a mirror image. The scanner's stowed pose was its bare anchor, while the
    // gun's is the anchor combined with its offsets.
    swap();
    seconds(0.55f);
    EXPECT_EQ(mode(), GameMode::Scanning);
    expect_at(scanner_object(), anchor_pose(changer->wieldScannerTransform));
    expect_at(gun_object(), stowed_gun());
}

TEST_F(Changer, TheLevelEndingDuringASwapLetsItFinishButKeepsWaitingAndHidesEverything) {
    build();
    enable();
    changer->ShowArrowPrompt(true);
    seconds(0.6f);
    GameControl::SetMode(GameMode::Scanning);
    swap();
    seconds(0.2f);
    // The mode is overwritten from outside, 0.2 s into the swap. When the swap finishes it must
    // leave this value alone instead of setting Shooting.
    GameControl::SetMode(GameMode::Waiting);  // the level ended
    changer->HideAll();
    EXPECT_FALSE(changer->bouncyArrowPrompt->active_self());
    seconds(0.4f);
    EXPECT_EQ(mode(), GameMode::Waiting);
    // Position alone is compared, 0.6 s after the swap began, because the hide is working on the
    // scale at the same time.
    EXPECT_EQ(gun_object().transform().local_position(), anchor_pose(changer->wieldGunTransform).position)
        << "the swap animation completed";
    // By now 0.8 s have passed since the swap began and 0.6 s since HideAll. A swap that wrote its
    // final scale after the hide would leave a tool visible here.
    seconds(0.2f);
    for (const SceneObject* o : {&gun_object(), &scanner_object(), &changer->object()})
        EXPECT_EQ(o->transform().local_scale(), Vec3{}) << o->name() << ": the hide finishes last";
}

TEST_F(Changer, BlendsStayBetweenTheStartAndTargetPosesWhateverTheCurveDoes) {
    build();
    // The curve climbs to 1.8, falls to -0.7 and ends at 1. Followed without limits, it would
    // carry a tool 80 percent of the way past its target and later back behind its start.
    changer->swapCurve = Curve({{0, 0, 0, 0}, {0.3f, 1.8f, 0, 0}, {0.6f, -0.7f, 0, 0}, {1, 1, 0, 0}});
    enable();
    seconds(0.6f);
    GameControl::SetMode(GameMode::Scanning);
    // The start poses are copied before the swap begins, after the tools have come to rest,
    // because the same objects are about to move.
    const Pose gunFrom = pose(gun_object()), scannerFrom = pose(scanner_object());
    const Pose gunTo = anchor_pose(changer->wieldGunTransform), scannerTo = anchor_pose(changer->stowedScannerTransform);
    swap();
    bool overshot = false, dipped = false;
    // The checks come before the frame step, so the first pass sees the state right after swap().
    // The 32 frames last about 0.53 s, enough for the swap to end.
    for (int i = 0; i < 32; ++i) {
        for (auto [o, from, to] : {std::tuple{&gun_object(), gunFrom, gunTo}, std::tuple{&scanner_object(), scannerFrom, scannerTo}}) {
            const Pose now = pose(*o);
            // Keeping within one span of both ends catches an overshoot in either direction: at
            // 1.8 the tool would be 1.8 spans from its start, at -0.7 it would be 1.7 spans from
            // its target.
            const float span = distance(from.position, to.position);
            EXPECT_LE(distance(now.position, from.position), span + 1e-4f) << o->name() << " frame " << i;
            EXPECT_LE(distance(now.position, to.position), span + 1e-4f) << o->name() << " frame " << i;
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(now.scale[k], std::min(from.scale[k], to.scale[k]) - 1e-5f);
                EXPECT_LE(now.scale[k], std::max(from.scale[k], to.scale[k]) + 1e-5f);
            }
            // The tenth of a degree is slack for acos, which magnifies small rounding errors when
            // two rotations are nearly equal.
            EXPECT_LE(angle_between(now.rotation, from.rotation), angle_between(from.rotation, to.rotation) + 0.1f);
            // Reaching the target before frame 25, about 0.42 s, is too early for a normal
            // arrival, and being at the start after frame 2 is too late for a normal departure.
            // Both flags together prove that the curve really left the range and was held, so the
            // bounds above were put to the test.
            overshot |= now.position == to.position && i < 25;
            dipped |= now.position == from.position && i > 2 && i < 25;
        }
        frames(1);
    }
    EXPECT_TRUE(overshot && dipped) << "the curve's peaks held the tools at the ends";
    expect_at(gun_object(), gunTo);
}

// The last field is the expected verdict for the screen size, not something passed to the changer.
struct Layout {
    const char* name;
    int width, height;
    bool tall;
};

class ChangerLayout : public Changer, public ::testing::WithParamInterface<Layout> {};

TEST_P(ChangerLayout, TallScreensMoveTheChangerAndItsStowedAnchorsInOnce) {
    build(false, GetParam().width, GetParam().height);
    const Vec3 stowedGun = changer->stowedGunTransform->transform().local_position();
    const Vec3 stowedScanner = changer->stowedScannerTransform->transform().local_position();
    const Vec3 wieldScanner = changer->wieldScannerTransform->transform().local_position();
    const Vec3 wieldGun = changer->wieldGunTransform->transform().local_position();
    // On a tall screen the changer goes to x = -0.15, a move of -0.51 from 0.36. The stowed
    // anchors make the same move, which keeps their distance to it.
    const Vec3 shift = GetParam().tall ? Vec3{-0.15f - 0.36f, 0, 0} : Vec3{};
    // The second round shows that the move is not added up: the stowed gun's anchor goes from 0.3
    // to -0.21 and must stay there, where a repeated shift would give -0.72.
    for (int enabling = 0; enabling < 2; ++enabling) {
        enable();
        EXPECT_EQ(changer->transform().local_position(), (Vec3{0.36f, -0.9f, 2.2f}) + shift);
        EXPECT_EQ(changer->stowedGunTransform->transform().local_position(), stowedGun + shift);
        EXPECT_EQ(changer->stowedScannerTransform->transform().local_position(), stowedScanner + shift);
        EXPECT_EQ(changer->wieldScannerTransform->transform().local_position(),
                  wieldScanner + (GetParam().tall ? Vec3{-0.043f, 0, 0} : Vec3{}))
            << "enabling " << enabling;
        // The wielded gun's anchor keeps its place on every screen tested, unlike the wielded
        // scanner's, which moves by 0.043 when the screen is tall.
        EXPECT_EQ(changer->wieldGunTransform->transform().local_position(), wieldGun);
        seconds(0.6f);
        level->ShowToolChanger(false);
    }
}

// Height over width is 2.17, 1.78 and 1.9, so the limit for a tall screen lies between the last
// two. The names become parts of test names and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Screens, ChangerLayout,
                         ::testing::Values(Layout{"Tall1080x2340", 1080, 2340, true},
                                           Layout{"Ordinary1080x1920", 1080, 1920, false},
                                           Layout{"JustTall1000x1900", 1000, 1900, true}),
                         [](const ::testing::TestParamInfo<Layout>& p) { return std::string(p.param.name); });

TEST_F(Changer, AnActionLevelHasTheGunInHandAtOnceAndNoChangerToTouch) {
    build(true);
    const Pose scannerBefore = pose(scanner_object());
    enable();
    // Compared without a frame in between: on an action level the gun is at full size in the hand
    // at once, with no growth.
    expect_at(gun_object(), anchor_pose(changer->wieldGunTransform));
    EXPECT_FALSE(scanner_object().active_self());
    EXPECT_EQ(changer->transform().local_scale(), Vec3{});
    frames(1);
    const Camera& cam = *level->toolCam;
    // The ray goes through the point on the screen where the changer stands. The button sits at
    // the changer's origin, about 2.4 units away, so a reach of 10 would hit it if it could still
    // be touched.
    const Ray ray = cam.screen_point_to_ray(xy(cam.world_to_screen_point(changer->transform().position())));
    EXPECT_FALSE(Physics::raycast(world(), ray, 10, 1u << 8, QueryTriggers::Collide)) << "nothing to tap";

    GameControl::SetMode(GameMode::Shooting);
    // The routine is taken from the changer directly, not through the level's SwapTool, so this
    // checks what happens to the tools alone.
    level->start_routine(changer->SwapTools(true));
    seconds(0.6f);
    expect_at(gun_object(), stowed_gun());
    // The scanner still has the position it had before the enabling, so neither that nor the swap
    // moved it. Its scale is zero, which is why the whole pose is not compared.
    EXPECT_EQ(pose(scanner_object()).position, scannerBefore.position) << "the scanner is left out";
    EXPECT_EQ(pose(scanner_object()).scale, Vec3{});
}

TEST_F(Changer, TheChosenGunSkinReplacesTheLevelsGunUnderTheSameParent) {
    build();
    // The skin must be in place before enable(), because the gun is exchanged during that call.
    SkinManager& skins = game->object().add_component<SkinManager>();
    skins.gunSkins.resize(1);
    skins.gunSkins[0].skinTemplate = templ("skin-gun");
    skins.gunSkins[0].unlocked = true;
    game->skinManager = &skins;
    // A Ref turns false once its object is destroyed, so it can be asked about the old gun when
    // the plain pointer no longer may be used.
    const Ref<SceneObject> old = &gun->object();

    enable();
    RayGun* installed = level->levelGun.get();
    ASSERT_NE(installed, nullptr);
    ASSERT_NE(installed, gun);
    EXPECT_EQ(installed->object().name(), "Skin Gun");
    EXPECT_EQ(installed->object().parent(), tools);
    EXPECT_EQ(installed->zaps().size(), 2u) << "the skin's gun is set up as it arrives";
    frames(1);
    EXPECT_FALSE(old);
    // stowed_gun() reads the offsets through this field, so it must name the new gun before the
    // final comparison.
    gun = installed;
    seconds(0.6f);
    expect_at(gun_object(), stowed_gun());
}

}  // namespace
}  // namespace zelk::test
