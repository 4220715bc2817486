#pragma once
// Doors that level events open (Trigger) and close (ResetTrigger). One motion routine per door reads
// the wanted state every frame, so an opposite call mid-motion reverses it from where it is.
#include <vector>

#include "characters/Triggerable.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"

namespace zelk {

class AudioClipInfo;

// What the four kinds share: the wanted state, the motion and its timer.
class DoorMotion : public Triggerable {
public:
    ZELK_COMPONENT(DoorMotion)

    bool trigger = false;
    bool running = false;
    float timer = 0;  // 0 closed, duration open

    void Trigger() override;
    void ResetTrigger() override;
    bool Opening() const;

protected:
    void start() override { RecordStart(); }
    virtual float Duration() const = 0;
    virtual AudioClipInfo* OpenSound() const = 0;
    // Takes the closed pose; called once, at the first frame or at a trigger that comes earlier.
    virtual void RecordClosed() = 0;
    virtual void Apply(float t) = 0;

private:
    void RecordStart();
    void StartMotion();
    engine::Routine Motion();

    bool startRecorded = false;
};

class Door : public DoorMotion {
public:
    ZELK_COMPONENT(Door)

    engine::Vec3 triggerEuler{};
    engine::Quat triggerRotation{};
    engine::Quat resetRotation{};
    float rotationTime = 0.5f;

protected:
    float Duration() const override { return rotationTime; }
    AudioClipInfo* OpenSound() const override;
    void RecordClosed() override;
    void Apply(float t) override;
};

class DoorSphincter : public DoorMotion {
public:
    ZELK_COMPONENT(DoorSphincter)

    float openTime = 0.5f;
    engine::Vec3 closedScale{1, 1, 1};
    engine::Vec3 openScale{0, 1, 1};
    std::vector<engine::Ref<engine::SceneObject>> doors;

protected:
    float Duration() const override { return openTime; }
    AudioClipInfo* OpenSound() const override;
    void RecordClosed() override {}
    void Apply(float t) override;
};

class DoorsElevator : public DoorMotion {
public:
    ZELK_COMPONENT(DoorsElevator)

    float openTime = 0.5f;
    std::vector<engine::Ref<engine::SceneObject>> doors;
    std::vector<engine::Vec3> openPosition{{1.1f, 0, 0}, {-1.1f, 0, 0}};
    std::vector<engine::Vec3> closedPositions;
    std::vector<engine::Vec3> openPositions;

protected:
    float Duration() const override { return openTime; }
    AudioClipInfo* OpenSound() const override;
    void RecordClosed() override;
    void Apply(float t) override;
};

class GameshowDoor : public DoorMotion {
public:
    ZELK_COMPONENT(GameshowDoor)

    float openTime = 0.5f;
    engine::Vec3 openPosition{0, -2.5f, 0};
    engine::Vec3 closedWorldPosition{};
    engine::Vec3 openWorldPosition{};

protected:
    float Duration() const override { return openTime; }
    AudioClipInfo* OpenSound() const override;
    void RecordClosed() override;
    void Apply(float t) override;
};

}  // namespace zelk
