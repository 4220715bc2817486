/*
 * Runs one level: it signs in with the game controller, turns ray gun hits into zaps, counts the
 * aliens down and reports the outcome. Characters and jammers register with their collider
 * objects, and a hit is resolved by looking the struck object up in those lists. The zap shows at
 * once and its consequence follows a second later, leading to failure, a lower alien count or, in
 * action levels, the rescue. The last target stays stored so that a firing beam can be aimed
 * again. Camera shake and the level countdown are handled here too.
 */
#include "game/LevelControl.h"

#include <cmath>
#include <string>

#include "campaign/DisplayReward.h"
#include "campaign/MapControl.h"
#include "characters/AlienKing.h"
#include "characters/Character.h"
#include "characters/Jammer.h"
#include "characters/PlayerCharacter.h"
#include "engine/content/Template.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/external/Haptics.h"
#include "engine/external/Services.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "game/LevelManager.h"
#include "game/UIControl.h"
#include "presentation/UITransition.h"
#include "presentation/UINumberUpdateAndAnim.h"
#include "tools/ChangeTool.h"
#include "tools/RayGun.h"
#include "tools/Scanner.h"

namespace zelk {

using namespace engine;

void CharacterEntry::reflect(Fields<CharacterEntry>& f) {
    f.field("collider", &CharacterEntry::collider).field("character", &CharacterEntry::character);
}
void JammerEntry::reflect(Fields<JammerEntry>& f) {
    f.field("collider", &JammerEntry::collider).field("jammer", &JammerEntry::jammer);
}

void LevelControl::reflect(Fields<LevelControl>& f) {
    f.field("isActionLevel", &LevelControl::isActionLevel)
        .field("useCustomLevelBackground", &LevelControl::useCustomLevelBackground)
        .field("customLevelBackground", &LevelControl::customLevelBackground)
        .field("useCustomLevelCamera", &LevelControl::useCustomLevelCamera)
        .field("customLevelCamera", &LevelControl::customLevelCamera)
        .field("useCustomLevelLighting", &LevelControl::useCustomLevelLighting)
        .field("customLevelLighting", &LevelControl::customLevelLighting)
        .field("levelPlayer", &LevelControl::levelPlayer)
        .field("levelScanner", &LevelControl::levelScanner)
        .field("levelGun", &LevelControl::levelGun)
        .field("changeTool", &LevelControl::changeTool)
        .state("rescueCounter", &LevelControl::rescueCounter)
        .field("scoreThisLevel", &LevelControl::scoreThisLevel)
        .state("characterList", &LevelControl::characterList)
        .state("jammerList", &LevelControl::jammerList)
        .field("mainCamWrapper", &LevelControl::mainCamWrapper)
        .field("toolCam", &LevelControl::toolCam)
        .state("aliensLeft", &LevelControl::aliensLeft)
        .state("alienKingScript", &LevelControl::alienKingScript)
        .field("displayReward", &LevelControl::displayReward)
        .field("mapControl", &LevelControl::mapControl)
        .state("cameraShaking", &LevelControl::cameraShaking)
        .state("shakeDuration", &LevelControl::shakeDuration)
        .field("shakeStrength", &LevelControl::shakeStrength)
        .field("shakesDelay", &LevelControl::shakesDelay)
        .field("shakeCurve", &LevelControl::shakeCurve)
        .state("lastZappedWorldPos", &LevelControl::lastZappedWorldPos)
        .state("lastZappedCharacter", &LevelControl::lastZappedCharacter)
        .state("lastZappedJammer", &LevelControl::lastZappedJammer)
        .state("isStartRescue", &LevelControl::isStartRescue);
}
ZELK_REGISTER(LevelControl)

Vec3 LevelControl::AimPoint(const Character& c) {
    // The offset is in the character's own space and turns with it, without scale. At position (2,
    // 0, 5), turned 180 degrees about y, an offset of (0, 1, 0.5) gives (2, 1, 4.5). An infected
    // character is aimed at by its parasite's offset instead.
    const Transform& t = c.transform();
    return t.position() + t.rotation() * (c.isInfected ? c.parasiteZapLocalPosition : c.shootOffset);
}

Vec3 LevelControl::AimPoint(const Jammer& j) {
    const Transform& t = j.transform();
    return t.position() + t.rotation() * j.shootOffset;
}

void LevelControl::start() { start_routine(Register()); }

Routine LevelControl::Register() {
    GameControl* game = GameControl::inst.get();
    if (!game) {
        Log::error("LevelControl: no game controller to start the level");
        co_return;
    }
    // Without a level manager there is no scene load to wait for and no campaign map to compare,
    // so the level starts at once with what it has.
    if (!game->levelManager) {
        game->StartLevel(this);
        co_return;
    }
    co_await WaitUntil{[] { return LevelManager::SceneLoaded(); }};
    // The controller may have gone during the wait, so it is tested and fetched again instead of
    // reusing the earlier pointer.
    if (!GameControl::inst) co_return;
    game = GameControl::inst.get();
    LevelManager* manager = game->levelManager.get();
    // Replaces the level's own map when its template differs from the manager's. If no new map can
    // be made, mapControl stays empty, a warning goes out and the level still starts. Levels that
    // came without a map skip all this.
    if (isActionLevel && mapControl && manager && !(mapControl->myTemplate == manager->CampaignMap())) {
        world().destroy(mapControl->object());
        mapControl.reset();
        AssetRef<Template> map = manager->CampaignMap();
        if (map && levelPlayer) {
            SceneObject* copy = instantiate(*map, &levelPlayer->object());
            if (copy) mapControl = copy->get_component_in_children<MapControl>(true);
            // Records the source template, which is what the comparison above goes by.
            if (mapControl) mapControl->myTemplate = map;
        }
        if (!mapControl) {
            Log::warning("Mapcontrol not found");
            GameControl::SubmitErrorToGA(ErrorSeverity::Warning, "Mapcontrol not found", to_string());
        }
    }
    game->StartLevel(this);
}

void LevelControl::ShowToolChanger(bool show) {
    if (!changeTool) {
        Log::error("Tool Changer missing");
        GameControl::SubmitErrorToGA(ErrorSeverity::Error, "Tool Changer missing", to_string());
        return;
    }
    changeTool->object().set_active(show);
}

// The hit position is ignored: the beam goes to the target's AimPoint, wherever its collider was
// struck.
void LevelControl::GunHit(SceneObject* hitGO, Vec3) { start_routine(GunHitCR(hitGO)); }

Routine LevelControl::GunHitCR(Ref<SceneObject> hitGO) {
    Ref<Character> character;
    Ref<Jammer> jammer;
    // The first matching entry wins. Testing e.collider first keeps a null hitGO from matching an
    // entry whose collider is gone.
    for (const CharacterEntry& e : characterList)
        if (e.collider && e.collider == hitGO) {
            character = e.character;
            break;
        }
    for (const JammerEntry& e : jammerList)
        if (e.collider && e.collider == hitGO) {
            jammer = e.jammer;
            break;
        }
    if (!character && !jammer) {
        const std::string from = hitGO ? hitGO->to_string() : std::string("null");
        Log::warning("Character/Jammer not found on list");
        GameControl::SubmitErrorToGA(ErrorSeverity::Warning, "Character/Jammer not found on list", from);
        co_return;
    }
    // A target that cannot be zapped now ends the routine before any effect, and the stored last
    // target stays as it was.
    if ((character && !character->IsZappable()) || (jammer && !jammer->isJamming)) co_return;
    Services::haptics().heavy();
    Vec3 target{};
    // What was hit is settled now: the character may be gone (or cured) by the time the hit is
    // decided, and a vanished character must not read as a jammer hit.
    const bool hitCharacter = static_cast<bool>(character);
    bool alien = false;
    Ref<AlienKing> king;
    int kingHitPoints = 0;
    if (character) {
        target = AimPoint(*character);
        alien = character->isEnemy;
        king = character->alienKingScript;
        if (king) kingHitPoints = king->hitPoints;
        character->ZapAnimation();
    } else {
        target = AimPoint(*jammer);
        jammer->JammerZapped();
    }
    lastZappedWorldPos = target;
    lastZappedJammer = character ? Ref<Jammer>() : jammer;
    // An infected character is left out on purpose: AimPoint depends on isInfected, so a cure
    // during the shot would move the beam from the parasite to the body. LazerAimChanged then uses
    // the stored world position.
    lastZappedCharacter = character && !character->isInfected ? character : Ref<Character>();
    if (levelGun) {
        RayGun& gun = *levelGun;
        if (gun.useNewLazers) {
            if (GameControl::activeCamera && toolCam) {
                // The target is projected to the screen by the active camera, and AimGun sends
                // that screen point back out through the tool camera, so the gun lines up with
                // what the player sees. The depth screen.z serves as the distance along that ray.
                // If either camera is absent no beam starts, but the outcome below still follows.
                const Vec3 screen = GameControl::activeCamera->world_to_screen_point(target);
                AimGun(xy(screen), screen.z);
                gun.StartShooting(screen.z, target);
            }
        } else {
            // Here the gun aims through the pointer at the straight distance from gun to target,
            // and the explosion is placed on the target itself.
            const float d = distance(gun.transform().position(), target);
            AimGun(Input::pointer_position(), d);
            gun.StartShooting(d, target);
            if (SceneObject* explosion = gun.GetExplosion()) {
                explosion->transform().set_pose(target, Quat{});
                explosion->set_active(true);
            }
        }
    }
    const bool wasKing = static_cast<bool>(king);
    co_await WaitSeconds{1};
    if (!hitCharacter) co_return;  // a jammer hit has no further consequence
    if (!alien) {
        // Zapping a character that is not an enemy loses the level, whatever the alien count.
        GameControl::LevelOutcome(false);
        co_return;
    }
    // A king still present is judged by his hit points now; one that vanished by what he had left.
    if (king) kingHitPoints = king->hitPoints;
    // wasKing is tested instead of king, because a king destroyed during the wait would otherwise
    // count as an ordinary alien. A king with 3 hit points leaves the count alone; with 1 he is
    // counted off.
    if (!wasKing || kingHitPoints <= 1)
        if (LevelControl* level = GameControl::CurrentLevel()) level->AlienZapped();
}

// Clears both stored targets, so that LazerAimChanged keeps the beam on the missed point and not
// on an earlier victim.
void LevelControl::GunMiss(Vec3 missPos) {
    Services::haptics().medium();
    lastZappedWorldPos = missPos;
    lastZappedCharacter.reset();
    lastZappedJammer.reset();
    if (!levelGun) return;
    RayGun& gun = *levelGun;
    const float d = distance(gun.transform().position(), missPos);
    if (gun.useNewLazers)
        AimGun(Input::pointer_position(), d);
    else
        gun.transform().look_at(missPos);
    gun.StartShooting(d, missPos);
}

// Turns the gun towards the point at distance d along the tool camera's ray through the given
// screen position. Without a gun or tool camera it does nothing.
void LevelControl::AimGun(Vec2 screen, float d) {
    if (!levelGun || !toolCam) return;
    const Ray ray = toolCam->screen_point_to_ray(screen);
    levelGun->transform().look_at(ray.point_at(d));
}

// Aims a firing beam again after the view has changed. A live character comes first, then a
// jammer, then the stored point, which also serves when the target has since been destroyed.
void LevelControl::LazerAimChanged() {
    if (!levelGun || !levelGun->IsFiring()) return;
    Vec3 target = lastZappedWorldPos;
    if (lastZappedCharacter)
        target = AimPoint(*lastZappedCharacter);
    else if (lastZappedJammer)
        target = AimPoint(*lastZappedJammer);
    const float d = distance(target, levelGun->transform().position());
    if (GameControl::activeCamera) AimGun(xy(GameControl::activeCamera->world_to_screen_point(target)), d);
    levelGun->LazerAimChangedWhileFiring(d);
}

// Only fills the lookup list for GunHitCR; aliensLeft is not changed here. Duplicates are not
// filtered out.
void LevelControl::RegisterCharacter(SceneObject* colliderObject, Character* attachedCharacter) {
    characterList.push_back({colliderObject, attachedCharacter});
}

void LevelControl::RegisterJammer(SceneObject* colliderObject, Jammer* attachedJammer) {
    jammerList.push_back({colliderObject, attachedJammer});
}

// Takes one alien off the count. At zero or below an ordinary level is won, while an action level
// starts the rescue instead, and isStartRescue keeps further zaps from starting it again.
void LevelControl::AlienZapped() {
    aliensLeft -= 1;
    UIControl::UpdateAlienCounter(aliensLeft);
    Log::error("AlienZapped");
    if (aliensLeft > 0) return;
    if (!isActionLevel) {
        GameControl::LevelOutcome(true);
        return;
    }
    if (!isStartRescue) {
        Log::error("AlienZappedisStartRescue");
        if (levelPlayer) levelPlayer->RescueAbductees();
        isStartRescue = true;
    }
}

// Holds the mode at Swapping while the tools change. Scanning then turns into Shooting, and any
// other earlier mode into Scanning.
Routine LevelControl::SwapTool() {
    const GameMode previous = GameControl::currentMode();
    GameControl::SetMode(GameMode::Swapping);
    if (changeTool) co_await changeTool->SwapTools(previous != GameMode::Scanning);
    // If something set the mode to Waiting during the swap, it stays; writing the next tool mode
    // would undo that.
    if (GameControl::currentMode() != GameMode::Waiting)
        GameControl::SetMode(previous == GameMode::Scanning ? GameMode::Shooting : GameMode::Scanning);
}

void LevelControl::AbducteeRescued() {
    rescueCounter += 1;
    if (UIControl::inst && UIControl::inst->rescueNumberUpdate) UIControl::inst->rescueNumberUpdate->UpdateText(rescueCounter);
}

bool LevelControl::ScannerJammed() const {
    // One working jammer is enough; entries whose jammer has been destroyed are passed over.
    for (const JammerEntry& e : jammerList)
        if (e.jammer && e.jammer->isJamming) return true;
    return false;
}

void LevelControl::CameraShake(float duration) {
    if (!GameControl::activeCamera) return;
    if (!cameraShaking) {
        shakeDuration = duration;
        start_routine(CameraShakeCR());
    } else {
        // A shake requested during another lengthens it instead of starting a second routine: 0.5
        // s followed by 0.3 s makes 0.8 s in all.
        shakeDuration += duration;
    }
}

// Moves the camera in legs, each gliding from the last offset to a new random one over shakesDelay
// seconds. Offsets are local positions around zero, so the camera's resting place must be its
// local origin.
Routine LevelControl::CameraShakeCR() {
    cameraShaking = true;
    float elapsed = 0, legTime = 0;
    Vec3 from{};
    auto place = [](Vec3 p) {
        if (GameControl::activeCamera) GameControl::activeCamera->transform().set_local_position(p);
    };
    while (elapsed < shakeDuration) {
        const float rx = Random::value(), ry = Random::value(), rz = Random::value(), s = Random::value();
        const float sign = s > 0.5f ? -1.0f : 1.0f;
        // Squaring favours small offsets: a random 0.5 with strength 2 gives 0.5, not 1. The sign
        // is shared by the three axes.
        const Vec3 to{rx * rx * shakeStrength.x * sign, ry * ry * shakeStrength.y * sign, rz * rz * shakeStrength.z * sign};
        legTime = 0;
        for (;;) {
            // The duration is checked between legs, so a leg that has begun is finished. With 0.05
            // s frames and a shakesDelay of 0.1, a leg takes three frames, two moving and one
            // handing over, so a 0.25 s shake ends after 0.3 s. A shakesDelay of zero skips the
            // division below.
            elapsed += Time::delta();
            if (legTime < shakesDelay) {
                legTime += Time::delta();
                place(from + (to - from) * clamp01(shakeCurve.evaluate(legTime / shakesDelay)));
                co_await NextFrame{};
            } else {
                co_await NextFrame{};
                from = to;
                break;
            }
        }
    }
    // Lowered before the glide back to zero, so a shake requested meanwhile starts its own
    // routine. That raises the flag again, and this one then stops and skips the final reset,
    // leaving the camera to the new shake.
    cameraShaking = false;
    legTime = 0;
    while (legTime < shakesDelay && !cameraShaking) {
        legTime += Time::delta();
        place(from + (Vec3{} - from) * clamp01(shakeCurve.evaluate(legTime / shakesDelay)));
        co_await NextFrame{};
    }
    if (!cameraShaking) place(Vec3{});
}

void GameTimeControl::reflect(Fields<GameTimeControl>& f) {
    f.state("gameTime", &GameTimeControl::gameTime)
        .state("allGameTime", &GameTimeControl::allGameTime)
        .field("timeText", &GameTimeControl::timeText)
        .field("timeImage", &GameTimeControl::timeImage);
}
ZELK_REGISTER(GameTimeControl)

void GameTimeControl::on_enable() {
    LevelControl* level = GameControl::CurrentLevel();
    // Allows 15 seconds plus 10 for each alien left, so 3 aliens give 45. The count is read on
    // enabling, so it must be complete by then; without a level the time is 15.
    gameTime = allGameTime = 10.0f * static_cast<float>(level ? level->aliensLeft : 0) + 15;
    if (timeText) timeText->text = std::to_string(static_cast<int>(gameTime));
    if (timeImage) timeImage->fillAmount = 1;
}

void GameTimeControl::update() {
    // The clock stands still until the first touch, and levels up to 17 have no time limit.
    if (!GameControl::InitialTouch() || LevelManager::CurrentLevelNo() <= 17) return;
    if (gameTime < 0) {
        GameControl::LevelOutcome(false);
        return;
    }
    gameTime -= Time::delta();
    // Truncation shows 44.9 as 44, and a last step slightly below zero as 0.
    if (timeText) timeText->text = std::to_string(static_cast<int>(std::trunc(gameTime)));
    if (timeImage) timeImage->fillAmount = gameTime / allGameTime;
}

}  // namespace zelk
