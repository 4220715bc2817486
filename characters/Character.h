#pragma once
// A person of the level: a citizen, an alien in disguise, an infected citizen or the king's body.
// It has a visible outside body and an inside body that the scanner shows, plays the zap, makes
// its group react (cower, flee, aliens turning on the player) and runs its scripted actions.
#include <vector>

#include "characters/FaceControl.h"
#include "engine/animation/Animator.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Reflect.h"
#include "tools/ScanMaterial.h"
#include "tools/ZapAltAnimation.h"
#include "tools/Zappable.h"

namespace zelk {

class AlienKing;
class Character;
class ScriptedAction;

// The root of one body: its animator, face, weaponry, parasite, zap effect, scanner-aware
// surfaces and hit volumes.
class CharacterBody : public engine::Behaviour {
public:
    ZELK_COMPONENT(CharacterBody)

    engine::Ref<engine::Animator> anim;
    engine::Ref<FaceControl> face;
    engine::Ref<engine::SceneObject> alienWeaponry;
    engine::Ref<engine::SceneObject> alienParasite;
    engine::Ref<ZapAltAnimation> altZapAnim;
    std::vector<engine::Ref<ScanMaterial>> scanMaterials;
    std::vector<engine::Ref<ScanMaterial>> parasiteScanMaterials;
    std::vector<engine::Ref<Zappable>> zappables;

    void SetCharacter(Character* character) { characterScript = character; }
    void EnableZappableColliders(bool zappable);
    // For animation events on the body.
    void StartTalking(int start);

    Character* character() const { return characterScript.get(); }

private:
    engine::Ref<Character> characterScript;
};

class Character : public engine::Behaviour {
public:
    ZELK_COMPONENT(Character)

    enum class Anim {
        Idle = 0, Movement = 1, StandTalk = 2, DanceClap = 3, Dance0Mirror = 4, Electrify = 5,
        Electric_Death = 6, Duck = 7, DrawGun = 8, DanceHandsUp = 9, DanceWiggle = 10,
        StandingOvation = 11, Sitting_Clap = 12, Sit_Nod = 13, Sit_Typing = 14, Stand_Arguing = 15,
        Sit_Meditate = 16, Jab_Cross = 17, Sleeping = 18, Sitting_Back = 19, T_Pose = 20,
        Floating = 21, Sit_LessNod = 22, Hold_Torch = 23, StandAngry = 24, Hold_Torch_Mirror = 25,
        Floating_Falling = 26, Jab_Cross_Fast = 27, Listen_Music = 28, Knock_Back = 29,
        Resurrect = 30, Crouch = 31, Kip_Up = 32, Get_Up_Stand = 33, Get_Up_Fail = 34, Sneak = 35,
        Stand_Laugh = 36, Sit_Laugh = 37, Stand_Laugh_Still = 38, Pull_Plant = 39,
        Pull_Plant_Fast = 40, Die_Knees = 41
    };

    // The animator contract of every body.
    static inline const int kSpeed = engine::Animator::string_to_hash("Speed");
    static inline const int kAnimInt = engine::Animator::string_to_hash("AnimInt");
    static inline const int kOffset = engine::Animator::string_to_hash("Offset");
    static inline const int kDuck = engine::Animator::string_to_hash("Duck");
    static inline const int kStayDown = engine::Animator::string_to_hash("Stay Down");
    static inline const int kForceRun = engine::Animator::string_to_hash("Force Run");

    static constexpr float kZapShakeSeconds = 0.25f;

    float animSpeedMultiplier = 1;
    bool forceRunAnimation = false;
    bool isEnemy = false;
    bool isInfected = false;
    bool escapeAfterFirstAlien = false;
    engine::Ref<CharacterBody> myOutside;
    engine::Ref<CharacterBody> overrideInside;
    engine::Ref<engine::Rigidbody> heldObjectRB;
    engine::Ref<AlienKing> alienKingScript;
    bool isExposedAlien = false;
    bool quickDeath = false;
    engine::Vec3 deathLocalRotation{};
    engine::Vec3 deathLocalPosition{};
    engine::Vec3 cowerLocalRotation{};
    engine::Vec3 cowerLocalPosition{};
    engine::Vec3 parasiteZapLocalPosition{-0.04f, 1.85f, 0.05f};
    engine::Vec3 zapLocalPosition{};
    engine::Vec3 shootOffset{0, 1.2f, 0};
    engine::Ref<engine::SceneObject> deathPoof;
    std::vector<engine::Ref<Character>> reactTo;
    std::vector<engine::Ref<engine::SceneObject>> escapeRoute;
    float moveSpeed = 6;
    float rotationSpeed = 360;
    Anim startAnim = Anim::Idle;
    float animOffset = 0;
    FaceControl::FacialExpressions startExpression = FaceControl::FacialExpressions::Smiling;
    std::vector<engine::Ref<ScriptedAction>> scriptedActions;

    void ZapAnimation();
    void React(Character* zappedCharacter);
    void AlienAttack();
    engine::Routine AlienVictory();
    engine::Routine AlienKilledNearby();
    engine::Routine DestroyWithPoof();
    engine::Routine DestroyOtherWithPoof(engine::Ref<engine::SceneObject> otherGO);
    engine::Routine InvulnerableTimer();
    void ChangeExpression(FaceControl::FacialExpressions expression);
    void StartStopTalking(bool talk, bool king);
    void SetAnim(Anim a);
    void SetAnimSpeed(float speed);
    void SetNextScriptedAction(int nextAction) { nextScriptedAction = nextAction; }
    engine::Routine RunScriptedActions();

    bool IsZappable() const;
    bool IsReadyForScriptableAction() const;
    bool IsDead() const { return isDead; }
    bool IsAttacking() const { return isAttacking; }
    bool IsCowering() const { return isCowering; }
    bool IsEscaping() const { return isEscaping; }
    bool IsInvulnerable() const { return isInvulnerable; }
    CharacterBody* inside() const { return myInside.get(); }
    int next_scripted_action() const { return nextScriptedAction; }

protected:
    void start() override;

private:
    engine::Routine SetUp();
    engine::Routine ZapAnimationCR();
    void DropHeldObject();
    bool KingBeingZapped() const;
    // Sets up the animator parameters of a body at set-up.
    void PrepareAnimator(CharacterBody& body) const;
    // Shows the inside body in plain view (true) or only through the scanner (false); the outside
    // body the other way round.
    void ShowInsideInPlainView(bool show, bool withParasite);

    engine::Ref<CharacterBody> myInside;
    bool isDead = false;
    bool isCowering = false;
    bool isEscaping = false;
    bool isAttacking = false;
    bool isInvulnerable = false;
    // The parasite's flicker can outlast the second of invulnerability; a hit in that gap would
    // count the same alien twice.
    bool curing = false;
    int nextScriptedAction = 0;
};
ZELK_ENUM(Character::Anim, Idle, Movement, StandTalk, DanceClap, Dance0Mirror, Electrify, Electric_Death, Duck,
          DrawGun, DanceHandsUp, DanceWiggle, StandingOvation, Sitting_Clap, Sit_Nod, Sit_Typing, Stand_Arguing,
          Sit_Meditate, Jab_Cross, Sleeping, Sitting_Back, T_Pose, Floating, Sit_LessNod, Hold_Torch, StandAngry,
          Hold_Torch_Mirror, Floating_Falling, Jab_Cross_Fast, Listen_Music, Knock_Back, Resurrect, Crouch, Kip_Up,
          Get_Up_Stand, Get_Up_Fail, Sneak, Stand_Laugh, Sit_Laugh, Stand_Laugh_Still, Pull_Plant, Pull_Plant_Fast,
          Die_Knees)

}  // namespace zelk
