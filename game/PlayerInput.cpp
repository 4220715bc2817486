/*
 * Turns a single pointer into play, frame by frame. update() first drops the touch when mode or
 * level forbid play, then passes a press already under way to TouchHold or TouchEnd, and last lets
 * TouchStart begin a new one. inputHeld links the frames: TouchStart sets it unless the touch
 * swaps tools, and the end of the touch clears it. In Shooting, startPos, tapTimer and swiped
 * separate a tap, which ends in Zap, from a drag, which pans the view. start() has to run first,
 * since the drag limits and scanner depth are computed there.
 */
#include "game/PlayerInput.h"

#include <string>

#include "characters/PlayerCharacter.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/external/Haptics.h"
#include "engine/external/Services.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "game/UIControl.h"
#include "presentation/UITransition.h"
#include "tools/Scanner.h"

namespace zelk {

using namespace engine;

void PlayerInput::reflect(Fields<PlayerInput>& f) {
    f.state("inputHeld", &PlayerInput::inputHeld)
        .field("edgePanThreshold", &PlayerInput::edgePanThreshold)
        .state("startPos", &PlayerInput::startPos)
        .field("maxDistance", &PlayerInput::maxDistance)
        .field("minDistance", &PlayerInput::minDistance)
        .state("dpiValue", &PlayerInput::dpiValue)
        .state("scaledMaxDistance", &PlayerInput::scaledMaxDistance)
        .state("scaledMinDistance", &PlayerInput::scaledMinDistance)
        .field("swipeTime", &PlayerInput::swipeTime)
        .state("tapTimer", &PlayerInput::tapTimer)
        .state("swiped", &PlayerInput::swiped)
        .state("scannerDistance", &PlayerInput::scannerDistance)
        .field("zapLayer", &PlayerInput::zapLayer)
        .field("toolChangeLayer", &PlayerInput::toolChangeLayer);
}
ZELK_REGISTER(PlayerInput)

namespace {

std::string active_scene_name(World& world) {
    Scene active = world.extension<SceneManager>().active_scene();
    return active.valid() ? active.name() : std::string();
}

uint32_t mask(int layers) { return static_cast<uint32_t>(layers); }

// The scanner's depth in front of the tool camera for a screen of this height over width.
float scanner_distance_for(float r) {
    // Tested from the tallest screen down, so the first match wins. A 1080 by 1920 screen has the
    // ratio 1.78 and gets 1; the 0 that start() passes for a screen without width gets 0.75.
    if (r > 3.9f) return 2.5f;
    if (r > 2.9f) return 2;
    if (r > 1.9f) return 1.5f;
    if (r > 1.5f) return 1;
    return 0.75f;
}

}  // namespace

void PlayerInput::start() {
    dpiValue = kDpi;
    // Inches become pixels once, here: with the defaults 2 * 160 = 320 and 0.5 * 160 = 80. A later
    // change of maxDistance or minDistance does not reach the scaled values.
    scaledMaxDistance = maxDistance * dpiValue;
    scaledMinDistance = minDistance * dpiValue;
    const int w = Screen::width();
    const float ratio = w > 0 ? static_cast<float>(Screen::height()) / static_cast<float>(w) : 0.0f;
    scannerDistance = scanner_distance_for(ratio);
}

void PlayerInput::update() {
    const GameMode mode = GameControl::currentMode();
    LevelControl* level = GameControl::CurrentLevel();
    // Once an action level's last alien is gone the level is won: the king's rant and the rescue
    // walk still run in Shooting, and a tap there only skips a rant line, never zaps a citizen.
    if (mode == GameMode::Waiting || mode == GameMode::Swapping || !level ||
        level->rescue_started()) {
        // The touch is dropped without TouchEnd, so it cannot zap. A finger still down afterwards
        // does nothing until a new press.
        inputHeld = false;
        return;
    }
    if (inputHeld) {
        // A pointer that is no longer held ends the touch even if no release is reported in this
        // frame. The old touch is settled before a new press is looked at, so both can happen in
        // one frame.
        if (Input::pointer_went_up() || !Input::pointer_held())
            TouchEnd(*level);
        else
            TouchHold(*level);
    }
    // A press the interface took belongs to its widget, not to the play area.
    if (Input::pointer_went_down() && !Input::press_taken_by_interface()) TouchStart(*level);
}

void PlayerInput::ReportMissing(std::string_view what) {
    const std::string message = "GameControl.CurrentLevel." + std::string(what) + " is null";
    Log::warning(message + " on " + active_scene_name(world()));
    GameControl::SubmitErrorToGA(ErrorSeverity::Warning, message, to_string());
}

Camera* PlayerInput::ToolChangeCamera(const LevelControl& level) {
    // The level's own camera comes first, then the active one, then the main one; each fallback is
    // reported. Null makes TouchStart ignore the press.
    if (level.toolCam) return level.toolCam.get();
    if (GameControl::activeCamera) {
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "tool Cam not found, using active camera", to_string());
        return GameControl::activeCamera.get();
    }
    if (Camera* main = Camera::main(world())) {
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "tool Cam not found, using camera.main", to_string());
        return main;
    }
    GameControl::SubmitErrorToGA(ErrorSeverity::Error, "no cameras found", to_string());
    return nullptr;
}

void PlayerInput::TouchStart(LevelControl& level) {
    const Vec2 touch = Input::pointer_position();
    Camera* cam = ToolChangeCamera(level);
    if (!cam) return;
    // Tested before inputHeld is set, so a touch on the tool changer never goes on to move the
    // scanner, pan or zap. The ray reaches 10 units and also hits triggers.
    if (Physics::raycast(world(), cam->screen_point_to_ray(touch), 10, mask(toolChangeLayer), QueryTriggers::Collide)) {
        Services::haptics().medium();
        start_routine(level.SwapTool());
        return;  // the swap takes this touch
    }
    inputHeld = true;
    switch (GameControl::currentMode()) {
        case GameMode::Scanning:
            if (level.levelScanner) {
                level.levelScanner->SetScannerFirstTouch();
                PlaceScanner(level, touch);
            } else {
                ReportMissing("levelScanner");
            }
            break;
        case GameMode::Shooting:
            tapTimer = Time::time();
            swiped = false;
            startPos = touch;
            break;
        default: break;
    }
}

void PlayerInput::TouchHold(LevelControl& level) {
    const Vec2 touch = Input::pointer_position();
    if (GameControl::currentMode() == GameMode::Scanning) {
        PlaceScanner(level, touch);
        const int w = Screen::width();
        // The position goes over as a fraction of the width, the same unit as edgePanThreshold: x
        // = 270 on a 1080 pixel screen is 0.25.
        if (level.levelPlayer && w > 0)
            level.levelPlayer->RotateViewEdge(touch.x / static_cast<float>(w), edgePanThreshold);
    } else {
        const Vec2 delta = touch - startPos;
        const Vec2 dir = normalized(delta);
        float d = length(delta);
        if (d <= scaledMinDistance) {
            // Inside the dead zone: still a tap candidate until the swipe time is over.
            if (Time::time() > tapTimer + swipeTime) swiped = true;
            return;
        }
        // Stays set until the next TouchStart, so a finger that drags out and comes back to its
        // start no longer counts as a tap.
        swiped = true;
        if (d > scaledMaxDistance) {
            // The start point trails the finger at the largest distance. At a limit of 320, a drag
            // of 400 pixels moves it 80 along, so turning back takes effect without first undoing
            // the excess.
            startPos = touch - dir * scaledMaxDistance;
            d = scaledMaxDistance;
        }
        // Equal or crossed distances would divide by zero or flip the pan: treat any drag past the
        // dead zone as a full one.
        const float span = scaledMaxDistance - scaledMinDistance;
        // Runs from 0 at the edge of the dead zone to 1 at the limit: with 80 and 320, a drag of
        // 200 gives 120 / 240 = 0.5. Only the sideways part of the direction pans.
        const float amount = span > 0 ? (d - scaledMinDistance) / span : 1.0f;
        if (level.levelPlayer) level.levelPlayer->RotateViewPan(dir.x * amount);
    }
    level.LazerAimChanged();
}

void PlayerInput::PlaceScanner(LevelControl& level, Vec2 screenPos) {
    if (!level.toolCam) {
        ReportMissing("toolCam");
        return;
    }
    // Silent, because TouchStart has reported a missing scanner already and TouchHold comes here
    // on every held frame.
    if (!level.levelScanner) return;
    const Vec3 point = level.toolCam->screen_to_world_point({screenPos.x, screenPos.y, scannerDistance});
    GameControl::SetScannerBounds(level.levelScanner->SetScannerPos(point));
}

void PlayerInput::TouchEnd(LevelControl& level) {
    inputHeld = false;
    if (GameControl::currentMode() == GameMode::Shooting && !swiped) Zap(level);
}

void PlayerInput::Zap(LevelControl& level) {
    const Vec2 touch = Input::pointer_position();
    RaycastHit hit;
    const bool hitSomething =
        GameControl::activeCamera &&
        Physics::raycast(world(), GameControl::activeCamera->screen_point_to_ray(touch), 1000, mask(zapLayer),
                         QueryTriggers::Collide, &hit) &&
        hit.object;
    // A hit on kMissLayer falls through to the miss handling but keeps its hit point, so the shot
    // lands on that surface.
    if (hitSomething && hit.object->layer() != kMissLayer) {
        level.start_routine(level.GunHitCR(hit.object));
        return;
    }
    // Misses count only in action levels that still have aliens; elsewhere a tap on nothing has no
    // effect.
    if (!level.isActionLevel || level.aliensLeft <= 0) return;
    Vec3 missPoint = hit.point;
    if (!hitSomething) {
        if (!level.toolCam) {
            ReportMissing("toolCam");
            return;
        }
        // With nothing hit there is no surface point, so the shot is aimed 30 units along the tool
        // camera's ray.
        missPoint = level.toolCam->screen_point_to_ray(touch).point_at(30);
    }
    level.GunMiss(missPoint);
    if (UIControl::inst) UIControl::inst->MissRiser(touch);
}

}  // namespace zelk
