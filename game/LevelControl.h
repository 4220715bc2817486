#pragma once
// The level runtime: one per level scene. It holds the level's tools, player, cameras and counters,
// maps hit volumes to characters and jammers, turns gun hits into zaps and outcomes, swaps tools
// and shakes the camera.
#include <utility>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/math/Curve.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace zelk {

class PlayerCharacter;
class Scanner;
class RayGun;
class ChangeTool;
class Character;
class Jammer;
class AlienKing;
class DisplayReward;
class MapControl;

// One registry entry: the collider object a ray cast hits, and what it belongs to.
struct CharacterEntry {
    ZELK_RECORD(CharacterEntry)
    engine::Ref<engine::SceneObject> collider;
    engine::Ref<Character> character;
};
struct JammerEntry {
    ZELK_RECORD(JammerEntry)
    engine::Ref<engine::SceneObject> collider;
    engine::Ref<Jammer> jammer;
};

class LevelControl : public engine::Behaviour {
public:
    ZELK_COMPONENT(LevelControl)

    bool isActionLevel = false;
    bool useCustomLevelBackground = false;
    engine::Ref<engine::SceneObject> customLevelBackground;
    bool useCustomLevelCamera = false;
    engine::Ref<engine::Camera> customLevelCamera;
    bool useCustomLevelLighting = false;
    engine::Ref<engine::SceneObject> customLevelLighting;
    engine::Ref<PlayerCharacter> levelPlayer;
    engine::Ref<Scanner> levelScanner;
    engine::Ref<RayGun> levelGun;
    engine::Ref<ChangeTool> changeTool;
    int rescueCounter = 0;
    int scoreThisLevel = 0;
    engine::Ref<engine::SceneObject> mainCamWrapper;
    engine::Ref<engine::Camera> toolCam;
    int aliensLeft = 0;
    engine::Ref<AlienKing> alienKingScript;
    engine::Ref<DisplayReward> displayReward;
    engine::Ref<MapControl> mapControl;
    engine::Vec3 shakeStrength{0.1f, 0.1f, 0.1f};
    float shakesDelay = 0.05f;
    engine::Curve shakeCurve = engine::Curve::linear(0, 1, 1, 0);

    void ShowToolChanger(bool show);
    void GunHit(engine::SceneObject* hitGO, engine::Vec3 hitPoint);
    engine::Routine GunHitCR(engine::Ref<engine::SceneObject> hitGO);
    void GunMiss(engine::Vec3 missPos);
    void LazerAimChanged();
    void RegisterCharacter(engine::SceneObject* colliderObject, Character* attachedCharacter);
    void RegisterJammer(engine::SceneObject* colliderObject, Jammer* attachedJammer);
    void RegisterEnemy() { aliensLeft += 1; }
    void AlienZapped();
    engine::Routine SwapTool();
    void AbducteeRescued();
    bool ScannerJammed() const;
    void CameraShake(float duration);

    // The last alien is gone and the rescue walk (with the king's rant) is under way.
    bool rescue_started() const { return isStartRescue; }
    bool camera_shaking() const { return cameraShaking; }
    float shake_duration() const { return shakeDuration; }
    const std::vector<CharacterEntry>& characters() const { return characterList; }
    const std::vector<JammerEntry>& jammers() const { return jammerList; }
    // A character's or jammer's aim point: its position plus its rotation applied to the offset.
    static engine::Vec3 AimPoint(const Character& character);
    static engine::Vec3 AimPoint(const Jammer& jammer);

protected:
    void start() override;

private:
    engine::Routine Register();
    engine::Routine CameraShakeCR();
    // Turns the gun toward the point at `distance` along the tool camera's ray through `screen`.
    void AimGun(engine::Vec2 screen, float distance);

    std::vector<CharacterEntry> characterList;
    std::vector<JammerEntry> jammerList;
    bool cameraShaking = false;
    float shakeDuration = 0;
    engine::Vec3 lastZappedWorldPos{};
    engine::Ref<Character> lastZappedCharacter;
    engine::Ref<Jammer> lastZappedJammer;
    bool isStartRescue = false;
};

// The level timer of ordinary levels from the eighteenth on: it fails the level when time runs out.
class GameTimeControl : public engine::Behaviour {
public:
    ZELK_COMPONENT(GameTimeControl)

    engine::Ref<engine::Text> timeText;
    engine::Ref<engine::Image> timeImage;

    float game_time() const { return gameTime; }
    float all_game_time() const { return allGameTime; }

protected:
    void on_enable() override;
    void update() override;

private:
    float gameTime = 30;
    float allGameTime = 30;
};

}  // namespace zelk
