#pragma once
// The alien king: a character that takes several hits, each knocking him back until his hit points
// are gone, and who rants line by line in the talk bubble when the level is won, then escapes.
#include <vector>

#include "characters/Dialogue.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class Character;
class UITalkText;

class AlienKing : public engine::Behaviour {
public:
    ZELK_COMPONENT(AlienKing)

    enum class EscapeMethod { SmokeAndSneak = 0, Teleport = 1, Death = 2 };

    int hitPoints = 1;
    engine::Ref<Character> myCharacter;
    bool beingZapped = false;
    // Ground rectangles (minimum x, minimum z, maximum x, maximum z) where a hit does not push back.
    std::vector<engine::Vec4> noZapMoveZone;
    std::vector<Dialogue> rant;
    bool badMood = false;
    EscapeMethod escapeMethod = EscapeMethod::SmokeAndSneak;
    engine::Ref<engine::SceneObject> teleportObject;
    engine::Ref<engine::SceneObject> smokeBomb;
    engine::Ref<engine::SceneObject> sneakTeleport;
    std::vector<engine::Ref<engine::SceneObject>> sneakRoute;
    float sneakSpeed = 0.5f;
    float rescueDelay = 2;  // seconds the rescue waits after the rant

    engine::Routine Zapped();
    engine::Routine Rant();
    engine::Routine SmokeAndSneak();
    engine::Routine TeleportOut();

    // From the start of the rant until its fly-out is over: the play area's taps belong to it.
    bool is_ranting() const { return ranting; }
    // The line shown last, counted from 0; -1 before the first.
    int rant_line() const { return rantLine; }

private:
    // The king's talk bubble, or none; said once when the interface has none.
    UITalkText* TalkText();
    void Speak(const std::string& speech);
    bool InNoMoveZone() const;
    // The pose the king escapes in, by mood, with his mouth moving.
    void EscapePose();

    engine::Vec3 rantLocalCamPos{0, 2, 2.45f};
    engine::Quat rantLocalCamRot = engine::Quat::euler(12, 180, 0);
    float sneakRotation = 360;
    bool ranting = false;
    int rantLine = -1;
    bool warnedNoTalkText = false;
};

ZELK_ENUM(AlienKing::EscapeMethod, SmokeAndSneak, Teleport, Death)

}  // namespace zelk
