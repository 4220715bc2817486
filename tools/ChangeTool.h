#pragma once
// The tool changer: the small button beside the held tool. It puts the chosen gun skin into the
// level, lays the tools out for the screen's shape, animates each swap between the scanner and
// the gun along authored anchors, scales itself in when a level starts and hides everything at
// its end.
//
// The anchors and both tools share one parent frame: poses are local position, rotation and scale.
#include "engine/math/Curve.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"

namespace zelk {

class LevelControl;
class RayGun;

class ChangeTool : public engine::Behaviour {
public:
    ZELK_COMPONENT(ChangeTool)

    float swapTime = 0.5f;  // seconds of a swap and of the changer's scale-in
    engine::Curve swapCurve = engine::Curve::linear(0, 0, 1, 1);  // elapsed fraction -> blend
    engine::Ref<engine::SceneObject> stowedGunTransform;
    engine::Ref<engine::SceneObject> stowedScannerTransform;
    engine::Ref<engine::SceneObject> wieldGunTransform;
    engine::Ref<engine::SceneObject> wieldScannerTransform;
    engine::Ref<engine::SceneObject> bouncyArrowPrompt;

    // Screens at least this much taller than wide move the changer in to kTallScreenX.
    static constexpr float kTallScreenRatio = 1.9f;
    static constexpr float kTallScreenX = -0.15f;
    static constexpr float kTallScannerShift = -0.043f;
    static constexpr float kHideTime = 0.5f;

    struct Pose {
        engine::Vec3 position;
        engine::Quat rotation;
        engine::Vec3 scale{1, 1, 1};
    };
    // An object's own local pose; the default pose when it is missing.
    static Pose PoseOf(const engine::SceneObject* anchor);
    static void Apply(engine::SceneObject& tool, const Pose& pose);
    // The stowed anchor adjusted by the gun's stow offsets.
    static Pose StowedGunPose(const Pose& anchor, const RayGun& gun);

    // scanOut: the scanner comes out and the gun is stowed; otherwise the other way round.
    engine::Routine SwapTools(bool scanOut);
    engine::Routine LerpInToolChange();
    void HideAll();
    engine::Routine HideAllCR();
    void ShowArrowPrompt(bool show);

protected:
    void on_enable() override;

private:
    void LayOutForScreen();
    void InstallGunSkin(LevelControl& level);

    bool laidOut = false;
};

}  // namespace zelk
