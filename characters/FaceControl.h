#pragma once
// A character body's face: eye and mouth material slots on one mesh renderer, switched to show an
// expression, blinking at random and moving the mouth while the character talks. It is a
// scanner-aware surface like any other, on the same renderer.
#include "engine/assets/Asset.h"
#include "engine/math/Vec.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "tools/ScanMaterial.h"

namespace zelk {

class FaceControl : public ScanMaterial {
public:
    ZELK_COMPONENT(FaceControl)

    enum class FacialExpressions { Frowning = 0, Grinning = 1, Shocked = 2, Smiling = 3, Smug = 4, Worried = 5, Zapped = 6 };
    enum class FaceMaterial { Eyes = 0, Mouth = 1, Nose = 2 };

    bool mouthOnly = false;
    engine::Vec2 blinkRange{3, 4};
    float blinkTime = 0.1f;
    engine::Vec2 talkingRange{0.3f, 0.9f};
    float nextTalk = 0;
    engine::AssetRef<engine::Material> MatEyeClosed;
    engine::AssetRef<engine::Material> MatEyeOpen;
    engine::AssetRef<engine::Material> MatEyeShocked;
    engine::AssetRef<engine::Material> MatEyeSmugCat;
    engine::AssetRef<engine::Material> MatEyeWorried;
    engine::AssetRef<engine::Material> MatEyeZapped;
    engine::AssetRef<engine::Material> MatMouthFrown;
    engine::AssetRef<engine::Material> MatMouthGrin;
    engine::AssetRef<engine::Material> MatMouthOpenHappy;
    engine::AssetRef<engine::Material> MatMouthOpenSad;
    engine::AssetRef<engine::Material> MatMouthSmile;
    engine::AssetRef<engine::Material> MatMouthSmugCat;

    void ChangeExpression(FacialExpressions expression);
    void StartStopTalking(bool talk);
    // Keeps the scanner values of the material it replaces, so the face goes on following the scanner.
    void ChangeMaterial(FaceMaterial slot, const engine::AssetRef<engine::Material>& material);
    void Blink();
    void Talk();

    FacialExpressions current_expression() const { return currentExpression; }
    bool is_blinking() const { return blinking; }
    bool is_talking() const { return talking; }
    float next_blink() const { return nextBlink; }

protected:
    void start() override;
    void update() override;

private:
    const engine::AssetRef<engine::Material>& ExpressionEyes() const;
    const engine::AssetRef<engine::Material>& RestingMouth() const;

    bool blinking = false;
    float nextBlink = 0;
    bool talking = false;
    bool mouthClosed = false;
    FacialExpressions currentExpression = FacialExpressions::Smiling;
};
ZELK_ENUM(FaceControl::FacialExpressions, Frowning, Grinning, Shocked, Smiling, Smug, Worried, Zapped)
ZELK_ENUM(FaceControl::FaceMaterial, Eyes, Mouth, Nose)

}  // namespace zelk
