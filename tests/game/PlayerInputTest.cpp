// Touch input against a small level: a tool camera, a scanner, a tool changer, a player to turn and
// characters to zap, all in front of a camera at the origin looking along +z.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "characters/Character.h"
#include "characters/PlayerCharacter.h"
#include "engine/assets/Assets.h"
#include "engine/camera/Camera.h"
#include "engine/content/Template.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/PlayerInput.h"
#include "presentation/ScoreRiser.h"
#include "tests/game/GameFixture.h"
#include "tools/ChangeTool.h"
#include "tools/Scanner.h"
#include "tools/Zappable.h"

namespace zelk::test {
namespace {

using namespace engine;

// Feeds touches to the player input and checks what they cause: a zap, a pan, a scan, a tool swap,
// a miss or nothing. The fixture builds a level with cameras, scanner, tool changer and player,
// then runs frames until the level is current and its camera active. Press, move and release each
// run one frame, so gestures are timed in frames at 60 a second. Results are read back from
// characters, scanner broadcasts, recorded haptics, reported errors and the player's turn. The
// touch points assume a screen of 1080 x 2400.
constexpr Vec2 kCentre{540, 1200};
constexpr Vec2 kSky{540, 2300};

// Private state of a reflected component, by field name.
template <class T>
const T& state_of(Component& c, std::string_view name) {
    // The name must be a reflected field and T its exact type, because the untyped pointer is cast
    // without a check.
    const RecordInfo* info = registry::of(c);
    return *static_cast<const T*>(info->find(name)->get(info->from_component(&c)));
}

class Touch : public GameFixture {
protected:
    void SetUp() override {
        Screen::set_size(1080, 2400);
        game = &make_game();
        input_ = &game->object().add_component<PlayerInput>();
        // These are bit masks of layers. The tool changer below is put on layer 8 to match the
        // second mask.
        input_->zapLayer = (1 << 10) | (1 << 11);
        input_->toolChangeLayer = 1 << 8;
        level = &make_level();

        SceneObject& camObj = world().create("Main Camera", &level->object());
        cam = &camObj.add_component<Camera>();
        cam->isMain = true;
        level->customLevelCamera = cam;
        SceneObject& toolObj = world().create("Tool Camera", &camObj);
        level->toolCam = &toolObj.add_component<Camera>();

        SceneObject& scannerObj = world().create("Scanner", &toolObj);
        scannerObj.transform().set_local_position({0, -0.4f, 1.2f});
        level->levelScanner = &scannerObj.add_component<Scanner>();

        SceneObject& changer = world().create("Changer", &toolObj);
        changer.set_layer(8);
        changer.transform().set_local_position(kChangerAt);
        changer.add_component<BoxCollider>().size = {0.3f, 0.3f, 0.3f};
        level->changeTool = &changer.add_component<ChangeTool>();

        // 54 degrees a second at 60 frames: a frame's turn in degrees is the pan value less 0.1.
        player = &world().create("Player").add_component<PlayerCharacter>();
        // With a limit in place a turn could be cut short, and the pan value worked out from it
        // would be too small.
        player->noRotationLimit = true;
        // At this speed a full pan of 1 turns the player 0.9 degrees in a frame, which pan_during
        // reads back as 0.9 + 0.1 = 1.
        player->rotationSpeedPlayer = 54;
        level->levelPlayer = player;

        // The listener captures the fixture and the listener list is static, so the id is kept for
        // TearDown to remove it before the fixture is destroyed.
        scans = GameControl::OnScannerUpdate.add([this](bool on, Vec4) { heard.push_back(on); });
        frames(2);
        ASSERT_EQ(GameControl::CurrentLevel(), level);
        ASSERT_EQ(GameControl::activeCamera.get(), cam);
        heard.clear();  // the level start switched it off
    }
    void TearDown() override { GameControl::OnScannerUpdate.remove(scans); }

    Character& character(const std::string& name, Vec3 at, bool alien = true) {
        SceneObject& o = world().create(name);
        o.transform().set_position(at);
        Character& c = o.add_component<Character>();
        c.isEnemy = alien;
        // The collider and the zappable part sit on a child object. InitZappable ties them to the
        // character, whose IsZappable() then tells whether a shot has landed.
        SceneObject& hit = world().create(name + " Hit", &o);
        hit.add_component<SphereCollider>();
        hit.add_component<Zappable>().InitZappable(&c);
        return c;
    }
    Vec2 on_screen(Vec3 world_point) const { return xy(cam->world_to_screen_point(world_point)); }
    Vec2 changer_on_screen() const { return on_screen(level->changeTool->transform().position()); }

    void press(Vec2 at) {
        // A frame follows at once so the input sees this state before the next call changes it.
        input->press(at.x, at.y);
        frames(1);
    }
    void move(Vec2 to) {
        input->move(to.x, to.y);
        frames(1);
    }
    void release() {
        input->release();
        frames(1);
    }
    void tap(Vec2 at) {
        press(at);
        release();
    }
    float yaw() const { return player->transform().rotation().to_euler().y; }
    // The pan value sent in the frame `step` runs, read back from the player's turn.
    template <class F>
    float pan_during(F step) {
        const float before = yaw();
        step();
        // The angle can wrap within the step: from 359.5 to 0.4 the difference is -359.1, which
        // the correction turns into 0.9.
        float turned = yaw() - before;
        if (turned > 180) turned -= 360;
        if (turned < -180) turned += 360;
        // No turn has to stay exactly zero; adding the 0.1 back would report a pan that was never
        // sent.
        if (turned == 0) return 0;
        return turned > 0 ? turned + 0.1f : turned - 0.1f;
    }
    size_t haptics(const std::string& call) const {
        size_t n = 0;
        for (const auto& e : Services::events().of("haptics")) n += e.call == call;
        return n;
    }
    // Looks at every broadcast since the end of SetUp, not just the latest, so a brief switch on
    // is noticed too.
    bool switched_on() const { return std::find(heard.begin(), heard.end(), true) != heard.end(); }
    bool analytics_said(const std::string& text) const {
        for (const std::string& e : error_events())
            if (e.find(text) != std::string::npos) return true;
        return false;
    }

    // Off the centre on purpose: the box reaches from 0.15 to 0.45 in x and from -0.75 to -0.45 in
    // y, so a touch at kCentre passes it by.
    static constexpr Vec3 kChangerAt{0.3f, -0.6f, 2};

    GameControl* game = nullptr;
    PlayerInput* input_ = nullptr;
    LevelControl* level = nullptr;
    Camera* cam = nullptr;
    PlayerCharacter* player = nullptr;
    std::vector<bool> heard;  // the scanner broadcasts
    ScannerListeners::Id scans = 0;
};

// -- Tap or drag ------------------------------------------------------------------------------------

struct TapCase {
    const char* name;
    int heldFrames;  // between the press and the release
    float wobble;    // pixels moved to the right while held
    bool zaps;
};

class TapOrDrag : public Touch, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapOrDrag, OnlyAShortStillTouchZaps) {
    Character& alien = character("Alien", {0, 0, 5});
    GameControl::SetMode(GameMode::Shooting);
    const TapCase& c = GetParam();
    press(kCentre);
    if (c.wobble != 0) move(kCentre + Vec2{c.wobble, 0});
    // The move already ran one frame, which is taken off so that heldFrames stays the full time
    // between press and release.
    frames(c.heldFrames - (c.wobble != 0 ? 1 : 0));
    release();
    frames(1);
    EXPECT_EQ(!alien.IsZappable(), c.zaps);
    // A hit gives the heavy haptic; the medium one belongs to misses and tool swaps.
    EXPECT_EQ(haptics("heavy"), c.zaps ? 1u : 0u);
}

// The cases stand on either side of two limits: 12 frames (0.2 s) still counts as a tap and 18
// (0.3 s) does not, and 70 pixels is inside the dead zone while 90 is outside.
INSTANTIATE_TEST_SUITE_P(Touches, TapOrDrag,
                         ::testing::Values(TapCase{"QuickTap", 12, 0, true}, TapCase{"HeldTooLong", 18, 0, false},
                                           TapCase{"WobbleInsideTheDeadZone", 6, 70, true},
                                           TapCase{"MovedOutOfTheDeadZone", 6, 90, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Touch, ATapOnAPressAndReleaseInOneFrameZapsToo) {
    Character& alien = character("Alien", {0, 0, 5});
    GameControl::SetMode(GameMode::Shooting);
    tap(kCentre);
    frames(1);
    EXPECT_FALSE(alien.IsZappable());
}

TEST_F(Touch, ADragPansByHowFarItLeavesTheDeadZoneAndDragsItsReferencePointAlong) {
    Character& alien = character("Alien", {0, 0, 5});
    GameControl::SetMode(GameMode::Shooting);
    press({300, 1200});
    // The pan grows from 0 at 80 pixels to 1 at 320. This drag covers 500 pixels, so it is capped
    // at 1 and the reference point is pulled to 800 - 320 = 480.
    EXPECT_NEAR(pan_during([&] { move({800, 1200}); }), 1.0f, 1e-3f);
    EXPECT_EQ(input_->start_pos(), (Vec2{480, 1200})) << "the reference point stays 320 pixels behind the finger";
    // Now 160 pixels from the reference point: (160 - 80) / (320 - 80) = 1/3.
    EXPECT_NEAR(pan_during([&] { move({640, 1200}); }), 1.0f / 3, 1e-3f);
    EXPECT_NEAR(pan_during([&] { move({100, 1200}); }), -1.0f, 1e-3f) << "left drags pan the other way";
    const Vec2 ref = input_->start_pos();
    // The offset is 50 pixels long, less than the dead zone's 80.
    EXPECT_EQ(pan_during([&] { move(ref + Vec2{40, 30}); }), 0.0f) << "inside the dead zone no pan is sent";
    release();
    frames(1);
    EXPECT_TRUE(alien.IsZappable()) << "a drag fires nothing when released";
}

// -- Scanning ---------------------------------------------------------------------------------------

struct DepthCase {
    // Height over width picks the depth: 2400 / 1080 is about 2.2 and gives 1.5, 1920 / 1080 is
    // about 1.8 and gives 1. A ratio exactly on a limit takes the smaller depth, so 1.5 gives 0.75
    // and 1.9 gives 1.
    int width, height;
    float depth;
};

class ScannerDepth : public Touch, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(ScannerDepth, FollowsTheScreenShapeAtTheFirstFrameOnly) {
    const DepthCase& c = GetParam();
    Screen::set_size(c.width, c.height);
    // A new component is needed because the fixture's own has already run its first frame and
    // fixed its depth.
    PlayerInput& fresh = world().create("Input").add_component<PlayerInput>();
    frames(1);
    EXPECT_FLOAT_EQ(fresh.scanner_distance(), c.depth);
    // The size changes after the first frame, and the depth must stay as it was chosen.
    Screen::set_size(1080, 2400);
    frames(1);
    EXPECT_FLOAT_EQ(fresh.scanner_distance(), c.depth);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScannerDepth,
                         ::testing::Values(DepthCase{1080, 2400, 1.5f}, DepthCase{1080, 1920, 1},
                                           DepthCase{1080, 1620, 0.75f},  // exactly 1.5
                                           DepthCase{1080, 2052, 1},      // exactly 1.9
                                           DepthCase{1080, 3200, 2}, DepthCase{1000, 4000, 2.5f}),
                         [](const auto& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

TEST_F(Touch, AHeldTouchGlidesTheScannerToTheFingerThenFollowsItAndLiftingLeavesItOn) {
    GameControl::SetMode(GameMode::Scanning);
    Scanner& scanner = *level->levelScanner;
    const Vec3 from = scanner.transform().position();
    // 1.5 is the scanner depth for this screen shape. The scanner is held 0.14 units above the
    // finger's point.
    const Vec3 finger = level->toolCam->screen_to_world_point({kCentre.x, kCentre.y, 1.5f});
    const Vec3 held = finger + Vec3{0, 0.14f, 0};
    press(kCentre);
    EXPECT_TRUE(input_->input_held());
    EXPECT_EQ(heard, (std::vector<bool>{true}));
    EXPECT_LT(distance(scanner.transform().position(), lerp(from, held, 1.0f / 6)), 1e-4f) << "a sixth of the glide";
    // The glide takes six frames, 0.1 s; the press ran the first and these run the rest.
    frames(5);
    EXPECT_LT(distance(scanner.transform().position(), held), 1e-4f);

    const Vec2 right{1000, 1500};
    const float before = yaw();
    move(right);
    const Vec3 there = level->toolCam->screen_to_world_point({right.x, right.y, 1.5f}) + Vec3{0, 0.14f, 0};
    EXPECT_LT(distance(scanner.transform().position(), there), 1e-4f) << "after the glide it sticks to the finger";
    EXPECT_GT(yaw(), before) << "near the right edge the view turns right";

    release();
    frames(3);
    EXPECT_FALSE(input_->input_held());
    EXPECT_TRUE(scanner.screen_on());
    // The last broadcast is still on, so lifting the finger sent no switch off. Leaving Scanning
    // is what turns the screen off.
    EXPECT_EQ(heard.back(), true);
    EXPECT_LT(distance(scanner.transform().position(), there), 1e-4f);
    GameControl::SetMode(GameMode::Shooting);
    EXPECT_FALSE(scanner.screen_on());
}

TEST_F(Touch, ATouchStartingOnTheToolChangerSwapsAndNeverScansOrZaps) {
    Character& alien = character("Alien", {0, 0, 5});
    GameControl::SetMode(GameMode::Scanning);
    // The touch belongs to the changer from its first frame until it is lifted, even though the
    // swap ends and the finger moves onto the alien before then.
    press(changer_on_screen());
    EXPECT_EQ(GameControl::currentMode(), GameMode::Swapping);
    EXPECT_EQ(haptics("medium"), 1u);
    move(kCentre);  // dragged onto the play area, over the alien
    // Long enough for the swap to finish. Play is back in Shooting with the finger still down, the
    // moment at which a release could be mistaken for a tap.
    seconds(0.6f);
    ASSERT_EQ(GameControl::currentMode(), GameMode::Shooting);
    move(kCentre + Vec2{1, 0});
    release();
    frames(1);
    EXPECT_TRUE(alien.IsZappable());
    EXPECT_FALSE(switched_on());
    EXPECT_TRUE(input_->routine_count() == 0) << "the swap ended";
}

TEST_F(Touch, AHeldTouchIsDroppedForGoodWhenTheModeLeavesPlay) {
    Character& alien = character("Alien", {0, 0, 5});
    GameControl::SetMode(GameMode::Shooting);
    press(kCentre);
    // One frame outside play is enough to drop the touch. Coming back to Shooting must not revive
    // it, or the release would zap the alien.
    GameControl::SetMode(GameMode::Waiting);  // say the level ended
    frames(1);
    GameControl::SetMode(GameMode::Shooting);
    release();
    frames(1);
    EXPECT_TRUE(alien.IsZappable());

    GameControl::SetMode(GameMode::Waiting);
    press(kCentre);  // goes down while input is ignored
    GameControl::SetMode(GameMode::Shooting);
    // The finger is already down when play resumes; these frames give the input the chance to take
    // it for a new press, which it must not do.
    frames(2);
    release();
    frames(1);
    EXPECT_TRUE(alien.IsZappable());
}

TEST_F(Touch, APressTakenByAnInterfaceWidgetDoesNotActOnThePlayArea) {
    Character& alien = character("Alien", {0, 0, 5});
    SceneObject& canvas = world().create("Canvas");
    canvas.add_component<Canvas>();
    canvas.add_component<UIRect>();
    SceneObject& button = world().create("Restart", &canvas);
    button.add_component<UIRect>().sizeDelta = {200, 200};
    button.add_component<Button>();
    // Runs a frame with the new button in place before the first touch; the button has to take a
    // press at kCentre, where the alien also stands.
    frames(1);
    GameControl::SetMode(GameMode::Shooting);
    tap(kCentre);
    frames(1);
    EXPECT_TRUE(alien.IsZappable());
    // The same press is tried in both modes, since each acts on a touch in its own way.
    GameControl::SetMode(GameMode::Scanning);
    tap(kCentre);
    EXPECT_FALSE(switched_on());
}

// -- Misses -----------------------------------------------------------------------------------------

class Misses : public Touch {
protected:
    void SetUp() override {
        Touch::SetUp();
        std::filesystem::create_directories(dir / "content/templates");
        std::ofstream(dir / "content/templates/miss.json") << R"({"name": "Miss", "components": [
            {"type": "UIRect"}, {"type": "Text"}, {"type": "ScoreRiser", "riseTime": 0.5}]})";
        // The template is loaded from the test's own directory. The root is static, so it is set
        // back to the usual content below once the pool has been made.
        Assets::set_root(dir / "content");
        SceneObject& canvas = world().create("UI");
        canvas.set_active(false);  // the pool is made when it wakes
        canvas.add_component<UIRect>();
        ui = &canvas.add_component<UIControl>();
        // Has to be set before the canvas wakes, because the pool is built from this template at
        // that moment.
        ui->missRiser = Assets::load<Template>("miss");
        canvas.set_active(true);
        Assets::set_root("content");
        GameControl::SetMode(GameMode::Shooting);
    }
    bool miss_shown() const {
        // Pool entries are reused, so the text alone proves nothing; the entry must also be
        // active.
        for (const auto& r : ui->miss_pool())
            if (r->object().active_self() && r->object().get_component<Text>()->text == "未击中") return true;
        return false;
    }
    Vec3 miss_point() { return state_of<Vec3>(*level, "lastZappedWorldPos"); }

    UIControl* ui = nullptr;
};

TEST_F(Misses, ATapOnEmptySkyInAnOrdinaryLevelDoesNothing) {
    character("Alien", {0, 0, 5});
    tap(kSky);
    frames(1);
    // An ordinary level treats a shot at nothing as no shot: neither the haptic nor the text
    // appears.
    EXPECT_EQ(haptics("medium"), 0u);
    EXPECT_FALSE(miss_shown());
}

TEST_F(Misses, InAnActionLevelWithAliensLeftAMissFiresAtThirtyUnitsOrAtTheMissSurface) {
    level->isActionLevel = true;
    level->aliensLeft = 1;
    tap(kSky);
    frames(1);
    EXPECT_EQ(haptics("medium"), 1u);
    EXPECT_TRUE(miss_shown());
    // With nothing along the ray, the miss is placed 30 units out from the tool camera.
    const Vec3 expected = level->toolCam->screen_point_to_ray(kSky).point_at(30);
    EXPECT_LT(distance(miss_point(), expected), 1e-3f);

    SceneObject& wall = world().create("Wall");
    wall.set_layer(PlayerInput::kMissLayer);
    // The wall is 1 unit thick and centred at 12, so its near face is at 11.5, well before the 30
    // units used for open sky.
    wall.transform().set_position({0, 0, 12});
    wall.add_component<BoxCollider>().size = {40, 40, 1};
    tap(kCentre);
    frames(1);
    EXPECT_EQ(haptics("medium"), 2u);
    EXPECT_NEAR(miss_point().z, 11.5f, 1e-3f) << "the miss lands on the wall's face";

    level->aliensLeft = 0;
    tap(kCentre);
    frames(1);
    EXPECT_EQ(haptics("medium"), 2u) << "no misses once the aliens are gone";
}

// Once the last alien of an action level is gone the level is won; the rescue walk and the
// king's rant that follow still run in Shooting, and a tap there must not zap a citizen.
TEST_F(Touch, InAnActionLevelATapZapsNothingOnceTheRescueHasBegun) {
    level->isActionLevel = true;
    GameControl::SetMode(GameMode::Shooting);
    // The first round is the control: before the rescue the same tap does zap a citizen in an
    // action level. Without it the second round could pass simply because the tap missed.
    for (bool rescuing : {false, true}) {
        if (rescuing) {
            level->aliensLeft = 1;
            level->AlienZapped();  // the last alien: the rescue starts, still in Shooting
            ASSERT_TRUE(level->rescue_started());
        }
        Character& citizen = character(rescuing ? "Citizen B" : "Citizen A", {0, 0, 5}, false);
        tap(kCentre);
        frames(1);
        EXPECT_EQ(citizen.IsZappable(), rescuing) << rescuing;
        EXPECT_EQ(GameControl::currentMode(), GameMode::Shooting);
        // Removed at once so that the first citizen can't stand in the way of the second round's
        // tap.
        world().destroy_immediately(citizen.object());
    }
}

// -- Missing wiring ---------------------------------------------------------------------------------

TEST_F(Touch, MissingCamerasFallBackInTurnAndAreReported) {
    // The search goes from tool camera to active camera to main camera. One camera fills the last
    // two roles here, so the test takes away one role at a time and checks the report for each
    // step.
    level->toolCam.reset();
    GameControl::SetMode(GameMode::Shooting);
    tap(kSky);
    EXPECT_TRUE(analytics_said("tool Cam not found, using active camera Main (PlayerInput)"));
    GameControl::activeCamera.reset();
    tap(kSky);
    EXPECT_TRUE(analytics_said("tool Cam not found, using camera.main Main (PlayerInput)"));
    cam->isMain = false;
    GameControl::SetMode(GameMode::Scanning);
    tap(kSky);
    EXPECT_TRUE(analytics_said("no cameras found Main (PlayerInput)"));
    EXPECT_FALSE(input_->input_held()) << "without any camera the touch is ignored";
}

TEST_F(Touch, AMissingScannerOrToolCameraIsReportedAndTheTouchGoesOn) {
    GameControl::SetMode(GameMode::Scanning);
    // Kept aside because the level's reference is cleared next and the second half needs the
    // scanner back.
    Scanner* scanner = level->levelScanner.get();
    level->levelScanner.reset();
    press(kCentre);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "GameControl.CurrentLevel.levelScanner is null on "));
    EXPECT_TRUE(analytics_said("GameControl.CurrentLevel.levelScanner is null Main (PlayerInput)"));
    // Without a scanner there is nothing to move, yet the touch is still tracked as held.
    EXPECT_TRUE(input_->input_held());
    release();

    level->levelScanner = scanner;
    // Now the scanner is there but the finger can't be turned into a world point, so the scanner
    // stays where it is.
    level->toolCam.reset();
    const Vec3 before = scanner->transform().position();
    press(kCentre);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "GameControl.CurrentLevel.toolCam is null on "));
    EXPECT_TRUE(analytics_said("GameControl.CurrentLevel.toolCam is null Main (PlayerInput)"));
    EXPECT_EQ(scanner->transform().position(), before);
    // Covers both halves, since the list is not cleared in between: neither press may announce a
    // scanner that is on.
    EXPECT_FALSE(switched_on());
}

}  // namespace
}  // namespace zelk::test
