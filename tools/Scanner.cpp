#include "tools/Scanner.h"

#include "engine/camera/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "engine/math/Scalar.h"
#include "engine/render/Material.h"
#include "game/LevelControl.h"
#include "presentation/AudioManager.h"

namespace zelk {

using namespace engine;

void Scanner::reflect(Fields<Scanner>& f) {
    f.state("handleOffset", &Scanner::handleOffset)
        .state("bottomCornerOffset", &Scanner::bottomCornerOffset)
        .state("topCornerOffset", &Scanner::topCornerOffset)
        .state("targetPos", &Scanner::targetPos)
        .field("lagTotal", &Scanner::lagTotal)
        .state("lagTimer", &Scanner::lagTimer)
        .state("startPos", &Scanner::startPos)
        .state("screenOn", &Scanner::screenOn)
        .state("screenChanging", &Scanner::screenChanging)
        .field("screenChangeTotal", &Scanner::screenChangeTotal)
        .field("screenMeshRend", &Scanner::screenMeshRend)
        .field("jammedGOs", &Scanner::jammedGOs)
        .state("screenOnFloatID", &Scanner::screenOnFloatID);
}
ZELK_REGISTER(Scanner)

void Scanner::on_enable() {
    // A screen routine stopped with its object leaves the guard set; clear it so the next change
    // animates again.
    if (!screenRoutine.running()) screenChanging = false;
    Ref<Scanner> self = this;
    listener = GameControl::OnScannerUpdate.add([self](bool on, Vec4 bounds) {
        if (self) self->OnScannerUpdate(on, bounds);
    });
}

void Scanner::on_disable() {
    GameControl::OnScannerUpdate.remove(listener);
    listener = 0;
}

void Scanner::OnScannerUpdate(bool scannerOn, Vec4) {
    if (scannerOn == screenOn) return;  // the broadcast comes every frame of a drag
    screenOn = scannerOn;
    if (AudioManager* audio = AudioManager::inst.get())
        AudioManager::PlaySingleSound(screenOn ? audio->scannerOutSFX : audio->scannerAwaySFX, false);
    // A running routine reads screenOn every frame and turns round by itself.
    if (!screenChanging) screenRoutine = start_routine(ScreenOnOff());
}

void Scanner::SetScannerFirstTouch() {
    startPos = transform().position();
    lagTimer = 0;
}

Vec4 Scanner::SetScannerPos(Vec3 inputPos) {
    targetPos = inputPos + handleOffset;
    Vec3 pos = targetPos;
    if (lagTimer < lagTotal) {
        lagTimer += Time::delta();
        pos = startPos + (targetPos - startPos) * clamp01(lagTimer / lagTotal);
    }
    Transform& t = transform();
    t.set_position(pos);
    if (GameControl::activeCamera)
        t.set_rotation(Quat::look_rotation(pos - GameControl::activeCamera->transform().position(), Vec3::up()));
    LevelControl* level = GameControl::CurrentLevel();
    if (!level || !level->toolCam) return {};
    const Quat rot = t.rotation();
    const Vec3 bottom = level->toolCam->world_to_viewport_point(pos + rot * bottomCornerOffset);
    const Vec3 top = level->toolCam->world_to_viewport_point(pos + rot * topCornerOffset);
    return {bottom.x, bottom.y, top.x, top.y};
}

void Scanner::SetScreenAmount(float amount) {
    if (!screenMeshRend) return;
    // The last step of a run may overshoot by a frame's time; the float stays within 0..1.
    if (Material* m = screenMeshRend->material(0)) m->set_float(screenOnFloatID, clamp01(amount));
}

Routine Scanner::ScreenOnOff() {
    screenChanging = true;
    float t = 0;
    LevelControl* level = GameControl::CurrentLevel();
    if (level && level->ScannerJammed()) {
        for (const Ref<SceneObject>& o : jammedGOs)
            if (o) o->set_active(screenOn);
    } else {
        // A jam that ended while the screen was on must not leave its display up.
        for (const Ref<SceneObject>& o : jammedGOs)
            if (o && o->active_self()) o->set_active(false);
        if (!screenOn) t = screenChangeTotal;
        // A zero switch time jumps straight to the end rather than dividing by it.
        while (screenChangeTotal > 0 && t >= 0 && t <= screenChangeTotal) {
            t += screenOn ? Time::delta() : -Time::delta();
            SetScreenAmount(t / screenChangeTotal);
            co_await NextFrame{};
        }
        SetScreenAmount(screenOn ? 1.0f : 0.0f);
    }
    if (AudioManager* audio = AudioManager::inst.get()) {
        if (screenOn)
            AudioManager::PlayLoop(audio->scanLoopSFX);
        else
            AudioManager::StopLoop();
    }
    screenChanging = false;
}

}  // namespace zelk
