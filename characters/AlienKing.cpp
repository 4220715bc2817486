/*
 * Plays the king's part in a level: the hits, the closing speech and the escape. Zapped takes one
 * hit point and holds beingZapped until he is up again or stays down, and Rant waits for that flag
 * to clear before it goes on. Rant then flies the camera to him, shows the lines one by one, flies
 * back and hands over to the chosen escape. TeleportOut and SmokeAndSneak both begin with
 * EscapePose and end by hiding his character. Zapped and Rant keep their timing even when the
 * character is missing.
 */
#include "characters/AlienKing.h"

#include <algorithm>

#include "characters/Character.h"
#include "characters/PlayerCharacter.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Scalar.h"
#include "engine/services/Log.h"
#include "engine/ui/Text.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "game/UIControl.h"
#include "presentation/UITalkText.h"
#include "tools/ChangeTool.h"

namespace zelk {

using namespace engine;
using Anim = Character::Anim;
using Expr = FaceControl::FacialExpressions;

void Dialogue::reflect(Fields<Dialogue>& f) {
    f.field("speech", &Dialogue::speech)
        .field("animation", &Dialogue::animation)
        .field("face", &Dialogue::face)
        .field("maxWaitTime", &Dialogue::maxWaitTime);
}

void AlienKing::reflect(Fields<AlienKing>& f) {
    f.field("hitPoints", &AlienKing::hitPoints)
        .field("myCharacter", &AlienKing::myCharacter)
        .field("beingZapped", &AlienKing::beingZapped)
        .field("noZapMoveZone", &AlienKing::noZapMoveZone)
        .field("rant", &AlienKing::rant)
        .field("rantLocalCamPos", &AlienKing::rantLocalCamPos)
        .field("rantLocalCamRot", &AlienKing::rantLocalCamRot)
        .field("badMood", &AlienKing::badMood)
        .field("escapeMethod", &AlienKing::escapeMethod)
        .field("teleportObject", &AlienKing::teleportObject)
        .field("smokeBomb", &AlienKing::smokeBomb)
        .field("sneakTeleport", &AlienKing::sneakTeleport)
        .field("sneakRoute", &AlienKing::sneakRoute)
        .field("sneakSpeed", &AlienKing::sneakSpeed)
        .field("sneakRotation", &AlienKing::sneakRotation)
        .field("rescueDelay", &AlienKing::rescueDelay)
        .state("ranting", &AlienKing::ranting)
        .state("rantLine", &AlienKing::rantLine);
}
ZELK_REGISTER(AlienKing)

UITalkText* AlienKing::TalkText() {
    Text* label = UIControl::inst ? UIControl::inst->AlienKingTalkText.get() : nullptr;
    UITalkText* talk = label ? label->object().get_component<UITalkText>() : nullptr;
    // Speak asks again for each line, so the flag keeps one missing label from being reported once
    // per line.
    if (!talk && !warnedNoTalkText) {
        warnedNoTalkText = true;
        const char* message = label ? "AlienKingTalkText has no UITalkText" : "AlienKingTalkText is not set";
        Log::warning(message);
        GameControl::SubmitErrorToGA(ErrorSeverity::Warning, message, to_string());
    }
    return talk;
}

// A bubble without its talk component still shows the line, so the rant is never silent.
void AlienKing::Speak(const std::string& speech) {
    if (UITalkText* talk = TalkText()) {
        talk->SpeakNewText(speech);
    } else if (UIControl::inst && UIControl::inst->AlienKingTalkText) {
        UIControl::inst->AlienKingTalkText->text = speech;
    }
}

bool AlienKing::InNoMoveZone() const {
    if (!myCharacter) return false;
    const Vec3 p = myCharacter->transform().position();
    // x and z of the rectangle are bounds on world x, y and w bounds on world z. The edges
    // themselves are outside.
    return std::any_of(noZapMoveZone.begin(), noZapMoveZone.end(),
                       [p](Vec4 r) { return r.x < p.x && p.x < r.z && r.y < p.z && p.z < r.w; });
}

Routine AlienKing::Zapped() {
    beingZapped = true;
    hitPoints -= 1;
    if (myCharacter) myCharacter->SetAnim(Anim::Knock_Back);

    if (InNoMoveZone()) {
        // Both branches last about three seconds, here in one wait and below as 1.3 + 1.7, so a
        // zone changes the push but not the time he lies down.
        co_await WaitSeconds{3};
    } else {
        float timer = 0;
        do {
            const float dt = Time::delta();
            timer += dt;
            if (myCharacter) {
                Transform& t = myCharacter->transform();
                // One unit per second against his facing, so about 1.3 units in all.
                t.set_position(t.position() - t.forward() * dt);
            }
            co_await NextFrame{};
        } while (timer < 1.3f);
        co_await WaitSeconds{1.7f};
    }

    if (myCharacter) myCharacter->ChangeExpression(Expr::Frowning);
    // With 2 hit points the first hit leaves 1 and he gets up; the second leaves 0 and ends here.
    // Clearing the flag also lets a waiting Rant go on.
    if (hitPoints <= 0) {
        beingZapped = false;  // he stays down: his character was marked dead when the hit began
        co_return;
    }
    if (myCharacter) myCharacter->SetAnim(Anim::Kip_Up);
    co_await WaitSeconds{1};
    beingZapped = false;
}

Routine AlienKing::Rant() {
    ranting = true;
    rantLine = -1;
    // Old text is removed before the wait, so the bubble opens empty.
    if (UITalkText* talk = TalkText()) talk->ClearText();
    while (beingZapped) co_await NextFrame{};

    if (myCharacter) myCharacter->SetAnim(escapeMethod == EscapeMethod::Death ? Anim::Get_Up_Fail : Anim::Get_Up_Stand);
    co_await WaitSeconds{2.8f};

    LevelControl* level = GameControl::CurrentLevel();
    Ref<SceneObject> rig = GameControl::activeCameraWrapper;
    const Transform& king = myCharacter ? myCharacter->transform() : transform();
    const Vec3 kingPos = king.position();
    const Quat kingRot = king.rotation();
    const Vec3 startPos = rig ? rig->transform().position() : Vec3{};
    const Quat startRot = rig ? rig->transform().rotation() : Quat{};
    Quat endRot = startRot;
    if (level && level->levelPlayer) {
        const Quat look = Quat::look_rotation(kingPos - level->levelPlayer->transform().position());
        // The way back ends looking from the player towards the king, with the sideways turn alone
        // taken from that direction and the pitch fixed at 12 degrees.
        endRot = Quat::euler(12, look.to_euler().y, 0);
    }
    // The offset is turned with the king, so the camera takes the same place relative to him
    // whichever way he faces.
    const Vec3 rantPos = kingPos + kingRot * rantLocalCamPos;
    const Quat rantRot = kingRot * rantLocalCamRot;
    auto place = [&rig](Vec3 p, Quat r) {
        if (rig) rig->transform().set_pose(p, r);
    };

    // The return value is used as the fly-in time in seconds.
    const float flyIn = UIControl::inst ? UIControl::ShowUIElement(UIControl::inst->AlienKingUI) : 0;
    if (level && level->changeTool) level->changeTool->HideAll();

    // Without a king panel there is no fly-in time to divide by: the camera is there at once.
    if (!(flyIn > 0)) place(rantPos, rantRot);
    for (float timer = 0; timer < flyIn;) {
        timer += Time::delta();
        const float t = clamp01(timer / flyIn);
        place(lerp(startPos, rantPos, t), Quat::lerp(startRot, rantRot, t));
        co_await NextFrame{};
    }
    co_await NextFrame{};

    if (myCharacter) myCharacter->StartStopTalking(true, true);
    for (size_t i = 0; i < rant.size(); ++i) {
        const Dialogue line = rant[i];  // the list may be edited while the line is up
        rantLine = static_cast<int>(i);
        Speak(line.speech);
        if (myCharacter) {
            myCharacter->ChangeExpression(line.face);
            // A dying king keeps the Get_Up_Fail pose while he talks; only his face changes.
            if (escapeMethod != EscapeMethod::Death) myCharacter->SetAnim(line.animation);
        }
        if (line.face == Expr::Shocked)
            if (LevelControl* l = GameControl::CurrentLevel()) l->CameraShake(0.5f);

        float lineTimer = 0;
        bool tapped = false;
        for (;;) {
            // Tested before the first frame, so a line with a maxWaitTime of zero is passed over
            // at once.
            if (lineTimer >= line.maxWaitTime) break;
            lineTimer += Time::delta();
            if (Input::pointer_went_down()) {
                // A first tap within half a second is only remembered, so a stray tap does not
                // skip the line: taps at 0.2 and 0.4 seconds skip it at 0.4, and a single tap at
                // 0.7 skips it at once.
                if (tapped || lineTimer > 0.5f) {
                    // The extra frame lets this press pass, or the next line would count it as its
                    // own tap.
                    co_await NextFrame{};
                    break;
                }
                tapped = true;
            }
            co_await NextFrame{};
        }
    }

    if (myCharacter) {
        myCharacter->StartStopTalking(false, true);
        myCharacter->ChangeExpression(Expr::Frowning);
    }
    if (UIControl::inst) UIControl::HideUIElement(UIControl::inst->AlienKingUI);

    float timer = 0;
    do {
        timer += Time::delta();
        // Doubling the timer makes the return take half a second: at 0.25 seconds t is 0.5.
        const float t = clamp01(2 * timer);
        place(lerp(rantPos, startPos, t), Quat::lerp(rantRot, endRot, t));
        co_await NextFrame{};
    } while (timer < 0.5f);
    // Cleared before the escape starts, so is_ranting is false while he leaves.
    ranting = false;

    switch (escapeMethod) {
        case EscapeMethod::Death:
            if (myCharacter) myCharacter->SetAnim(Anim::Die_Knees);
            break;
        case EscapeMethod::Teleport: start_routine(TeleportOut()); break;
        case EscapeMethod::SmokeAndSneak: start_routine(SmokeAndSneak()); break;
    }
}

void AlienKing::EscapePose() {
    if (!myCharacter) return;
    if (badMood) {
        myCharacter->SetAnim(Anim::StandAngry);
        myCharacter->ChangeExpression(Expr::Frowning);
    } else {
        myCharacter->SetAnim(Anim::Stand_Laugh_Still);
        myCharacter->ChangeExpression(Expr::Smug);
    }
    myCharacter->StartStopTalking(true, true);
}

Routine AlienKing::SmokeAndSneak() {
    if (smokeBomb) {
        // Detached first, so that moving or hiding the king does not carry the bomb along.
        smokeBomb->set_parent(nullptr);
        smokeBomb->set_active(true);
    }
    EscapePose();
    co_await WaitSeconds{0.25f};

    if (!myCharacter) co_return;
    Character& me = *myCharacter;
    me.SetAnim(Anim::Sneak);
    me.SetAnimSpeed(sneakSpeed);
    if (sneakTeleport) me.transform().set_position(sneakTeleport->transform().position());

    // A speed of zero or below holds him still instead of walking him backwards.
    const float speed = std::max(sneakSpeed, 0.0f);
    for (size_t i = 0; i < sneakRoute.size(); ++i) {
        if (!sneakRoute[i]) continue;
        const Vec3 target = sneakRoute[i]->transform().position();
        Transform& t = me.transform();
        // Taken once per leg, because the difference shrinks to zero length at the target and
        // would give no direction there.
        const Quat heading = Quat::look_rotation(target - t.position());
        while (t.position() != target) {
            t.set_position(move_towards(t.position(), target, speed * Time::delta()));
            t.set_rotation(Quat::rotate_towards(t.rotation(), heading, sneakRotation * Time::delta()));
            co_await NextFrame{};
        }
    }
    // With no usable route point he is hidden right after the quarter second above.
    me.object().set_active(false);
}

Routine AlienKing::TeleportOut() {
    EscapePose();
    if (teleportObject) {
        teleportObject->set_parent(nullptr);
        teleportObject->set_active(true);
    } else {
        Log::warning("AlienKing teleportObject is not set");
        GameControl::SubmitErrorToGA(ErrorSeverity::Warning, "AlienKing teleportObject is not set", to_string());
    }
    // The effect gets 1.2 seconds before he vanishes, and the wait is kept even without a
    // teleportObject.
    co_await WaitSeconds{1.2f};
    if (myCharacter) myCharacter->object().set_active(false);
}

}  // namespace zelk
