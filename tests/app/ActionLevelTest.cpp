// The shipped action level from the start to the campaign map: the gun in hand, the aliens zapped
// (the first one's ladder topples, the third rides the car), then the rescue walk frees the pods'
// and the UFO's captives, each counted a quarter second after it is freed; the level is won, the
// front door opens and the map liberates the zone's district. A zapped citizen sets the alarm off.
// Played as the campaign's last district, the victory ends the game and the next level is the first.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "characters/Abductee.h"
#include "characters/AlienPod.h"
#include "characters/Character.h"
#include "characters/PlayerCharacter.h"
#include "characters/UFOAbductor.h"
#include "campaign/MapControl.h"
#include "campaign/MapTileControl.h"
#include "engine/external/EventLog.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/GameControl.h"
#include "game/LevelControl.h"
#include "presentation/AudioManager.h"
#include "props/Door.h"
#include "props/LadderFall.h"
#include "props/MovingCar.h"
#include "presentation/UINumberUpdateAndAnim.h"
#include "presentation/UITransition.h"
#include "tests/app/ShippedLevel.h"

namespace zelk::test {
namespace {

using namespace engine;

template <class T>
T* part(ShippedLevel& level, const std::string& path) {
    SceneObject* o = level.world().find(path);
    return o ? o->get_component<T>() : nullptr;
}

// A tap on a character where the player sees it.
void zap(ShippedLevel& level, const std::string& path) {
    Character* c = part<Character>(level, path);
    ASSERT_NE(c, nullptr) << path;
    const Vec3 finger = level.camera()->world_to_screen_point(LevelControl::AimPoint(*c));
    level.input->press(finger.x, finger.y);
    level.frames(1);
    level.input->release();
    level.frames(1);
}

// Frames until `done` holds, at most `seconds` of them; false when it never did.
template <class F>
bool play_until(ShippedLevel& level, float seconds, F done) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) level.frames(1);
    return done();
}

// The rider is zapped once the car has stopped at the crossing, in front of the player.
void zap_the_rider(ShippedLevel& level) {
    MovingCar* car = part<MovingCar>(level, "Props/Car");
    ASSERT_NE(car, nullptr);
    const Vec3 stop = level.world().find("Props/Car Route/Car Stop")->transform().position();
    ASSERT_TRUE(play_until(level, 30, [&] { return car->transform().position() == stop; }));
    level.frames(10);
    zap(level, "Props/Car/Body/Alien 3");
}

// Zaps every alien and waits for the end of the rescue walk.
void win(ShippedLevel& level) {
    zap(level, "Crowd/Alien 1");
    zap(level, "Crowd/Alien 2");
    zap_the_rider(level);
    ASSERT_TRUE(play_until(level, 60, [] { return GameControl::currentMode() == GameMode::Waiting; }));
}

bool shown(const Ref<UITransition>& panel) { return panel && panel->object().active_self(); }

bool sent(const std::string& call, const std::string& text) {
    for (const auto& e : Services::events().of("analytics"))
        if (e.call == call && e.args.find(text) != std::string::npos) return true;
    return false;
}

class ActionLevel : public ::testing::Test {
protected:
    void zap(const std::string& alien) { test::zap(level, alien); }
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
    EXPECT_NE(run->levelPlayer->current_route(), &run->levelPlayer->rescueRoute) << "the rider is left";
    DoorMotion* frontDoor = part<DoorMotion>(level, "Props/Front Door");
    ASSERT_NE(frontDoor, nullptr);
    EXPECT_FALSE(frontDoor->trigger) << "closed behind the player on the way in";

    // The alien riding the car is hit where the car took it, and lies on the car as it drives on.
    Character* rider = part<Character>(level, "Props/Car/Body/Alien 3");
    ASSERT_NE(rider, nullptr);
    zap_the_rider(level);
    EXPECT_TRUE(rider->IsDead()) << "the tap found the rider's hit volume on the car";
    const float riderAt = rider->transform().position().x;
    level.frames(70);
    ASSERT_EQ(run->levelPlayer->current_route(), &run->levelPlayer->rescueRoute) << "the last alien zapped starts the rescue walk";
    EXPECT_TRUE(frontDoor->trigger) << "the street is safe: the front door opens";
    ASSERT_TRUE(play_until(level, 5, [&] { return !rider || rider->transform().position().x > riderAt + 1; }));
    EXPECT_EQ(rider->object().parent(), level.world().find("Props/Car/Body")) << "carried on the car";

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
    EXPECT_FALSE(level.world().find("Props/Alarm")->active_self()) << "no citizen was hurt";

    // The victory shows the campaign map: the district of the zone played fills, the count steps up.
    UIControl* ui = UIControl::inst.get();
    MapControl* map = run->mapControl.get();
    ASSERT_TRUE(ui && map);
    ASSERT_TRUE(play_until(level, 5, [&] { return map->object().active_self(); }));
    EXPECT_EQ(map->highlightNo, 0) << "level number 0 is in zone 0";
    MapTileControl* district = map->HighlightedMapTile();
    ASSERT_NE(district, nullptr);
    EXPECT_EQ(ui->districtNameText->text, district->tileName);
    EXPECT_TRUE(shown(ui->winRewardUI_TopActionA));
    level.frames(30);
    EXPECT_TRUE(district->liberating());
    ASSERT_TRUE(play_until(level, 8, [&] { return shown(ui->winRewardUI_NextLevel); }));
    EXPECT_EQ(ui->totalRescuedNumber->numberText->text, "3") << "none before this district, 3 rescued here";
    EXPECT_EQ(GameControl::inst->totalRescued, district->rescuedThisLevel);
    EXPECT_FALSE(shown(ui->winRewardUI_LastLevelComplete));
    EXPECT_FALSE(sent("design_event", "Game Completed"));
}

TEST_F(ActionLevel, AZappedCitizenSetsTheAlarmOff) {
    ASSERT_TRUE(level.play());
    SceneObject* alarm = level.world().find("Props/Alarm");
    ASSERT_NE(alarm, nullptr);
    EXPECT_FALSE(alarm->active_self());
    zap("Crowd/Citizen 3");
    level.frames(2);
    EXPECT_TRUE(alarm->active_self());
    EXPECT_TRUE(play_until(level, 3, [] { return UIControl::inst && shown(UIControl::inst->loseUI); })) << "the level is lost";
}

// The campaign as a player meets its last district: the funnel is made 24 levels long with the
// action level last, and the progress says 23 levels are done.
class LastDistrict : public ::testing::Test {
protected:
    static constexpr int kActionScene = 8;  // build index 9
    static constexpr int kFirstScene = 1;   // level-01, build index 2

    void SetUp() override {
        // The splash on its own loads nothing; the main scene then replaces it as the game loads it.
        engine::SceneManager& scenes = level.world().extension<engine::SceneManager>();
        scenes.load_build_list();
        ASSERT_NE(scenes.load_async(1, engine::LoadMode::Single), nullptr);
        // The sequencer reads its funnel and progress when it starts, the frame after the main
        // scene wakes.
        ASSERT_TRUE(play_until(level, 5, [] { return static_cast<bool>(GameControl::inst); }));
        ASSERT_TRUE(GameControl::inst->levelManager);
        LevelManager& sequencer = *GameControl::inst->levelManager;
        for (LevelFunnel& f : sequencer.levelFunnels) {
            f.sceneNumbers.assign(24, kFirstScene + 1);
            f.sceneNumbers.front() = kFirstScene;
            f.sceneNumbers.back() = kActionScene;
        }
        sequencer.totalLevelsCompleted = 23;
        level.frames(95);
    }

    ShippedLevel level{"scenes/splash.json"};
};

TEST_F(LastDistrict, TheLastDistrictEndsTheCampaignAndTheNextLevelIsTheFirst) {
    ASSERT_EQ(LevelManager::CurrentLevelNo(), 23);
    ASSERT_TRUE(level.play());
    ASSERT_TRUE(GameControl::CurrentLevel()->isActionLevel);
    win(level);

    UIControl* ui = UIControl::inst.get();
    ASSERT_NE(ui, nullptr);
    // From the seventh level on, the run's one rating prompt comes first; the player declines it.
    ASSERT_TRUE(play_until(level, 15, [&] { return shown(ui->ratingUI_A); }));
    EXPECT_TRUE(shown(ui->winRewardUI_LastLevelComplete));
    ui->RatingButtons(-1);
    ASSERT_TRUE(play_until(level, 5, [&] { return shown(ui->winRewardUI_Restart); }));
    MapControl* map = GameControl::CurrentLevel()->mapControl.get();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->highlightNo, 3);
    EXPECT_TRUE(map->isLastLevel());
    EXPECT_EQ(ui->districtNameText->text, map->HighlightedMapTile()->tileName);
    EXPECT_TRUE(shown(ui->winRewardUI_LastLevelComplete));
    EXPECT_TRUE(sent("design_event", "Game Completed"));
    EXPECT_FALSE(shown(ui->winRewardUI_NextLevel)) << "the restart takes the coin panel's place";

    engine::Button* restart = ui->winRewardUI_Restart->object().get_component_in_children<engine::Button>();
    ASSERT_NE(restart, nullptr);
    restart->click();
    ASSERT_TRUE(play_until(level, 10, [] {
        LevelControl* next = GameControl::CurrentLevel();
        return next && !next->isActionLevel && LevelManager::SceneLoaded();
    }));
    EXPECT_EQ(LevelManager::CurrentLevelNo(), 0) << "after the last level the campaign starts over";
    EXPECT_EQ(GameControl::inst->levelManager->totalLevelsCompleted, 24);
    EXPECT_NE(level.world().find("Crowd/Citizen 4"), nullptr) << "the first level's street";
    EXPECT_EQ(level.world().find("Props/Car"), nullptr) << "the action level is gone";
}

}  // namespace
}  // namespace zelk::test
