#pragma once
// The x-ray scanner: a hand-held screen that glides to the finger, faces away from the camera and
// reports its screen rectangle in the tool camera's viewport. It animates its screen switching on
// and off with the scanner sounds, and shows its jammed display instead while a jammer jams it.
#include <vector>

#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameControl.h"

namespace zelk {

class Scanner : public engine::Behaviour {
public:
    ZELK_COMPONENT(Scanner)

    float lagTotal = 0.1f;           // seconds of the glide at the start of a touch
    float screenChangeTotal = 0.25f; // seconds for the screen to switch fully on or off
    engine::Ref<engine::MeshRenderer> screenMeshRend;
    std::vector<engine::Ref<engine::SceneObject>> jammedGOs;

    // The screen material's switch-on amount, 0 off to 1 on.
    static constexpr const char* kScreenOnFloat = "Vector1_51e77377b684463597764c291d5c68a3";

    void OnScannerUpdate(bool scannerOn, engine::Vec4 scannerBounds);
    void SetScannerFirstTouch();
    // Moves and turns the scanner to the finger's world point; returns its screen rectangle
    // (left, bottom, right, top) in the tool camera's viewport.
    engine::Vec4 SetScannerPos(engine::Vec3 inputPos);
    engine::Routine ScreenOnOff();

    bool screen_on() const { return screenOn; }
    bool screen_changing() const { return screenChanging; }

protected:
    void on_enable() override;
    void on_disable() override;

private:
    void SetScreenAmount(float amount);

    engine::Vec3 handleOffset{0, 0.14f, 0};
    engine::Vec3 bottomCornerOffset{-0.105f, -0.058f, 0};
    engine::Vec3 topCornerOffset{0.105f, 0.058f, 0};
    engine::Vec3 targetPos;
    float lagTimer = 0;
    engine::Vec3 startPos;
    bool screenOn = false;
    bool screenChanging = false;
    int screenOnFloatID = engine::Material::property_id(kScreenOnFloat);

    ScannerListeners::Id listener = 0;
    engine::RoutineHandle screenRoutine;
};

}  // namespace zelk
