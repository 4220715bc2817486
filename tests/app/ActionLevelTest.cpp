// The shipped action level from the start to the end of the rescue: the gun in hand, both aliens
// zapped (the first one's ladder topples), then the rescue walk frees the pods' and the UFO's
// captives, each counted a quarter second after it is freed, and the level is won.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "characters/Abductee.h"
#include "characters/AlienPod.h"
#include "characters/Character.h"
#include "characters/PlayerCharacter.h"
#include "characters/UFOAbductor.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "presentation/AudioManager.h"
#include "props/Door.h"
#include "props/LadderFall.h"
#include "tests/app/ShippedLevel.h"

namespace zelk::test {
namespace {

using namespace engine;

template <class T>
T* part(ShippedLevel& level, const std::string& path) {
    SceneObject* o = level.world().find(path);
    return o ? o->get_component<T>() : nullptr;
}

class ActionLevel : public ::testing::Test {
protected:
    void zap(const std::string& alien) {
        Character* c = part<Character>(level, alien);
        ASSERT_NE(c, nullptr) << alien;
        const Vec3 finger = level.camera()->world_to_screen_point(LevelControl::AimPoint(*c));
        level.input->press(finger.x, finger.y);
        level.frames(1);
        level.input->release();
        level.frames(1);
    }
    ShippedLevel level{"scenes/level-action-01.json"};
};

TEST_F(ActionLevel, ZapsTheAliensThenRescuesEveryCaptive) {
    ASSERT_TRUE(level.play());
    EXPECT_EQ(GameControl::currentMode(), GameMode::Shooting) << "the gun is in hand from the start";
    LevelControl* run = GameControl::CurrentLevel();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(run->isActionLevel);

    // The ladder topples once its holder is zapped and fires its trigger part way down.
    LadderFall* ladder = part<LadderFall>(level, "Props/Ladder");
    ASSERT_NE(ladder, nullptr);
    zap("Crowd/Alien 1");
    bool firedWhileFalling = false;
    for (int i = 0; i < 60 * 4 && !ladder->fallen; ++i) {
        level.frames(1);
        firedWhileFalling |= ladder->triggered && !ladder->fallen;
    }
    EXPECT_TRUE(ladder->fallen);
    EXPECT_TRUE(firedWhileFalling);
    EXPECT_NE(run->levelPlayer->current_route(), &run->levelPlayer->rescueRoute) << "one alien is left";

    zap("Crowd/Alien 2");
    level.frames(70);
    ASSERT_EQ(run->levelPlayer->current_route(), &run->levelPlayer->rescueRoute) << "the last alien zapped starts the rescue walk";

    // Follow the walk frame by frame, noting when each captive is freed and counted.
    struct Watch {
        const char* path;
        Abductee* captive = nullptr;
        uint64_t freed = 0, counted = 0;
    };
    Watch captives[] = {{"Rescue/Pod West/Captive West"}, {"Rescue/Pod East/Captive East"}, {"Rescue/Beam Spot/Captive Beam"}};
    for (Watch& w : captives) {
        w.captive = part<Abductee>(level, w.path);
        ASSERT_NE(w.captive, nullptr) << w.path;
    }
    AlienPod* pod = part<AlienPod>(level, "Rescue/Pod West");
    UFOAbductor* ufo = part<UFOAbductor>(level, "Rescue/UFO");
    DoorsElevator* lift = part<DoorsElevator>(level, "Props/Lift Doors");
    ASSERT_TRUE(pod && ufo && lift);
    const float ufoHeight = ufo->transform().position().y;
    float liftMost = 0;
    bool liftReversed = false;
    int counter = run->rescueCounter;
    bool doorSoundBeforeOpen = true;

    for (int i = 0; i < 60 * 40 && GameControl::currentMode() != GameMode::Waiting; ++i) {
        const bool podDoorClosed = angle(pod->door->transform().local_rotation(), pod->doorClosedRotation) < 0.01f;
        level.frames(1);
        const uint64_t frame = Time::frame_count();
        for (Watch& w : captives) {
            if (!w.freed && w.captive->rescued) w.freed = frame;
            if (!w.counted && w.captive->counted) w.counted = frame;
        }
        if (podDoorClosed && angle(pod->door->transform().local_rotation(), pod->doorClosedRotation) > 0.01f)
            doorSoundBeforeOpen = AudioManager::inst && AudioManager::inst->alienDoorOpenSFX.has_played();
        liftMost = std::max(liftMost, lift->timer);
        liftReversed |= lift->running && !lift->trigger && lift->timer > 0;
        EXPECT_GE(run->rescueCounter, counter);
        counter = run->rescueCounter;
    }
    EXPECT_EQ(GameControl::currentMode(), GameMode::Waiting) << "the rescue walk ended the level";
    for (const Watch& w : captives) {
        SCOPED_TRACE(w.path);
        ASSERT_NE(w.freed, 0u);
        EXPECT_NEAR(static_cast<double>(w.counted - w.freed), 15, 1) << "counted 0.25 s after it was freed";
        EXPECT_TRUE(w.captive->landed);
    }
    EXPECT_EQ(run->rescueCounter, 3);

    // The pod drained and opened with its sound; the UFO climbs away, its beam shrinking.
    EXPECT_EQ(pod->fluid->transform().local_scale(), (Vec3{1, 1, 0}));
    EXPECT_LT(angle(pod->door->transform().local_rotation(), pod->doorOpenRotation), 0.01f);
    EXPECT_TRUE(doorSoundBeforeOpen);
    EXPECT_GT(ufo->transform().position().y, ufoHeight + 5);
    EXPECT_LT(ufo->beam->transform().local_scale().x, 0.01f);

    // The lift doors, opened from a waypoint and reset before they were open, closed from there.
    EXPECT_TRUE(liftReversed);
    EXPECT_GT(liftMost, 0);
    EXPECT_LT(liftMost, lift->openTime);
    EXPECT_EQ(lift->timer, 0);
}

}  // namespace
}  // namespace zelk::test
