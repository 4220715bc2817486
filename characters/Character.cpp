/*
 * Sets up a character with its two bodies, plays what happens when it is zapped and passes the
 * event on to the characters in its reactTo list. The set-up coroutine waits for a level, finds or
 * instantiates the inside body, links both bodies to the character and then starts the scripted
 * actions. A zap takes one of three courses, for an infected citizen, the king or a plain
 * character, and calls React on the group before the flicker begins. The coroutines work together
 * through shared flags: isEscaping releases a ducked character, while isAttacking and isDead stop
 * one that is still moving to its cower spot.
 */
#include "characters/Character.h"

#include "campaign/SkinManager.h"
#include "characters/AlienKing.h"
#include "characters/PlayerCharacter.h"
#include "characters/ScriptedAction.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Scalar.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "presentation/AudioManager.h"
#include "props/MovingCar.h"

namespace zelk {

using namespace engine;
using Expr = FaceControl::FacialExpressions;

void CharacterBody::reflect(Fields<CharacterBody>& f) {
    f.field("anim", &CharacterBody::anim)
        .field("face", &CharacterBody::face)
        .field("alienWeaponry", &CharacterBody::alienWeaponry)
        .field("alienParasite", &CharacterBody::alienParasite)
        .field("altZapAnim", &CharacterBody::altZapAnim)
        .field("scanMaterials", &CharacterBody::scanMaterials)
        .field("parasiteScanMaterials", &CharacterBody::parasiteScanMaterials)
        .field("zappables", &CharacterBody::zappables)
        .state("characterScript", &CharacterBody::characterScript);
}
ZELK_REGISTER(CharacterBody)

void CharacterBody::EnableZappableColliders(bool zappable) {
    if (zappables.empty()) return;
    if (zappable) {
        // SetCharacter must come before enabling, because InitZappable is handed the character;
        // disabling works without one.
        if (!characterScript) return;
        for (const Ref<Zappable>& z : zappables)
            if (z) z->InitZappable(characterScript.get());
    } else {
        for (const Ref<Zappable>& z : zappables)
            if (z) z->DisableZappable();
    }
}

// A non-zero value starts the talking and zero stops it. Passing false for king keeps the refusal
// in StartStopTalking active, so an animation event cannot make a dead citizen talk.
void CharacterBody::StartTalking(int start) {
    if (characterScript) characterScript->StartStopTalking(start != 0, false);
}

void Character::reflect(Fields<Character>& f) {
    f.field("animSpeedMultiplier", &Character::animSpeedMultiplier)
        .field("forceRunAnimation", &Character::forceRunAnimation)
        .field("isEnemy", &Character::isEnemy)
        .field("isInfected", &Character::isInfected)
        .field("escapeAfterFirstAlien", &Character::escapeAfterFirstAlien)
        .field("myOutside", &Character::myOutside)
        .field("overrideInside", &Character::overrideInside)
        .state("myInside", &Character::myInside)
        .field("heldObjectRB", &Character::heldObjectRB)
        .field("alienKingScript", &Character::alienKingScript)
        .field("isExposedAlien", &Character::isExposedAlien)
        .field("quickDeath", &Character::quickDeath)
        .state("isDead", &Character::isDead)
        .state("isCowering", &Character::isCowering)
        .state("isEscaping", &Character::isEscaping)
        .state("isAttacking", &Character::isAttacking)
        .state("isInvulnerable", &Character::isInvulnerable)
        .state("curing", &Character::curing)
        .field("deathLocalRotation", &Character::deathLocalRotation)
        .field("deathLocalPosition", &Character::deathLocalPosition)
        .field("cowerLocalRotation", &Character::cowerLocalRotation)
        .field("cowerLocalPosition", &Character::cowerLocalPosition)
        .field("parasiteZapLocalPosition", &Character::parasiteZapLocalPosition)
        .field("zapLocalPosition", &Character::zapLocalPosition)
        .field("shootOffset", &Character::shootOffset)
        .field("deathPoof", &Character::deathPoof)
        .field("reactTo", &Character::reactTo)
        .field("escapeRoute", &Character::escapeRoute)
        .field("moveSpeed", &Character::moveSpeed)
        .field("rotationSpeed", &Character::rotationSpeed)
        .field("startAnim", &Character::startAnim)
        .field("animOffset", &Character::animOffset)
        .field("startExpression", &Character::startExpression)
        .field("scriptedActions", &Character::scriptedActions)
        .state("nextScriptedAction", &Character::nextScriptedAction);
}
ZELK_REGISTER(Character)

void Character::start() { start_routine(SetUp()); }

void Character::PrepareAnimator(CharacterBody& body) const {
    if (!body.anim) return;
    body.anim->set_float(kOffset, animOffset);
    body.anim->set_bool(kForceRun, forceRunAnimation);
}

Routine Character::SetUp() {
    while (!GameControl::CurrentLevel()) co_await NextFrame{};
    LevelControl* level = GameControl::CurrentLevel();

    // Both infection and a king script make the character an enemy. This has to be settled before
    // the body is chosen and the enemy is registered below.
    if (isInfected) isEnemy = true;
    if (alienKingScript) {
        alienKingScript->myCharacter = this;
        level->alienKingScript = alienKingScript;
        isEnemy = true;
        // The king's own body serves as the inside body unless one was assigned. If he has none,
        // the code below instantiates one as for other aliens.
        if (!overrideInside) overrideInside = alienKingScript->object().get_component<CharacterBody>();
    }

    if (overrideInside) {
        myInside = overrideInside;
    } else {
        SkinManager* skins = GameControl::inst ? GameControl::inst->skinManager.get() : nullptr;
        AssetRef<Template> body;
        if (skins) {
            // Infected is tested first: isEnemy is also true by now, so the other order would give
            // an infected citizen the alien skin.
            if (isInfected) {
                body = skins->defaultInfectedSkeleton;
            } else if (isEnemy) {
                if (Skin* skin = skins->GetCurrentAlienSkin()) body = skin->skinTemplate;
            } else {
                body = skins->defaultSkeleton;
            }
        }
        if (body)
            if (SceneObject* copy = instantiate(*body, &object()))
                myInside = copy->get_component_in_children<CharacterBody>(true);
        // A missing inside body is reported but does not stop the set-up: the character still
        // registers and animates its outside body.
        if (!myInside) {
            Log::warning("Inside body missing on " + to_string());
            GameControl::SubmitErrorToGA(ErrorSeverity::Warning, "Inside body missing", to_string());
        }
    }

    if (isEnemy) level->RegisterEnemy();

    const bool drawn = startAnim == Anim::DrawGun;
    if (CharacterBody* in = myInside.get()) {
        in->SetCharacter(this);
        PrepareAnimator(*in);
        // One body at a time takes hits: the inside one on an exposed alien, the outside one on
        // everybody else. The outside call below passes the opposite value.
        in->EnableZappableColliders(isExposedAlien);
        // An exposed alien is seen the same inside the scanner frame and out of it: its surfaces
        // stop following the scanner, or they would vanish inside the frame.
        if (isExposedAlien)
            for (const Ref<ScanMaterial>& s : in->scanMaterials)
                if (s) {
                    s->SetShowOnScan(false);
                    s->OnScannerUpdate(false, {});
                    s->set_enabled(false);
                }
        if (in->alienWeaponry) in->alienWeaponry->set_active(drawn);
    }
    if (CharacterBody* out = myOutside.get()) {
        out->SetCharacter(this);
        out->EnableZappableColliders(!isExposedAlien);
        PrepareAnimator(*out);
        if (out->alienWeaponry) out->alienWeaponry->set_active(drawn);
    }
    if (heldObjectRB) {
        // Physics must not pull the object away while it is held; DropHeldObject reverses both
        // settings.
        heldObjectRB->useGravity = false;
        heldObjectRB->isKinematic = true;
    }

    co_await NextFrame{};
    SetAnim(startAnim);
    ChangeExpression(startExpression);
    // Started last, so that the starting animation and expression cannot overwrite what an action
    // sets.
    if (!scriptedActions.empty()) start_routine(RunScriptedActions());
}

Routine Character::RunScriptedActions() {
    while (nextScriptedAction < static_cast<int>(scriptedActions.size())) {
        if (nextScriptedAction < 0) {
            // Only a branch can write this; reading it as a list position would leave the list.
            Log::warning("Scripted action index ", nextScriptedAction, " is below zero on ", to_string(),
                         ": the script ends");
            break;
        }
        const int i = nextScriptedAction;
        // The following index is stored before the action runs, so that a SetNextScriptedAction
        // call during the action wins. Action 2 stores 3; if it then sets 0, the list starts over.
        // Storing the index after the wait would undo the branch. An index at or past the size
        // ends the script.
        nextScriptedAction = i + 1;
        Ref<ScriptedAction> action = scriptedActions[static_cast<size_t>(i)];
        if (!action) continue;
        co_await action->RunScriptedAction(this);
    }
}

bool Character::KingBeingZapped() const { return alienKingScript && alienKingScript->beingZapped; }

bool Character::IsZappable() const {
    return !(isDead || isAttacking || isEscaping || isInvulnerable || curing || KingBeingZapped());
}

// Differs from IsZappable in two ways: cowering blocks a scripted action but not a zap, while
// invulnerability and curing block a zap but not an action.
bool Character::IsReadyForScriptableAction() const {
    return !(isDead || isAttacking || isEscaping || isCowering || KingBeingZapped());
}

// Both bodies get the same value, so they hold the same pose when one is shown in place of the
// other.
void Character::SetAnim(Anim a) {
    Animator* animators[2] = {myInside ? myInside->anim.get() : nullptr, myOutside ? myOutside->anim.get() : nullptr};
    for (Animator* animator : animators)
        if (animator) animator->set_integer(kAnimInt, static_cast<int>(a));
    // Zero means that no trigger is needed: the other poses rely on the integer alone.
    const int trigger = a == Anim::Get_Up_Fail ? kStayDown : a == Anim::Duck ? kDuck : 0;
    if (trigger == 0) return;
    for (Animator* animator : animators)
        if (animator) animator->set_trigger(trigger);
}

void Character::SetAnimSpeed(float speed) {
    // A multiplier of 0.5 and a speed of 6 give the animators 3. Only the animation changes; the
    // distance covered depends on moveSpeed.
    const float s = animSpeedMultiplier * speed;
    if (myInside && myInside->anim) myInside->anim->set_float(kSpeed, s);
    if (myOutside && myOutside->anim) myOutside->anim->set_float(kSpeed, s);
}

void Character::ChangeExpression(Expr expression) {
    if (myOutside && myOutside->face) myOutside->face->ChangeExpression(expression);
    if (myInside && myInside->face) myInside->face->ChangeExpression(expression);
}

void Character::StartStopTalking(bool talk, bool king) {
    // A stop is never refused. A start is refused to a dead character or, where there is a king
    // script, while the king is being zapped; isDead is not looked at in that case. Passing true
    // for king lifts the refusal.
    if (talk && !king && (alienKingScript ? alienKingScript->beingZapped : isDead)) return;
    if (myOutside && myOutside->face) myOutside->face->StartStopTalking(talk);
    if (myInside && myInside->face) myInside->face->StartStopTalking(talk);
}

void Character::ShowInsideInPlainView(bool show, bool withParasite) {
    if (CharacterBody* in = myInside.get()) {
        for (const Ref<ScanMaterial>& s : in->scanMaterials)
            if (s) s->ShowDuringZapping(show);
        // The parasite's surfaces change only on request: the zap flicker leaves them alone, while
        // AlienVictory shows them too.
        if (withParasite)
            for (const Ref<ScanMaterial>& s : in->parasiteScanMaterials)
                if (s) s->ShowDuringZapping(show);
    }
    if (CharacterBody* out = myOutside.get())
        for (const Ref<ScanMaterial>& s : out->scanMaterials)
            if (s) s->ShowDuringZapping(!show);
}

void Character::DropHeldObject() {
    if (!heldObjectRB) return;
    heldObjectRB->useGravity = true;
    heldObjectRB->isKinematic = false;
    // Without a parent the object falls in the world instead of moving with the character.
    // Clearing the reference below makes a second drop do nothing, which matters because both a
    // zap and a reaction call this.
    heldObjectRB->object().set_parent(nullptr);
    heldObjectRB.reset();
}

void Character::ZapAnimation() {
    // Less strict than IsZappable: an attacking or escaping character passes here, so a caller
    // that wants those excluded has to ask IsZappable first.
    if (isDead || isInvulnerable || curing || KingBeingZapped()) return;
    DropHeldObject();
    start_routine(ZapAnimationCR());
}

Routine Character::ZapAnimationCR() {
    Transform& t = transform();
    Ref<SceneObject> parentGO = object().parent();
    Vec3 parentPos = parentGO ? parentGO->transform().position() : Vec3{};

    StartStopTalking(false, false);

    enum class Hit { Plain, Infected, King };
    // An infected character takes the infected course even if it also has a king script.
    const Hit hit = isInfected ? Hit::Infected : alienKingScript ? Hit::King : Hit::Plain;
    Ref<SceneObject> parasite;
    if (hit == Hit::Infected) {
        // With no parasite to remove, the zap ends here, before any flag, money or reaction.
        if (!myInside || !myInside->alienParasite) co_return;
        parasite = myInside->alienParasite;
        curing = true;
        start_routine(InvulnerableTimer());
    } else if (hit == Hit::King) {
        // A king on his last hit point counts as dead from here on, before the flicker and before
        // his own Zapped routine. The beingZapped flag keeps another zap from starting meanwhile.
        if (alienKingScript->hitPoints <= 1) isDead = true;
        alienKingScript->beingZapped = true;
    } else {
        isDead = true;
    }

    // Paid now because a cured citizen loses isEnemy at the end of this routine. The sum stops at
    // the type's limit instead of wrapping round.
    if (isEnemy && GameControl::inst) GameControl::inst->LevelMoney = saturating_add(GameControl::inst->LevelMoney, 20);
    // The hit lands: a short jolt of the view, whoever was hit.
    if (LevelControl* level = GameControl::CurrentLevel()) level->CameraShake(kZapShakeSeconds);

    bool showInside = true;
    // Poses are kept in the frame of the character's parent, so a character riding a car jolts,
    // dies and leaves its parasite on the car as it drives on.
    Quat startRotation;
    Vec3 savedLocalPosition;
    if (hit == Hit::Infected) {
        Transform& p = parasite->transform();
        const Vec3 startPosition = t.position() + t.rotation() * parasiteZapLocalPosition;
        // The world position is worked out before the change of parent and applied after it, so
        // the local pose read below belongs to the new parent's frame. Each pulse returns the
        // parasite to that pose.
        parasite->set_parent(parentGO.get());
        p.set_position(startPosition);
        startRotation = p.local_rotation();
        savedLocalPosition = p.local_position();
        for (const Ref<ScanMaterial>& s : myInside->parasiteScanMaterials)
            if (s) s->ShowDuringZapping(true);
    } else {
        startRotation = t.local_rotation();
        savedLocalPosition = t.local_position();
        SetAnim(Anim::Electrify);
        ChangeExpression(Expr::Zapped);
        StartStopTalking(false, false);
    }

    if (myInside && myInside->altZapAnim) myInside->altZapAnim->Animate();
    if (myOutside && myOutside->altZapAnim) myOutside->altZapAnim->Animate();

    for (size_t i = 0; i < reactTo.size(); ++i)
        if (Character* c = reactTo[i].get()) c->React(this);
    // The citizen also reacts to the loss of its own parasite. isEnemy is still set at this point,
    // so React treats the event as an alien being hit.
    if (hit == Hit::Infected) React(this);

    // An exposed alien already has its inside surfaces in view, and a cure shows only the
    // parasite, so neither swaps its bodies.
    const bool flicker = !isExposedAlien && hit != Hit::Infected;
    // Four pulses of at least 0.25 s each. A pulse ends on a whole frame, so at 0.1 s a frame it
    // takes 0.3 s and all four take 1.2 s, longer than the one second of InvulnerableTimer; curing
    // covers the difference.
    for (int pulse = 0; pulse < 4; ++pulse) {
        if (flicker) ShowInsideInPlainView(showInside, false);
        const Vec3 axis = Random::inside_unit_sphere();
        const float angle = Random::range(-360.0f, 360.0f);
        if (hit == Hit::Infected) {
            if (parasite) {
                Transform& p = parasite->transform();
                p.set_local_pose(savedLocalPosition, startRotation);
                p.rotate_around(p.position(), axis, angle);
            }
        } else {
            // Each pulse starts again from the saved pose, so the random turns do not add up. The
            // turn is about a point shootOffset away from the character's origin, 1.2 up by
            // default.
            t.set_local_pose(savedLocalPosition, startRotation);
            t.rotate_around(t.position() + shootOffset, axis, angle);
        }
        float timer = 0;
        do {
            // A parent that moves, such as a car, carries the target along, so the level is told
            // that the aim has changed. A character without a parent never needs this.
            if (parentGO && parentGO->transform().position() != parentPos) {
                parentPos = parentGO->transform().position();
                if (LevelControl* level = GameControl::CurrentLevel()) level->LazerAimChanged();
            }
            co_await NextFrame{};
            timer += Time::delta();
        } while (timer < 0.25f);
        showInside = !showInside;
    }

    if (AudioManager::inst) {
        AudioManager::PlayLoop(&AudioManager::inst->sparkingLoopSFX);
        AudioManager::StopLoop();
    }
    // The pulses show the inside, outside, inside, outside; this brings the inside back into view
    // for the ending.
    if (flicker) ShowInsideInPlainView(true, false);

    switch (hit) {
        case Hit::King: {
            // Undoes the last random turn before the king's own routine takes over.
            t.set_local_pose(savedLocalPosition, startRotation);
            Ref<AlienKing> king = alienKingScript;
            if (king) co_await king->Zapped();
            co_return;
        }
        case Hit::Infected:
            // The three flags change with no wait between them, so no other routine finds the
            // character half cured.
            curing = false;
            isEnemy = false;
            isInfected = false;
            start_routine(DestroyOtherWithPoof(parasite));
            // The poof routine received its own reference by value, so clearing this one does not
            // keep the parasite from being destroyed.
            if (myInside) myInside->alienParasite.reset();
            co_return;
        case Hit::Plain: {
            // Death offsets are measured from the standing pose. A cowering character has its
            // cower offsets taken off, or they would count twice: a death offset of -1 and a cower
            // offset of -0.4 leave -0.6.
            const Vec3 position = isCowering ? deathLocalPosition - cowerLocalPosition : deathLocalPosition;
            const Vec3 rotation = isCowering ? deathLocalRotation - cowerLocalRotation : deathLocalRotation;
            t.set_local_pose(savedLocalPosition + startRotation * position, startRotation * Quat::euler(rotation));
            SetAnim(Anim::Electric_Death);
            // The body stays for 3 s plus the 0.6 s in DestroyWithPoof, or for the 0.6 s alone
            // with quickDeath.
            if (!quickDeath) co_await WaitSeconds{3};
            start_routine(DestroyWithPoof());
            co_return;
        }
    }
}

// Two cases, decided by who was hit. After a hit on an enemy the character ducks, and unless it is
// an alien itself it flees once no living enemy is left in its list. After a hit on a citizen,
// enemies turn on the player and the others flee without that test.
void Character::React(Character* zappedCharacter) {
    if (isDead || !zappedCharacter) return;
    DropHeldObject();
    if (zappedCharacter->isEnemy) {
        if (!isCowering) start_routine(AlienKilledNearby());
        // Aliens duck but do not flee. An infected citizen goes on to the escape test although
        // isEnemy is set.
        if (isEnemy && !isInfected) return;
        if (!escapeAfterFirstAlien)
            for (const Ref<Character>& r : reactTo) {
                const Character* c = r.get();
                // The character that was hit is left out because its own flags may still show a
                // living enemy, as during a cure. An infected character that lists itself does
                // count, and so stays until it is cured.
                if (!c || c == zappedCharacter || (c == this && !isInfected)) continue;
                if (!c->isDead && c->isEnemy) return;
            }
        // This releases the wait in AlienKilledNearby, whether that routine was started just now
        // or by an earlier zap.
        isEscaping = true;
        return;
    }
    if (isEnemy) {
        start_routine(AlienVictory());
        return;
    }
    if (isEscaping) return;
    isEscaping = true;
    // If the character is already cowering, the running routine picks up the flag; a second one
    // would move the same transform.
    if (!isCowering) start_routine(AlienKilledNearby());
}

Routine Character::AlienKilledNearby() {
    isCowering = true;
    ChangeExpression(Expr::Shocked);
    StartStopTalking(false, false);

    // The cower spot is in the parent's frame: a character riding a car ducks on the car.
    Transform& t = transform();
    const Vec3 cowerPosition = t.local_position() + t.local_rotation() * cowerLocalPosition;
    const Quat cowerRotation = t.local_rotation() * Quat::euler(cowerLocalRotation);
    SetAnim(Anim::Movement);
    // Checked each frame, so that this walk does not compete with AlienVictory or a death for the
    // pose. The exact comparison relies on move_towards landing on the target instead of passing
    // it.
    while (t.local_position() != cowerPosition && !isAttacking && !isDead) {
        const float dt = Time::delta();
        t.set_local_pose(move_towards(t.local_position(), cowerPosition, moveSpeed * dt),
                         Quat::rotate_towards(t.local_rotation(), cowerRotation, rotationSpeed * dt));
        co_await NextFrame{};
    }
    // Finishes a turn that takes longer than the walk: at the default speeds 0.6 units take 0.1 s,
    // but 90 degrees take 0.25 s.
    while (t.local_rotation() != cowerRotation && !isAttacking && !isDead) {
        t.set_local_rotation(Quat::rotate_towards(t.local_rotation(), cowerRotation, rotationSpeed * Time::delta()));
        co_await NextFrame{};
    }
    if (isAttacking || isDead) co_return;
    SetAnim(Anim::Duck);
    // An alien stays ducked from here on; citizens and the infected wait for React to set
    // isEscaping.
    if (isEnemy && !isInfected) co_return;

    while (!isEscaping) co_await NextFrame{};
    co_await WaitSeconds{1.5f};
    // Without a route the character stays ducked in its place and is not destroyed here.
    if (escapeRoute.empty()) co_return;

    // The escape route lies in the street: a rider steps off its car first, or the car would carry
    // it away from every waypoint.
    if (const MovingCar* car = object().parent() ? object().parent()->get_component_in_parent<MovingCar>() : nullptr)
        object().set_parent(car->object().parent());
    SetAnim(Anim::Movement);
    SetAnimSpeed(moveSpeed);
    for (size_t i = 0; i < escapeRoute.size(); ++i) {
        Ref<SceneObject> waypoint = escapeRoute[i];
        if (!waypoint) continue;  // a broken route still leads somewhere rather than stalling
        const Vec3 target = waypoint->transform().position();
        const Vec3 here = t.position();
        // The target is taken at the character's own height, so it stays upright on a slope while
        // its position still follows the waypoint's height. One heading serves the whole leg
        // because the path is straight.
        const Quat heading = Quat::look_rotation(Vec3{target.x, here.y, target.z} - here);
        while (t.position() != target) {
            const float dt = Time::delta();
            t.set_pose(move_towards(t.position(), target, moveSpeed * dt),
                       Quat::rotate_towards(t.rotation(), heading, rotationSpeed * dt));
            co_await NextFrame{};
        }
    }
    start_routine(DestroyWithPoof());
}

Routine Character::AlienVictory() {
    // Set before anything moves: it ends a cower walk that is still running and makes IsZappable
    // false.
    isAttacking = true;
    ChangeExpression(Expr::Smug);
    SetAnim(Anim::DrawGun);
    if (!isExposedAlien) ShowInsideInPlainView(true, true);

    Transform& t = transform();
    LevelControl* level = GameControl::CurrentLevel();
    const Vec3 player = level && level->levelPlayer ? level->levelPlayer->transform().position() : t.position();
    const Quat targetRotation = Quat::look_rotation(player - t.position()) * Quat::euler(0, -8.5f, 0);
    // As with the death pose, the cower offset is taken off so that it does not count twice.
    const Vec3 offset = isCowering ? zapLocalPosition - cowerLocalPosition : zapLocalPosition;
    // Position and rotation each compare in the space they move in, so a parented alien arrives;
    // the step forward is taken in the parent's frame, so an alien riding a car steps along it.
    const Vec3 targetPosition = t.local_position() + t.local_rotation() * offset;
    Ref<SceneObject> weaponry = myInside ? myInside->alienWeaponry : Ref<SceneObject>();
    float weaponTimer = 0;
    while (t.rotation() != targetRotation || t.local_position() != targetPosition) {
        const float dt = Time::delta();
        // A weapon that is already out, as with a DrawGun start, skips the delay.
        if (weaponry && !weaponry->active_self()) {
            weaponTimer += dt;
            if (weaponTimer > 0.41f) weaponry->set_active(true);
        }
        t.set_local_position(move_towards(t.local_position(), targetPosition, moveSpeed * dt));
        t.set_rotation(Quat::rotate_towards(t.rotation(), targetRotation, rotationSpeed * dt));
        co_await NextFrame{};
    }
    if (weaponry && !weaponry->active_self()) {
        // Continues the count from the first loop: an alien in place after 0.2 s waits about 0.21
        // s more, not the full 0.41 s.
        while (weaponTimer < 0.41f) {
            weaponTimer += Time::delta();
            co_await NextFrame{};
        }
        if (weaponry) weaponry->set_active(true);
    }
}

void Character::AlienAttack() {
    // The outcome is reported only on this path; an attack that starts from React leaves it
    // untouched.
    GameControl::LevelOutcome(false);
    start_routine(AlienVictory());
}

Routine Character::DestroyWithPoof() {
    if (deathPoof) {
        // Detached first, because destroying the character would otherwise take its child effect
        // with it.
        deathPoof->set_parent(nullptr);
        deathPoof->set_active(true);
    }
    co_await WaitSeconds{0.6f};
    world().destroy(object());
}

Routine Character::DestroyOtherWithPoof(Ref<SceneObject> otherGO) {
    if (deathPoof && otherGO)
        if (SceneObject* puff = instantiate(*deathPoof, nullptr)) {
            puff->transform().set_pose(otherGO->transform().position(), Quat::identity());
            puff->set_active(true);
        }
    co_await WaitSeconds{0.6f};
    // Tested again because the object may have gone during the wait.
    if (otherGO) world().destroy(*otherGO);
}

Routine Character::InvulnerableTimer() {
    isInvulnerable = true;
    co_await WaitSeconds{1};
    isInvulnerable = false;
}

}  // namespace zelk
