// Doors: one motion at a time that follows the wanted state, and the closed pose taken in time.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Time.h"
#include "engine/external/Services.h"
#include "presentation/AudioManager.h"
#include "props/Door.h"
#include "tests/characters/CharacterFixture.h"

namespace zelk::test {
namespace {

using namespace engine;

// Adds an AudioManager to the level that the base fixture sets up first. The tests do not hand it
// to the doors; they read its clip fields to learn whether a door played its sound, and pulses()
// counts the recorded haptics events.
class Doors : public LevelWithPlayer {
protected:
    void SetUp() override {
        LevelWithPlayer::SetUp();
        audio = &world().create("Audio").add_component<AudioManager>();
    }
    size_t pulses() const { return Services::events().of("haptics").size(); }
    AudioManager* audio = nullptr;
};

TEST_F(Doors, OpensToItsWorldRotationWhateverItsParentAndRunsOneMotionForTwoTriggers) {
    SceneObject& frame = world().create("Frame");
    // The frame is turned by 45 degrees, so an angle applied relative to the parent would end at
    // 135 degrees instead of 90.
    frame.transform().set_rotation(Quat::euler(0, 45, 0));
    Door& door = world().create("Door", &frame).add_component<Door>();
    door.triggerEuler = {0, 90, 0};
    frames(1);

    door.Trigger();
    door.Trigger();
    EXPECT_TRUE(audio->doorOpenSFX.has_played());
    EXPECT_EQ(pulses(), 2u);
    seconds(0.25f);
    // Each trigger gave a pulse, yet the timer gained only the 0.25 s that passed; two motions
    // would have taken it to about 0.5.
    EXPECT_NEAR(door.timer, 0.25f, 0.02f) << "one motion, not two adding up";
    EXPECT_TRUE(door.running);
    seconds(0.3f);
    EXPECT_FALSE(door.running);
    // 0.55 s have passed, so the timer is held at the full 0.5 s and does not run on.
    EXPECT_FLOAT_EQ(door.timer, 0.5f);
    EXPECT_LT(angle(door.transform().rotation(), Quat::euler(0, 90, 0)), 0.01f);
}

TEST_F(Doors, AResetMidOpeningReversesFromWhereItIs) {
    Door& door = world().create("Door").add_component<Door>();
    door.triggerEuler = {0, 90, 0};
    frames(1);
    door.Trigger();
    seconds(0.2f);
    const float reached = angle(door.transform().rotation(), Quat::identity());
    // 0.2 s of 0.5 s along 90 degrees is 36. One frame is 3 degrees, so the slack of 4 covers the
    // extra step made inside Trigger().
    EXPECT_NEAR(reached, 36, 4);
    door.ResetTrigger();
    frames(1);
    EXPECT_LT(angle(door.transform().rotation(), Quat::identity()), reached) << "turned back at once";
    seconds(0.2f);  // the 13 frames it spent opening, counting the step made by Trigger() itself
    frames(1);      // and the frame that finds it closed
    EXPECT_FALSE(door.running) << "closed in the time it had opened";
    EXPECT_EQ(door.timer, 0);
    EXPECT_LT(angle(door.transform().rotation(), Quat::identity()), 0.01f);
}

TEST_F(Doors, AResetOnAClosedDoorEndsAtOnceSilently) {
    Door& door = world().create("Door").add_component<Door>();
    door.triggerEuler = {0, 90, 0};
    frames(1);
    // The door is already closed, so the motion ends within the call and no frame has to run
    // before the checks.
    door.ResetTrigger();
    EXPECT_FALSE(door.running);
    EXPECT_EQ(door.timer, 0);
    EXPECT_FALSE(audio->doorOpenSFX.has_played());
    EXPECT_EQ(pulses(), 0u);
    EXPECT_LT(angle(door.transform().rotation(), Quat::identity()), 0.01f);
}

// Each kind, fired in the frame it was made (before its first frame), takes its closed pose first
// and reaches its open pose; a duration of zero snaps without dividing by it.
struct KindCase {
    const char* name;
    // Adds the door to root, with its leaves if it has any, and sets the field that holds its
    // duration.
    std::function<DoorMotion&(World&, SceneObject& root, float duration)> make;
    std::function<float(SceneObject& root)> openness;  // 0 closed, 1 open
    AudioClipInfo AudioManager::*sound;
};

TEST_F(Doors, EveryKindFiredBeforeItsFirstFrameKeepsItsClosedPose) {
    const KindCase cases[] = {
        {"Door",
         [](World&, SceneObject& root, float d) -> DoorMotion& {
             // The root stands at a yaw of 30 and opens to 90, so the angle turned away from 30,
             // divided by 60, runs from 0 to 1.
             Door& door = root.add_component<Door>();
             door.triggerEuler = {0, 90, 0};
             door.rotationTime = d;
             return door;
         },
         [](SceneObject& root) { return angle(root.transform().rotation(), Quat::euler(0, 30, 0)) / 60; },
         &AudioManager::doorOpenSFX},
        {"DoorSphincter",
         [](World& w, SceneObject& root, float d) -> DoorMotion& {
             DoorSphincter& door = root.add_component<DoorSphincter>();
             // The second entry is unset and has to be skipped. The leaf shrinks from scale 1 to
             // 0, so openness is 1 minus its scale.
             door.doors = {&w.create("Leaf", &root), {}};
             door.openTime = d;
             return door;
         },
         [](SceneObject& root) { return 1 - root.children()[0]->transform().local_scale().x; },
         &AudioManager::alienDoorOpenSFX},
        {"DoorsElevator",
         [](World& w, SceneObject& root, float d) -> DoorMotion& {
             DoorsElevator& door = root.add_component<DoorsElevator>();
             // Three leaves for two offsets, one of them unset: the extra leaf stays put.
             door.doors = {&w.create("Left", &root), {}, &w.create("Extra", &root)};
             door.openTime = d;
             return door;
         },
         [](SceneObject& root) {
             // The unset entry makes no object, so children()[1] is the extra leaf; it must be at
             // the root's position both open and closed.
             EXPECT_NEAR(length(root.children()[1]->transform().position() - Vec3{0, 0, 5}), 0, 1e-4f);
             // The leaf turns with the door's frame: +x is -z at a yaw of 90.
             return length(root.children()[0]->transform().position() - Vec3{0, 0, 5}) / 1.1f;
         },
         &AudioManager::doorOpenSFX},
        {"GameshowDoor",
         [](World&, SceneObject& root, float d) -> DoorMotion& {
             // Opens by sinking 2.5 units; the root starts at height 0, so its height alone gives
             // the openness.
             GameshowDoor& door = root.add_component<GameshowDoor>();
             door.openTime = d;
             return door;
         },
         [](SceneObject& root) { return -root.transform().position().y / 2.5f; },
         &AudioManager::alienDoorOpenSFX},
    };
    for (const KindCase& c : cases) {
        for (float duration : {0.5f, 0.0f}) {
            SCOPED_TRACE(std::string(c.name) + " over " + std::to_string(duration) + " s");
            // Clears the clip's state, since an earlier round, or another kind with the same clip,
            // has already played it.
            audio->*c.sound = AudioClipInfo{};
            SceneObject& root = world().create(c.name);
            // Set before the door is added, as this is the closed pose it has to return to.
            root.transform().set_pose({0, 0, 5}, c.name == std::string("Door") ? Quat::euler(0, 30, 0) : Quat::euler(0, 90, 0));
            DoorMotion& door = c.make(world(), root, duration);
            // No frame has run since the door was made, so the closed pose has to be taken within
            // this call, before anything moves; otherwise the reset below would end in the wrong
            // place.
            door.Trigger();  // before its first frame
            EXPECT_TRUE((audio->*c.sound).has_played());
            seconds(0.6f);
            EXPECT_NEAR(c.openness(root), 1, 1e-3f);
            EXPECT_FALSE(door.running);
            door.ResetTrigger();
            seconds(0.6f);
            EXPECT_NEAR(c.openness(root), 0, 1e-3f) << "closes to where it stood before the trigger";
            // Removes this door before the next round makes one of the same kind.
            world().destroy(root);
            frames(1);
        }
    }
}

}  // namespace
}  // namespace zelk::test
