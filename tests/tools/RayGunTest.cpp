// The ray gun: firing in the laser and zap styles, its pools, and falling back when its
// templates are missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Transform.h"
#include "presentation/AudioManager.h"
#include "tests/tools/GunFixture.h"
#include "tools/LazerScript.h"
#include "tools/RayGun.h"

namespace zelk::test {
namespace {

using namespace engine;

// A constant tone of 4800 samples at 48000 per second, so 0.1 s long.
AssetRef<AudioClip> clip(const std::string& name) {
    return AssetRef<AudioClip>(std::shared_ptr<const AudioClip>(
        AudioClip::from_samples(name, std::vector<float>(4800, 0.25f), 1, 48000)));
}

// The sound set here is the shared zap sound, which a gun without a gunSound of its own is
// expected to play.
class Gun : public GunFixture {
protected:
    void SetUp() override {
        make_game();
        audio = &world().create("Audio").add_component<AudioManager>();
        audio->zap1SFX = AudioClipInfo(clip("zap"), 0.4f, 128, 0);
    }
    // Counts the one-shot voices the mixer holds at this moment, matched by the clip object and
    // not by its name. Tests ask right after the shot, without letting time pass.
    size_t plays(const AudioClipInfo& sound) {
        size_t n = 0;
        for (const Voice& v : Mixer::of(world()).voices()) n += v.one_shot && v.clip.get() == sound.audioClip.get();
        return n;
    }
    // A gun at (1, 2, 3) pointing along +x.
    RayGun& placed(RayGun& gun) {
        gun.transform().set_pose({1, 2, 3}, Quat::euler(0, 90, 0));
        return gun;
    }
    AudioManager* audio = nullptr;
};

TEST_F(Gun, LaserStyleFiresFromTheMuzzleAlongTheGunAndReAimsWithoutRestarting) {
    RayGun& gun = placed(make_gun(true));
    gun.gunSound = AudioClipInfo(clip("shot"), 0.5f, 32, 0);
    ASSERT_NE(gun.lazer(), nullptr);
    // The style decides what is built: a laser gun has one laser and no pools, a zap gun has pools
    // and no laser.
    EXPECT_TRUE(gun.zaps().empty()) << "a laser gun builds no pools";
    EXPECT_FALSE(gun.IsFiring());

    // The first argument is the range, measured from the muzzle: from x = 1.5 the beam ends at
    // 5.5. The far-off target would show at once if it were used.
    gun.StartShooting(4, Vec3{-50, -50, -50});  // the target is not used
    EXPECT_TRUE(gun.IsFiring());
    EXPECT_EQ(gun.lazer()->start_pos(), (Vec3{1.5f, 2, 3}));
    EXPECT_EQ(gun.lazer()->end_pos(), (Vec3{5.5f, 2, 3}));
    EXPECT_EQ(plays(gun.gunSound), 1u);
    // The gun's own sound replaces the shared one instead of being played on top of it.
    EXPECT_EQ(plays(audio->zap1SFX), 0u);

    seconds(0.5f);
    // Turned to face +z, the muzzle moves to z = 3.5, and the new range of 2 ends the beam at 5.5.
    gun.transform().set_rotation(Quat::euler(0, 0, 0));
    gun.LazerAimChangedWhileFiring(2);
    EXPECT_EQ(gun.lazer()->start_pos(), (Vec3{1, 2, 3.5f}));
    EXPECT_EQ(gun.lazer()->end_pos(), (Vec3{1, 2, 5.5f}));
    // In all 1.1 s since the shot, past the laser's 1 s. If aiming again had restarted it, it
    // would still be firing after these 0.6 s.
    seconds(0.6f);
    EXPECT_FALSE(gun.IsFiring()) << "re-aiming keeps the run's timing";
}

// Each pool holds two copies and moves its index on before handing one out, so the order is 1, 0,
// 1. The third shot comes before the first has faded and must take over a copy that is still
// showing.
TEST_F(Gun, ZapStyleHandsOutPooledCopiesInTurnStretchedFromTheMuzzle) {
    RayGun& gun = placed(make_gun(false));
    ASSERT_EQ(gun.zaps().size(), 2u);
    ASSERT_EQ(gun.explosions().size(), 2u);
    for (const auto& z : gun.zaps()) EXPECT_FALSE(z->active_self());
    SceneObject* first = gun.zaps()[0].get();
    SceneObject* second = gun.zaps()[1].get();

    gun.StartShooting(10, {});
    EXPECT_TRUE(second->active_self()) << "the first shot uses copy 1";
    EXPECT_FALSE(first->active_self());
    EXPECT_EQ(second->parent(), nullptr) << "detached, so it stays where it was fired";
    EXPECT_EQ(second->transform().position(), (Vec3{1.5f, 2, 3}));
    EXPECT_EQ(second->transform().forward(), Vec3::right());
    EXPECT_EQ(plays(audio->zap1SFX), 1u);

    gun.StartShooting(2, {});
    EXPECT_TRUE(first->active_self());
    // The length of the shot becomes the z scale, so a range of 2 stretches the zap to 2.
    EXPECT_EQ(first->transform().local_scale().z, 2.0f);
    gun.StartShooting(7, {});
    EXPECT_TRUE(second->active_self()) << "the third shot reuses copy 1";
    EXPECT_EQ(second->transform().local_scale().z, 7.0f) << "its effect restarted from the new shot";
    EXPECT_NEAR(second->transform().local_scale().x, 3.0f, 0.3f) << "thickness capped at 3";

    // The explosions keep their own turn, which starts at copy 1 although three zaps have already
    // been fired.
    EXPECT_EQ(gun.GetExplosion(), gun.explosions()[1].get());
    EXPECT_EQ(gun.GetExplosion(), gun.explosions()[0].get());
    EXPECT_EQ(gun.GetExplosion(), gun.explosions()[1].get());

    // Longer than the template's lifetime of 0.2 s, so the effects are over. The copies must be
    // hidden and not destroyed, or the pool would hold dead references.
    seconds(0.3f);
    for (const auto& z : gun.zaps()) {
        ASSERT_TRUE(z) << "the effect hides its copy; it stays in the pool";
        EXPECT_FALSE(z->active_self());
    }
    EXPECT_FALSE(gun.IsFiring());
}

struct Fallback {
    const char* name;
    const char* lazer;  // template name, empty for none
    const char* warning;
};

class GunFallback : public Gun, public ::testing::WithParamInterface<Fallback> {};

TEST_P(GunFallback, AGunWithoutAUsableLaserFiresInTheZapStyle) {
    RayGun& gun = placed(make_gun(true, GetParam().lazer));
    // The warning is there already because the gun woke when make_gun returned.
    EXPECT_TRUE(log.contains(LogLevel::Warning, GetParam().warning));
    // The gun changes its own setting, so later calls take the zap path without looking for a
    // laser again.
    EXPECT_FALSE(gun.useNewLazers);
    EXPECT_EQ(gun.lazer(), nullptr);
    ASSERT_EQ(gun.zaps().size(), 2u);
    gun.StartShooting(5, {});
    EXPECT_TRUE(gun.zaps()[1]->active_self());
    EXPECT_EQ(plays(audio->zap1SFX), 1u);
    // Gives the rejected copy a frame to be destroyed before the world is searched for it.
    frames(1);
    EXPECT_EQ(world().find("Not A Laser"), nullptr) << "a copy that is no laser is not left behind";
}

INSTANTIATE_TEST_SUITE_P(Templates, GunFallback,
                         ::testing::Values(Fallback{"NoTemplate", "", "no lazerPrefab"},
                                           Fallback{"NoLazerScript", "not-a-laser", "no lazerScript"}),
                         [](const ::testing::TestParamInfo<Fallback>& p) { return std::string(p.param.name); });

TEST_F(Gun, MissingPoolTemplatesAreReportedAndShootingGoesOnWithoutThem) {
    // Made without a batch, so the gun wakes inside add_component with no templates set, and both
    // errors are logged before the next line.
    RayGun& gun = world().create("Bare Gun").add_component<RayGun>();
    EXPECT_TRUE(log.contains(LogLevel::Error, "No Zap Prefab on Bare Gun"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "No Explosion Prefab on Bare Gun"));
    const std::vector<std::string> events = error_events();
    ASSERT_EQ(events.size(), 2u);
    // The reported events are worded a little differently from the log lines, without the "on",
    // and come in the order zap, then explosion.
    EXPECT_NE(events[0].find("No Zap Prefab Bare Gun"), std::string::npos) << events[0];
    EXPECT_NE(events[1].find("No Explosion Prefab Bare Gun"), std::string::npos) << events[1];
    // With empty pools a shot must still run through, and the getters below must answer null
    // instead of stepping through a pool of size zero.
    gun.StartShooting(5, {});
    EXPECT_EQ(gun.GetZap(), nullptr);
    EXPECT_EQ(gun.GetExplosion(), nullptr);
}

TEST_F(Gun, DisablingDestroysItsCopiesAndEnablingBuildsThemAfresh) {
    RayGun& laser = make_gun(true);
    RayGun& zapper = make_gun(false, "", nullptr, "Zapper");
    // The Refs are taken before the guns are disabled, to follow these very copies and not those
    // built later.
    const Ref<SceneObject> oldLaser = &laser.lazer()->object();
    const Ref<SceneObject> oldZap = zapper.zaps()[0];
    const Ref<SceneObject> oldExplosion = zapper.explosions()[1];
    laser.set_enabled(false);
    zapper.set_enabled(false);
    // The destruction is complete after this frame. Enabling follows afterwards, so the old copies
    // cannot be mistaken for new ones.
    frames(1);
    EXPECT_FALSE(oldLaser);
    EXPECT_FALSE(oldZap);
    EXPECT_FALSE(oldExplosion);
    laser.set_enabled(true);
    zapper.set_enabled(true);
    ASSERT_NE(laser.lazer(), nullptr);
    EXPECT_EQ(zapper.zaps().size(), 2u);
    // Just one of the two guns fires a laser, so a count of two would mean that the first copy
    // survived.
    EXPECT_EQ(world().find_all<LazerScript>(true).size(), 1u) << "no laser left over from the first enabling";
}

}  // namespace
}  // namespace zelk::test
