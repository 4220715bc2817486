/*
 * Moves the scanner and the gun between wield and stowed slots by blending local poses read from
 * anchor objects. Enabling keeps a fixed order: the anchors are shifted for the screen, the chosen
 * gun skin replaces the level's gun, and only then are the tools placed, since their poses come
 * from those anchors and that gun. SwapTools and HideAllCR take their start values once and
 * compute the frames from them, so nothing accumulates. The current level holds the references to
 * both tools, and the changer looks them up through GameControl when it needs them.
 */
#include "tools/ChangeTool.h"

#include <string>

#include "campaign/SkinManager.h"
#include "engine/camera/Camera.h"
#include "engine/content/Template.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Scalar.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "presentation/AudioManager.h"
#include "tools/RayGun.h"
#include "tools/Scanner.h"

namespace zelk {

using namespace engine;

namespace {

using Pose = ChangeTool::Pose;

// The fraction is clamped before use, so the result stays between the two poses. With scale going
// from 0 to 1, t = 0.25 gives 0.25, and t = 1.3 gives 1.
Pose blend(const Pose& a, const Pose& b, float t) {
    const float k = clamp01(t);
    return {a.position + (b.position - a.position) * k, Quat::lerp(a.rotation, b.rotation, k),
            a.scale + (b.scale - a.scale) * k};
}

// An empty reference gives null instead of being dereferenced, so the result can go straight to
// set_scale or PoseOf, which accept null.
SceneObject* object_of(const Ref<Scanner>& scanner) { return scanner ? &scanner->object() : nullptr; }
SceneObject* object_of(const Ref<RayGun>& gun) { return gun ? &gun->object() : nullptr; }

void set_scale(SceneObject* o, Vec3 s) {
    if (o) o->transform().set_local_scale(s);
}

}  // namespace

void ChangeTool::reflect(Fields<ChangeTool>& f) {
    f.field("swapTime", &ChangeTool::swapTime)
        .field("swapCurve", &ChangeTool::swapCurve)
        .field("stowedGunTransform", &ChangeTool::stowedGunTransform)
        .field("stowedScannerTransform", &ChangeTool::stowedScannerTransform)
        .field("wieldGunTransform", &ChangeTool::wieldGunTransform)
        .field("wieldScannerTransform", &ChangeTool::wieldScannerTransform)
        .field("bouncyArrowPrompt", &ChangeTool::bouncyArrowPrompt)
        .state("laidOut", &ChangeTool::laidOut);
}
ZELK_REGISTER(ChangeTool)

Pose ChangeTool::PoseOf(const SceneObject* anchor) {
    if (!anchor) return {};
    const Transform& t = anchor->transform();
    return {t.local_position(), t.local_rotation(), t.local_scale()};
}

void ChangeTool::Apply(SceneObject& tool, const Pose& pose) {
    tool.transform().set_local_pose(pose.position, pose.rotation);
    tool.transform().set_local_scale(pose.scale);
}

// The gun's offset is turned by the anchor's rotation but not multiplied by its scale, so
// stowPosOffset is in units of the shared parent frame.
Pose ChangeTool::StowedGunPose(const Pose& anchor, const RayGun& gun) {
    return {anchor.position + anchor.rotation * gun.stowPosOffset, anchor.rotation * Quat::euler(gun.stowRotOffset),
            scale(anchor.scale, gun.stowScaleOffset)};
}

void ChangeTool::on_enable() {
    for (const auto& [anchor, name] : {std::pair{&stowedGunTransform, "stowedGunTransform"},
                                       std::pair{&stowedScannerTransform, "stowedScannerTransform"},
                                       std::pair{&wieldGunTransform, "wieldGunTransform"},
                                       std::pair{&wieldScannerTransform, "wieldScannerTransform"}})
        if (!*anchor) Log::warning(to_string() + ": no " + name + "; that tool keeps its place");

    LayOutForScreen();
    LevelControl* level = GameControl::CurrentLevel();
    if (!level) return;
    InstallGunSkin(*level);

    Transform& t = transform();
    if (level->toolCam) {
        // Points from the camera to the changer, so its forward axis faces away from the camera.
        // At zero distance there is no direction and the rotation is kept.
        const Vec3 away = t.position() - level->toolCam->transform().position();
        if (away != Vec3{}) t.set_rotation(Quat::look_rotation(away));
    }

    SceneObject* scanner = object_of(level->levelScanner);
    SceneObject* gun = object_of(level->levelGun);
    if (level->isActionLevel) {
        if (scanner) {
            scanner->set_active(false);
            set_scale(scanner, Vec3{});
        }
        if (gun && wieldGunTransform) Apply(*gun, PoseOf(wieldGunTransform.get()));
        t.set_local_scale(Vec3{});  // no swapping in an action level: the changer stays unseen
        return;
    }
    // Each tool grows from nothing at its slot; one without a slot stays as authored rather than
    // vanishing.
    if (scanner) {
        scanner->set_active(true);
        if (wieldScannerTransform) {
            // Only position and rotation are taken; the zero scale becomes SwapTools' start value,
            // so the scanner grows in place instead of travelling.
            const Pose wield = PoseOf(wieldScannerTransform.get());
            scanner->transform().set_local_pose(wield.position, wield.rotation);
            set_scale(scanner, Vec3{});
        }
    }
    if (gun && stowedGunTransform) {
        const Pose stowed = StowedGunPose(PoseOf(stowedGunTransform.get()), *level->levelGun);
        gun->transform().set_local_pose(stowed.position, stowed.rotation);
        set_scale(gun, Vec3{});
    }
    // scanOut true targets the same slots the tools were just put in, so this first swap changes
    // nothing but scale.
    start_routine(SwapTools(true));
    start_routine(LerpInToolChange());
}

void ChangeTool::LayOutForScreen() {
    if (laidOut) return;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // A width of zero is refused before the division. A 1080 by 2400 screen has a ratio of 2.22
    // and is adjusted; 1080 by 1920 gives 1.78 and is left alone, with laidOut still false, so a
    // later enabling tests again.
    if (!(w > 0) || h / w < kTallScreenRatio) return;
    // Once per changer: enabling again must not push the anchors further.
    laidOut = true;
    Transform& t = transform();
    const Vec3 before = t.local_position();
    // Only x changes. From x = -0.25 the shift is 0.1, and the two stowed anchors get the same
    // 0.1, which keeps their distance to the changer.
    const Vec3 shift = Vec3{kTallScreenX, before.y, before.z} - before;
    t.set_local_position(before + shift);
    for (const Ref<SceneObject>* anchor : {&stowedGunTransform, &stowedScannerTransform})
        if (*anchor) (*anchor)->transform().set_local_position((*anchor)->transform().local_position() + shift);
    if (wieldScannerTransform) {
        Transform& a = wieldScannerTransform->transform();
        a.set_local_position(a.local_position() + Vec3{kTallScannerShift, 0, 0});
    }
}

// Swaps in the skin's copy only once it is known to hold a RayGun, so a failed attempt leaves the
// level's gun in place.
void ChangeTool::InstallGunSkin(LevelControl& level) {
    GameControl* game = GameControl::inst.get();
    if (!game || !game->skinManager) return;
    const Skin* skin = game->skinManager->GetCurrentGunSkin();
    if (!skin || !skin->skinTemplate) return;  // the level's own gun stays
    // The copy takes the old gun's parent because the anchor poses are local to the frame the
    // tools share.
    SceneObject* parent = level.levelGun ? level.levelGun->object().parent() : object().parent();
    SceneObject* copy = instantiate(*skin->skinTemplate, parent);
    RayGun* gun = copy ? copy->get_component_in_children<RayGun>(true) : nullptr;
    if (!gun) {
        Log::warning("gun skin " + skin->name + " has no RayGun; the level's own gun stays");
        if (copy) world().destroy(*copy);
        return;
    }
    if (level.levelGun) world().destroy(level.levelGun->object());
    level.levelGun = gun;
}

Routine ChangeTool::SwapTools(bool scanOut) {
    // The changer is the button the player presses most: it clicks like every other one.
    if (AudioManager::inst && AudioManager::inst->buttonClickSFX.audioClip)
        AudioManager::PlaySingleSound(AudioManager::inst->buttonClickSFX, false);
    LevelControl* level = GameControl::CurrentLevel();
    // In an action level only the gun ever moves.
    const Ref<SceneObject> scanner = level && !level->isActionLevel ? object_of(level->levelScanner) : nullptr;
    const Ref<SceneObject> gun = level ? object_of(level->levelGun) : nullptr;
    const Pose scannerStart = PoseOf(scanner.get()), gunStart = PoseOf(gun.get());
    const Ref<SceneObject>& scannerAnchor = scanOut ? wieldScannerTransform : stowedScannerTransform;
    // Without an anchor the target equals the start, so the tool holds still through the swap.
    const Pose scannerTarget = scannerAnchor ? PoseOf(scannerAnchor.get()) : scannerStart;
    Pose gunTarget = gunStart;
    if (gun && scanOut && stowedGunTransform)
        gunTarget = StowedGunPose(PoseOf(stowedGunTransform.get()), *level->levelGun);
    else if (gun && !scanOut && wieldGunTransform)
        gunTarget = PoseOf(wieldGunTransform.get());

    float elapsed = 0;
    // A swapTime of zero or less skips the loop, which also keeps zero out of the division below;
    // the tools then jump straight to their targets.
    while (elapsed < swapTime) {
        elapsed += Time::delta();
        // Clamped: an overshooting curve must not carry a tool past either end.
        const float b = clamp01(swapCurve.evaluate(elapsed / swapTime));
        if (scanner) Apply(*scanner, blend(scannerStart, scannerTarget, b));
        if (gun) Apply(*gun, blend(gunStart, gunTarget, b));
        co_await NextFrame{};
    }
    // The curve need not end at 1, so the exact targets are written last.
    if (scanner) Apply(*scanner, scannerTarget);
    if (gun) Apply(*gun, gunTarget);
}

Routine ChangeTool::LerpInToolChange() {
    // The scale held at this moment is what the changer grows back to, so it must be read before
    // the first write in the loop.
    const Vec3 full = transform().local_scale();
    float elapsed = 0;
    while (elapsed < swapTime) {
        elapsed += Time::delta();
        transform().set_local_scale(full * clamp01(elapsed / swapTime));
        co_await NextFrame{};
    }
    transform().set_local_scale(full);
}

void ChangeTool::HideAll() {
    if (object().active_in_hierarchy()) {
        start_routine(HideAllCR());
        return;
    }
    // An inactive changer runs no routines: hide at once.
    ShowArrowPrompt(false);
    transform().set_local_scale(Vec3{});
    if (LevelControl* level = GameControl::CurrentLevel()) {
        set_scale(object_of(level->levelGun), Vec3{});
        set_scale(object_of(level->levelScanner), Vec3{});
    }
}

Routine ChangeTool::HideAllCR() {
    LevelControl* level = GameControl::CurrentLevel();
    const Ref<SceneObject> gun = level ? object_of(level->levelGun) : nullptr;
    const Ref<SceneObject> scanner = level ? object_of(level->levelScanner) : nullptr;
    // The scales at the start of the hide are kept and multiplied by a falling k: after 0.125 of
    // the 0.5 seconds k is 0.75. Multiplying the current scale on each frame would shrink faster
    // and depend on the frame rate.
    const Vec3 changerScale = transform().local_scale();
    const Vec3 gunScale = gun ? gun->transform().local_scale() : Vec3{};
    const Vec3 scannerScale = scanner ? scanner->transform().local_scale() : Vec3{};
    ShowArrowPrompt(false);
    float timer = 0;
    while (timer < kHideTime) {
        timer += Time::delta();
        const float k = 1 - clamp01(timer / kHideTime);
        transform().set_local_scale(changerScale * k);
        if (gun) gun->transform().set_local_scale(gunScale * k);
        if (scanner) scanner->transform().set_local_scale(scannerScale * k);
        co_await NextFrame{};
    }
    transform().set_local_scale(Vec3{});
    if (gun) gun->transform().set_local_scale(Vec3{});
    if (scanner) scanner->transform().set_local_scale(Vec3{});
}

void ChangeTool::ShowArrowPrompt(bool show) {
    if (bouncyArrowPrompt) bouncyArrowPrompt->set_active(show);
}

}  // namespace zelk
