#pragma once
// An alien pod full of fluid holding a captive: a release frees the captive, drains the fluid and
// swings the door open.
#include "characters/Triggerable.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"

namespace zelk {

class Abductee;

class AlienPod : public Triggerable {
public:
    ZELK_COMPONENT(AlienPod)

    engine::Ref<Abductee> abductee;
    engine::Ref<engine::SceneObject> door;
    engine::Ref<engine::SceneObject> fluid;
    float drainTime = 0.5f;
    float doorOpenTime = 0.5f;
    engine::Vec3 drainedScale{1, 1, 0};
    // The door swings from the closed to the open Euler angles as authored: the two are 180° apart
    // about the door's axis, which a shortest-path blend could turn either way.
    engine::Vec3 doorClosedEuler{90, 0, 0};
    engine::Vec3 doorOpenEuler{90, 0, 180};
    engine::Quat doorClosedRotation{};
    engine::Quat doorOpenRotation{};
    int releases = 0;

    void Trigger() override;
    void ResetTrigger() override { Trigger(); }

    static engine::Quat DoorRotation(engine::Vec3 closedEuler, engine::Vec3 openEuler, float t);

protected:
    void start() override { SetUp(); }

private:
    void SetUp();
    engine::Routine Release();

    bool setUp = false;
};

}  // namespace zelk
