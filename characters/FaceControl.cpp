/*
 * Drives a face by swapping materials on one renderer. ChangeExpression stores the expression and
 * sets eyes and mouth from it, while update runs two separate timers, for blinking and talking,
 * that read the stored expression each time they pick a material. An expression can therefore
 * change in the middle of a blink or a sentence, and the next timer step follows it. The swaps all
 * go through ChangeMaterial, which carries the scanner values over.
 */
#include "characters/FaceControl.h"

#include <array>
#include <iterator>
#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"

namespace zelk {

using namespace engine;

using Expr = FaceControl::FacialExpressions;

void FaceControl::reflect(Fields<FaceControl>& f) {
    f.base<ScanMaterial>()
        .field("mouthOnly", &FaceControl::mouthOnly)
        .field("blinkRange", &FaceControl::blinkRange)
        .field("blinkTime", &FaceControl::blinkTime)
        .state("blinking", &FaceControl::blinking)
        .state("nextBlink", &FaceControl::nextBlink)
        .state("talking", &FaceControl::talking)
        .field("talkingRange", &FaceControl::talkingRange)
        .field("nextTalk", &FaceControl::nextTalk)
        .state("mouthClosed", &FaceControl::mouthClosed)
        .state("currentExpression", &FaceControl::currentExpression)
        .field("MatEyeClosed", &FaceControl::MatEyeClosed)
        .field("MatEyeOpen", &FaceControl::MatEyeOpen)
        .field("MatEyeShocked", &FaceControl::MatEyeShocked)
        .field("MatEyeSmugCat", &FaceControl::MatEyeSmugCat)
        .field("MatEyeWorried", &FaceControl::MatEyeWorried)
        .field("MatEyeZapped", &FaceControl::MatEyeZapped)
        .field("MatMouthFrown", &FaceControl::MatMouthFrown)
        .field("MatMouthGrin", &FaceControl::MatMouthGrin)
        .field("MatMouthOpenHappy", &FaceControl::MatMouthOpenHappy)
        .field("MatMouthOpenSad", &FaceControl::MatMouthOpenSad)
        .field("MatMouthSmile", &FaceControl::MatMouthSmile)
        .field("MatMouthSmugCat", &FaceControl::MatMouthSmugCat);
}
ZELK_REGISTER(FaceControl)

namespace {

// The values the scanner keeps on every scanner-aware material.
constexpr std::string_view kScannerProperties[] = {ScanMaterial::kScannerBounds, ScanMaterial::kShowInSquare,
                                                   ScanMaterial::kScannerOn};

// Writes one saved property back through the setter that fits its kind. Textures are not carried
// over.
void copy_property(const MaterialProperty& p, Material& to) {
    switch (p.kind) {
        case PropertyKind::Float: to.set_float(p.id, p.value.x); break;
        case PropertyKind::Int: to.set_int(p.id, p.integer); break;
        case PropertyKind::Vector: to.set_vector(p.id, p.value); break;
        case PropertyKind::Color: to.set_color(p.id, p.color()); break;
        case PropertyKind::Texture: break;
    }
}

}  // namespace

void FaceControl::start() { nextBlink = Time::time() + Random::range(blinkRange.x, blinkRange.y); }

void FaceControl::update() {
    if (!mouthOnly) Blink();
    Talk();
}

const AssetRef<Material>& FaceControl::ExpressionEyes() const {
    switch (currentExpression) {
        case Expr::Shocked: return MatEyeShocked;
        case Expr::Smug: return MatEyeSmugCat;
        case Expr::Worried: return MatEyeWorried;
        case Expr::Zapped: return MatEyeZapped;
        default: return MatEyeOpen;
    }
}

const AssetRef<Material>& FaceControl::RestingMouth() const {
    switch (currentExpression) {
        case Expr::Grinning: return MatMouthGrin;
        case Expr::Shocked:
        case Expr::Zapped: return MatMouthOpenSad;
        case Expr::Smiling: return MatMouthSmile;
        case Expr::Smug: return MatMouthSmugCat;
        default: return MatMouthFrown;
    }
}

void FaceControl::ChangeExpression(FacialExpressions expression) {
    // Stored first, because both lookups below read it.
    currentExpression = expression;
    ChangeMaterial(FaceMaterial::Eyes, ExpressionEyes());
    ChangeMaterial(FaceMaterial::Mouth, RestingMouth());
}

void FaceControl::StartStopTalking(bool talk) {
    // mouthClosed names the shape Talk shows next, not the one on screen, so speech starts from a
    // closed mouth and opens at the following step.
    mouthClosed = true;
    talking = talk;
    if (talk)
        nextTalk = Time::time();
    else
        ChangeMaterial(FaceMaterial::Mouth, RestingMouth());
}

void FaceControl::Blink() {
    // Zapped eyes hold still. A blink cut short by it is finished once the expression has changed
    // and nextBlink has passed.
    if (currentExpression == Expr::Zapped || Time::time() < nextBlink) return;
    const float now = Time::time();
    if (blinking) {
        ChangeMaterial(FaceMaterial::Eyes, ExpressionEyes());
        blinking = false;
        nextBlink = now + Random::range(blinkRange.x, blinkRange.y);
    } else {
        ChangeMaterial(FaceMaterial::Eyes, MatEyeClosed);
        blinking = true;
        // One timer serves both halves of the blink. With the defaults, eyes that close at 3.5 s
        // reopen on the first frame from 3.6 s and close again 3 to 4 s after that.
        nextBlink = now + blinkTime;
    }
}

void FaceControl::Talk() {
    if (!talking || Time::time() < nextTalk) return;
    const bool happy = currentExpression == Expr::Grinning || currentExpression == Expr::Smiling ||
                       currentExpression == Expr::Smug;
    // The closed mouth while talking is the resting one, except that Shocked closes to a frown.
    const AssetRef<Material>& closed = currentExpression == Expr::Shocked ? MatMouthFrown : RestingMouth();
    // Shocked rests on the open sad mouth and also opens to it, so it needs the frown to move at
    // all. Zapped uses the open sad mouth for both steps and keeps still.
    ChangeMaterial(FaceMaterial::Mouth, mouthClosed ? closed : (happy ? MatMouthOpenHappy : MatMouthOpenSad));
    mouthClosed = !mouthClosed;
    nextTalk = Time::time() + Random::range(talkingRange.x, talkingRange.y);
}

void FaceControl::ChangeMaterial(FaceMaterial slot, const AssetRef<Material>& material) {
    if (mouthOnly && slot != FaceMaterial::Mouth) return;
    if (!meshRend || !material) return;  // an unauthored material leaves the slot as it is
    // A mouthOnly renderer keeps its mouth in slot 0; otherwise the enum value is the slot, so
    // Mouth is 1.
    const size_t index = mouthOnly ? 0 : static_cast<size_t>(slot);
    // Copies, not pointers: the new instance may be made in the old one's place.
    std::array<MaterialProperty, std::size(kScannerProperties)> kept;
    size_t count = 0;
    // A slot past the end has no old material to copy from, and properties the old one lacks are
    // skipped, so count can stay below three.
    if (index < meshRend->material_count())
        if (const Material* old = meshRend->material(index))
            for (std::string_view name : kScannerProperties)
                if (const MaterialProperty* p = old->find(name)) kept[count++] = *p;
    meshRend->set_shared_material(index, material);
    // Fetched again after the swap, since the values must go into the material now in the slot.
    if (Material* now = meshRend->material(index))
        for (size_t i = 0; i < count; ++i) copy_property(kept[i], *now);
}

}  // namespace zelk
