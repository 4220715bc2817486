/*
 * Drives the two teaching aids, one by polling the game mode each frame and one by a reversible
 * fade. TutorialHelper learns from scanner broadcasts whether its target was covered, and its
 * update turns that flag, the target's state and the current mode into hints, arrow and outlines
 * until the target is dealt with or gone. The shown flags remember what was last asked for, so
 * panels are touched only on a change or a press. SwerveTutorial keeps its direction in one flag
 * that the running fade reads each frame, while its hand moves on level time, independent of the
 * fade.
 */
#include "tools/Tutorial.h"

#include <algorithm>
#include <cmath>

#include "characters/Jammer.h"
#include "engine/animation/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/Scalar.h"
#include "engine/render/Outline.h"
#include "engine/services/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "game/LevelControl.h"
#include "game/UIControl.h"
#include "tools/ChangeTool.h"

namespace zelk {

using namespace engine;

namespace {

// Each value is one bit of the helper's reported mask, so a new problem needs an unused bit or it
// would silence another one.
enum Problem : uint32_t {
    kNoUI = 1u << 0,
    kNoFindUI = 1u << 1,
    kNoZapUI = 1u << 2,
    kNoZapText = 1u << 3,
    kNoChanger = 1u << 4,
    kUnsetOutline = 1u << 5,
    kNoCorners = 1u << 6,
    kNoCamera = 1u << 7,
};

}  // namespace

void TutorialHelper::reflect(Fields<TutorialHelper>& f) {
    f.field("anyScan", &TutorialHelper::anyScan)
        .field("topRightGO", &TutorialHelper::topRightGO)
        .field("botLeftGO", &TutorialHelper::botLeftGO)
        .field("outlines", &TutorialHelper::outlines)
        .field("outlinedCharacter", &TutorialHelper::outlinedCharacter)
        .field("outlinedJammer", &TutorialHelper::outlinedJammer)
        .field("characterAnim", &TutorialHelper::characterAnim)
        .field("startAnim", &TutorialHelper::startAnim)
        .field("zapTutorialString", &TutorialHelper::zapTutorialString)
        .field("outlineWidth", &TutorialHelper::outlineWidth)
        .field("outlineDisplaySpeed", &TutorialHelper::outlineDisplaySpeed)
        .state("tutorialObjectScanned", &TutorialHelper::tutorialObjectScanned)
        .state("scanTutorialShown", &TutorialHelper::scanTutorialShown)
        .state("zapTutorialShown", &TutorialHelper::zapTutorialShown);
}
ZELK_REGISTER(TutorialHelper)

void TutorialHelper::ReportOnce(uint32_t bit, const std::string& message) {
    // Several callers run every frame; without this test a missing piece would log and submit a
    // warning each time.
    if (reported & bit) return;
    reported |= bit;
    Log::warning(message + " on " + object().to_string());
    GameControl::SubmitErrorToGA(ErrorSeverity::Warning, message, object().to_string());
}

void TutorialHelper::on_enable() {
    Ref<TutorialHelper> self = this;
    listener = GameControl::OnScannerUpdate.add([self](bool on, Vec4 bounds) {
        if (self) self->OnScannerUpdate(on, bounds);
    });
}

void TutorialHelper::on_disable() {
    GameControl::OnScannerUpdate.remove(listener);
    listener = 0;
}

void TutorialHelper::start() { start_routine(StartTutorial()); }

Routine TutorialHelper::StartTutorial() {
    // Done before the wait, so the outlines are already off while there is no current level.
    EnableOutlines(false);
    while (!GameControl::CurrentLevel()) co_await NextFrame{};
    UIControl* ui = UIControl::inst.get();
    if (ui && ui->zapTutorialText)
        ui->zapTutorialText->text = zapTutorialString;
    else
        ReportOnce(kNoZapText, "zap hint text not set");
    // The game controller shows the level's opening hint itself; remember it as shown.
    if (GameControl::CurrentLevel()->isActionLevel)
        zapTutorialShown = true;
    else
        scanTutorialShown = true;
    co_await NextFrame{};
    if (characterAnim) characterAnim->set_integer(Character::kAnimInt, static_cast<int>(startAnim));
}

// Sets tutorialObjectScanned when the scanner rectangle overlaps the target's area. Nothing here
// clears the flag again, so one overlap is enough for the rest of the tutorial.
void TutorialHelper::OnScannerUpdate(bool scannerOn, Vec4 bounds) {
    if (!scannerOn || GameControl::currentMode() == GameMode::Waiting) return;
    if (anyScan) {
        tutorialObjectScanned = true;
        return;
    }
    if (!botLeftGO || !topRightGO) {
        ReportOnce(kNoCorners, "tutorial area corners not set");
        return;
    }
    Camera* cam = GameControl::activeCamera.get();
    if (!cam) {
        ReportOnce(kNoCamera, "no active camera for the tutorial area");
        return;
    }
    const Vec3 a = cam->world_to_viewport_point(botLeftGO->transform().position());
    const Vec3 b = cam->world_to_viewport_point(topRightGO->transform().position());
    // The target may turn round, swapping its corners on screen: take the area they span.
    const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const float bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
    // Two rectangles are apart when one lies wholly beyond an edge of the other; bounds holds
    // left, bottom, right, top. The comparisons are strict, so touching counts as scanned: with
    // the target's right edge at 0.6, a scanner starting at 0.6 still meets it, one starting at
    // 0.61 does not.
    const bool apart = bounds.w < bottom || bounds.z < left || bounds.x > right || bounds.y > top;
    if (!apart) tutorialObjectScanned = true;
}

bool TutorialHelper::HasTarget() const { return outlinedCharacter || outlinedJammer; }

// The character takes precedence: a jammer is looked at only when there is no character. A
// character that attacks ends the tutorial just as a dead one does. With neither target this
// returns false, which is why update asks HasTarget first.
bool TutorialHelper::TargetDealtWith() const {
    if (outlinedCharacter) return outlinedCharacter->IsDead() || outlinedCharacter->IsAttacking();
    return outlinedJammer && !outlinedJammer->isJamming;
}

// Hides both panels without touching the shown flags. DisplayTutorials therefore still takes a
// dismissed hint as shown and does not bring it back until that hint has been unwanted and is
// wanted again.
void TutorialHelper::HideHints() {
    UIControl* ui = UIControl::inst.get();
    if (!ui) {
        ReportOnce(kNoUI, "no main interface for the tutorial hints");
        return;
    }
    if (ui->findUI)
        UIControl::HideUIElement(ui->findUI);
    else
        ReportOnce(kNoFindUI, "find hint panel not set");
    if (ui->zapUI)
        UIControl::HideUIElement(ui->zapUI);
    else
        ReportOnce(kNoZapUI, "zap hint panel not set");
}

void TutorialHelper::ShowArrow(bool show) {
    LevelControl* level = GameControl::CurrentLevel();
    if (level && level->changeTool) {
        // arrowShown changes only when the changer was really told, so Finish knows whether an
        // arrow is left to take down.
        level->changeTool->ShowArrowPrompt(show);
        arrowShown = show;
    } else {
        ReportOnce(kNoChanger, "tool changer not found for the tutorial arrow");
    }
}

void TutorialHelper::EnableOutlines(bool enable) {
    for (const Ref<Outline>& o : outlines) {
        if (!o) {
            ReportOnce(kUnsetOutline, "unset entry in outlines");
            continue;
        }
        o->set_enabled(enable);
    }
}

// Moves each width towards the target by at most one frame's step; at the default speed of 32 a
// width of 16 takes half a second. An outline is enabled from the first growing frame, but
// disabled only once it has shrunk to zero, so it doesn't vanish midway.
void TutorialHelper::GrowOutlines(float target) {
    const float step = outlineDisplaySpeed * Time::delta();
    for (const Ref<Outline>& o : outlines) {
        if (!o) {
            ReportOnce(kUnsetOutline, "unset entry in outlines");
            continue;
        }
        o->outlineWidth = move_towards(o->outlineWidth, target, step);
        if (target > 0)
            o->set_enabled(true);
        else if (o->outlineWidth <= 0)
            o->set_enabled(false);
    }
}

void TutorialHelper::update() {
    // Waiting mode and the time before the first touch freeze the whole tutorial, including the
    // check for a target already dealt with.
    if (finished || !GameControl::InitialTouch() || GameControl::currentMode() == GameMode::Waiting) return;
    if (!HasTarget()) {
        Finish();
        return;
    }
    // Comes before the display decisions, so a hint that becomes wanted in this same frame is
    // still shown after the press.
    if (Input::pointer_went_down()) HideHints();
    // Dealt with comes first: a target zapped before it was ever scanned must still end the
    // tutorial, or the arrow would stay up for the rest of the level.
    if (TargetDealtWith()) {
        ShowArrow(false);
        EnableOutlines(false);
        Finish();
        return;
    }
    const GameMode mode = GameControl::currentMode();
    // Until the target is scanned the find hint belongs to scanning mode, and in other modes the
    // arrow takes its place.
    if (!tutorialObjectScanned) {
        DisplayTutorials(mode == GameMode::Scanning, false);
        ShowArrow(mode != GameMode::Scanning);
        return;
    }
    if (mode == GameMode::Shooting) {
        ShowArrow(false);
        GrowOutlines(outlineWidth);
        DisplayTutorials(false, true);
    } else {
        // Scanned, but the gun is not out: the arrow returns and the outlines shrink away instead
        // of being cut off.
        ShowArrow(true);
        GrowOutlines(0);
        DisplayTutorials(false, false);
    }
}

void TutorialHelper::Finish() {
    DisplayTutorials(false, false);
    // A target gone without being dealt with (removed from the scene) must not leave the arrow up.
    if (arrowShown) ShowArrow(false);
    // Makes a further update return at once, should one still arrive after the destroy call.
    finished = true;
    world().destroy(*this);
}

// Compares the wanted state with the remembered one, so calling it every frame with the same
// values does nothing. The opening hint noted by StartTutorial is handled alike: on an action
// level zapTutorialShown starts true, and the first call with showZap false hides that panel.
void TutorialHelper::DisplayTutorials(bool showFind, bool showZap) {
    UIControl* ui = UIControl::inst.get();
    if (showFind != scanTutorialShown) {
        if (!ui)
            ReportOnce(kNoUI, "no main interface for the tutorial hints");
        else if (!ui->findUI)
            ReportOnce(kNoFindUI, "find hint panel not set");
        else if (showFind)
            UIControl::ShowUIElement(ui->findUI);
        else
            UIControl::HideUIElement(ui->findUI);
        // Recorded even if the panel was missing, so the same change is not tried again next
        // frame.
        scanTutorialShown = showFind;
    }
    if (showZap != zapTutorialShown) {
        if (!ui)
            ReportOnce(kNoUI, "no main interface for the tutorial hints");
        else if (!ui->zapUI)
            ReportOnce(kNoZapUI, "zap hint panel not set");
        else if (showZap)
            UIControl::ShowUIElement(ui->zapUI);
        else
            UIControl::HideUIElement(ui->zapUI);
        zapTutorialShown = showZap;
    }
}

void SwerveTutorial::reflect(Fields<SwerveTutorial>& f) {
    f.field("handRect", &SwerveTutorial::handRect)
        .field("fadeTime", &SwerveTutorial::fadeTime)
        .field("fadeImages", &SwerveTutorial::fadeImages)
        .field("startPos", &SwerveTutorial::startPos)
        .field("speed", &SwerveTutorial::speed)
        .field("xScale", &SwerveTutorial::xScale)
        .field("yScale", &SwerveTutorial::yScale)
        .state("fading", &SwerveTutorial::fading)
        .state("show", &SwerveTutorial::show)
        .action("HideTutorial", &SwerveTutorial::HideTutorial);
}
ZELK_REGISTER(SwerveTutorial)

void SwerveTutorial::SetAlpha(float alpha) {
    for (const Ref<Image>& image : fadeImages) {
        if (!image) {
            if (!reportedUnset) {
                reportedUnset = true;
                Log::warning("unset entry in fadeImages on " + object().to_string());
                GameControl::SubmitErrorToGA(ErrorSeverity::Warning, "unset entry in fadeImages", object().to_string());
            }
            continue;
        }
        image->color.a = alpha;
    }
}

void SwerveTutorial::on_enable() {
    // Clears any alpha left by a fade that was cut short, before the new fade starts.
    SetAlpha(0);
    show = true;
    StartFade();
}

void SwerveTutorial::on_disable() {
    // Deactivation stops the fade; a stale flag would keep the next show from ever fading in.
    fading = false;
}

void SwerveTutorial::HideTutorial() {
    // An inactive object has nothing to fade, and its next on_enable sets show to true anyway.
    if (!object().active_in_hierarchy()) return;
    show = false;
    StartFade();
}

void SwerveTutorial::StartFade() {
    // Both are tested because a routine that was stopped cannot clear the flag itself.
    if (fading && fadeRoutine.running()) return;  // the running fade follows `show`
    fadeRoutine = start_routine(Fade());
}

// Moves one timer up or down between 0 and fadeTime, reading show each frame, so a reversal
// continues from the current alpha. With fadeTime 0.5, a hide at timer 0.2 fades back from alpha
// 0.4 without a jump. A fadeTime of zero skips the loop, and with it the division, and goes
// straight to the end state.
Routine SwerveTutorial::Fade() {
    fading = true;
    float timer = show ? Time::delta() : fadeTime - Time::delta();
    while (timer > 0 && timer < fadeTime) {
        SetAlpha(timer / fadeTime);
        co_await NextFrame{};
        timer += show ? Time::delta() : -Time::delta();
    }
    fading = false;
    if (show) {
        SetAlpha(1);
    } else {
        SetAlpha(0);
        // Comes last, after fading is cleared and alpha is 0, because deactivation stops routines
        // on this object.
        object().set_active(false);
    }
}

void SwerveTutorial::update() {
    if (!handRect) return;
    const float t = Time::time_since_level_load();
    // The sideways swing runs at half the rate of the vertical one, so with both scales set the
    // hand traces a lying figure of eight around startPos. At speed 1 it is at startPos at t = 0,
    // out by xScale at t = π with no vertical offset, and back at startPos at 2π before it takes
    // the other loop.
    handRect->anchoredPosition =
        startPos + Vec2{1, 0} * (std::sin(t * 0.5f * speed) * xScale) - Vec2{0, 1} * (std::sin(t * speed) * yScale);
}

}  // namespace zelk
