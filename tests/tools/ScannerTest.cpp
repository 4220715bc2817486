// The scanner tool on its own: its screen switching on and off with the sounds, the jammed display,
// and the rectangle it reports from where the finger puts it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/Jammer.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/camera/Camera.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "presentation/AudioManager.h"
#include "tests/game/GameFixture.h"
#include "tools/Scanner.h"

namespace zelk::test {
namespace {

using namespace engine;

constexpr Vec4 kRect{0.3f, 0.4f, 0.5f, 0.5f};

// One second outlasts the 30 frames, about half a second, that the drag test runs, so its one-shot
// is still among the voices when plays() counts them.
AssetRef<AudioClip> clip(const std::string& name) {
    return AssetRef<AudioClip>(std::shared_ptr<const AudioClip>(
        AudioClip::from_samples(name, std::vector<float>(48000, 0.25f), 1, 48000)));  // 1 s
}

class ScannerTool : public GameFixture {
protected:
    // The tool camera hangs from the main camera and the scanner from the tool camera, so turning
    // the main camera in a test carries all of them along. The two frames at the end let the level
    // become the current one before a test broadcasts.
    void SetUp() override {
        make_game();
        audio = &world().create("Audio").add_component<AudioManager>();
        audio->scannerOutSFX = AudioClipInfo(clip("out"), 0.4f, 128, 0);
        audio->scannerAwaySFX = AudioClipInfo(clip("away"), 0.4f, 128, 0);
        audio->scanLoopSFX = AudioClipInfo(clip("loop"), 0.4f, 128, 0);
        level = &make_level();
        SceneObject& camObj = world().create("Main Camera", &level->object());
        cam = &camObj.add_component<Camera>();
        level->customLevelCamera = cam;
        level->toolCam = &world().create("Tool Camera", &camObj).add_component<Camera>();

        SceneObject& tool = world().create("Scanner", &level->toolCam->object());
        scanner = &tool.add_component<Scanner>();
        screen = &world().create("Screen", &tool).add_component<MeshRenderer>();
        screen->set_shared_material(0, AssetRef<Material>(std::make_shared<const Material>()));
        scanner->screenMeshRend = screen;
        // Inactive from the start, so a test that finds them active knows the scanner showed them.
        for (const char* name : {"Static", "Warning"}) {
            SceneObject& o = world().create(name, &tool);
            o.set_active(false);
            scanner->jammedGOs.push_back(&o);
        }
        frames(2);
        ASSERT_EQ(GameControl::CurrentLevel(), level);
    }

    float amount() { return screen->material(0)->get_float(Scanner::kScreenOnFloat); }
    // Counts mixer voices by clip pointer and takes one-shots only, so a looping voice does not
    // add to the number.
    size_t plays(const AudioClipInfo& sound) {
        size_t n = 0;
        for (const Voice& v : Mixer::of(world()).voices()) n += v.one_shot && v.clip.get() == sound.audioClip.get();
        return n;
    }
    bool looping(const AudioClipInfo& sound) const {
        const AudioSource& loop = *audio->loopAudioSource;
        return loop.is_playing() && loop.clip.get() == sound.audioClip.get();
    }
    // True only when both objects are up. False may still mean that one is showing, so it cannot
    // stand for "hidden"; tests look at the objects singly for that.
    bool jammed_shown() const {
        for (const auto& o : scanner->jammedGOs)
            if (!o->active_self()) return false;
        return true;
    }
    // Registered with the level by hand, as there is no hit volume here whose arming would do it.
    Jammer& jam() {
        SceneObject& o = world().create("Jammer");
        Jammer& j = o.add_component<Jammer>();
        level->RegisterJammer(&o, &j);
        return j;
    }

    AudioManager* audio = nullptr;
    LevelControl* level = nullptr;
    Camera* cam = nullptr;
    Scanner* scanner = nullptr;
    MeshRenderer* screen = nullptr;
};

TEST_F(ScannerTool, ADragBroadcastingEveryFramePlaysTheSwitchOnSoundOnceAndRunsOneScreenRoutine) {
    // Thirty broadcasts make one switch-on: only the first may start a routine and play the sound,
    // and the rest find the screen already on or on its way.
    for (int i = 0; i < 30; ++i) {
        GameControl::SetScannerBounds(kRect);
        EXPECT_LE(scanner->routine_count(), 1u);
        frames(1);
    }
    EXPECT_EQ(plays(audio->scannerOutSFX), 1u);
    EXPECT_EQ(amount(), 1.0f);
    EXPECT_FALSE(scanner->screen_changing());
    EXPECT_TRUE(looping(audio->scanLoopSFX));

    GameControl::DeactivateScanner();
    // The second call finds the scanner already off, so the sound must not play again.
    GameControl::DeactivateScanner();
    EXPECT_EQ(plays(audio->scannerAwaySFX), 1u);
    seconds(0.3f);
    EXPECT_EQ(amount(), 0.0f);
    EXPECT_FALSE(audio->loopAudioSource->is_playing());
}

TEST_F(ScannerTool, SwitchingOffPartWayTurnsTheSameRoutineBackDown) {
    GameControl::SetScannerBounds(kRect);
    frames(5);  // the first step ran with the broadcast: 0.1 s in
    // Six steps of 1/60 s make the 0.1 s. Reaching 0.4 in that time at an even pace puts a full
    // switch at 0.25 s, or 15 steps.
    EXPECT_NEAR(amount(), 0.4f, 1e-4f);
    GameControl::DeactivateScanner();
    EXPECT_EQ(scanner->routine_count(), 1u);
    float last = amount();
    int steps = 0;
    // The cap makes a routine that never ends fail the checks below instead of hanging the run.
    while (scanner->screen_changing() && steps < 60) {
        frames(1);
        ++steps;
        EXPECT_LE(amount(), last);
        EXPECT_GE(amount(), 0.0f);
        EXPECT_LE(scanner->routine_count(), 1u);
        last = amount();
    }
    // Running down from 0.4 takes about 6 steps and from 1 about 15, so a limit of 8 tells the two
    // apart.
    EXPECT_LE(steps, 8) << "it ran down from 0.4, not from 1";
    EXPECT_EQ(amount(), 0.0f);
    EXPECT_FALSE(audio->loopAudioSource->is_playing());
}

TEST_F(ScannerTool, WhileJammedTheJammedDisplayStandsInForTheScreen) {
    Jammer& jammer = jam();
    GameControl::SetScannerBounds(kRect);
    EXPECT_TRUE(jammed_shown()) << "at once";
    // Twenty frames are a third of a second, longer than a full switch, so a screen animation
    // would have shown by now.
    frames(20);
    EXPECT_EQ(amount(), 0.0f) << "no screen animation while jammed";
    EXPECT_TRUE(looping(audio->scanLoopSFX));
    GameControl::DeactivateScanner();
    EXPECT_FALSE(scanner->jammedGOs[0]->active_self());
    EXPECT_FALSE(audio->loopAudioSource->is_playing());

    // The jammer is zapped while the jammed display is up: the next switch clears it.
    GameControl::SetScannerBounds(kRect);
    jammer.JammerZapped();
    // Nothing jams any more when this switch-off comes, yet the display must still come down:
    // hiding it cannot depend on a jammer being active at that moment.
    GameControl::DeactivateScanner();
    frames(20);
    EXPECT_FALSE(scanner->jammedGOs[0]->active_self());
    EXPECT_FALSE(scanner->jammedGOs[1]->active_self());
    GameControl::SetScannerBounds(kRect);
    frames(20);
    EXPECT_EQ(amount(), 1.0f);
    EXPECT_FALSE(scanner->jammedGOs[0]->active_self());
}

TEST_F(ScannerTool, TheJammedDisplayStaysUntilTheLastOfTwoJammersIsZapped) {
    Jammer& first = jam();
    Jammer& second = jam();
    GameControl::SetScannerBounds(kRect);
    EXPECT_TRUE(jammed_shown());
    first.JammerZapped();
    // Off and on again, so that the display is decided afresh with one jammer left.
    GameControl::DeactivateScanner();
    GameControl::SetScannerBounds(kRect);
    frames(20);
    EXPECT_TRUE(jammed_shown()) << "the second one still jams";
    EXPECT_EQ(amount(), 0.0f);
    second.JammerZapped();
    GameControl::DeactivateScanner();
    GameControl::SetScannerBounds(kRect);
    frames(20);
    EXPECT_FALSE(scanner->jammedGOs[0]->active_self());
    EXPECT_EQ(amount(), 1.0f);
}

TEST_F(ScannerTool, AScannerStoppedMidSwitchAnimatesAgainWhenBack) {
    GameControl::SetScannerBounds(kRect);
    frames(3);
    // Stopped about a quarter of the way up. If the scanner went on counting the stopped routine
    // as running, the switch-off would start nothing and the screen would stay part lit.
    scanner->object().set_active(false);  // its routine stops with it
    scanner->object().set_active(true);
    GameControl::DeactivateScanner();
    frames(20);
    EXPECT_EQ(amount(), 0.0f);
    EXPECT_FALSE(scanner->screen_changing());
}

struct RectCase {
    const char* name;
    float cameraYaw;
    Vec3 finger;  // screen pixels and depth
};

class ScannerRect : public ScannerTool, public ::testing::WithParamInterface<RectCase> {};

TEST_P(ScannerRect, FramesTheScreenInOrderWhileFacingAwayFromTheCamera) {
    const RectCase& c = GetParam();
    cam->transform().set_rotation(Quat::euler(0, c.cameraYaw, 0));
    // Without lag a single SetScannerPos call puts the scanner at its goal, so the position can be
    // checked exactly.
    scanner->lagTotal = 0;
    scanner->SetScannerFirstTouch();
    const Vec3 finger = level->toolCam->screen_to_world_point(c.finger);
    const Vec4 r = scanner->SetScannerPos(finger);
    const Vec3 pos = scanner->transform().position();
    // The scanner sits 0.14 above the finger along the world's y axis, whatever the camera's yaw.
    EXPECT_LT(distance(pos, finger + Vec3{0, 0.14f, 0}), 1e-5f);
    const Vec3 centre = level->toolCam->world_to_viewport_point(pos);
    // The rectangle is left, bottom, right, top in the tool camera's viewport, so the scanner's
    // own centre must lie strictly between each pair.
    EXPECT_LT(r.x, centre.x);
    EXPECT_LT(centre.x, r.z);
    EXPECT_LT(r.y, centre.y);
    EXPECT_LT(centre.y, r.w);
    EXPECT_LT(distance(scanner->transform().forward(), normalized(pos - cam->transform().position())), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Fingers, ScannerRect,
                         ::testing::Values(RectCase{"Centre", 0, {540, 1200, 1.5f}},
                                           RectCase{"BottomLeft", 0, {120, 300, 1.5f}},
                                           RectCase{"TopRightDeeper", 0, {1000, 2200, 2.5f}},
                                           RectCase{"TurnedView", 35, {300, 900, 1}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zelk::test
