#include "engine/animation/AnimationClip.h"

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "tests/engine/math/MathTestPrint.h"
#include "tests/engine/render/RenderContent.h"

namespace engine::test {
namespace {

class Clips : public ::testing::Test {
protected:
    // The track of `bone` at clip time t.
    BonePose at(const AnimationClip& clip, const char* bone, float t) {
        for (size_t i = 0; i < clip.tracks.size(); ++i)
            if (clip.tracks[i].bone == bone) return clip.sample(i, t);
        ADD_FAILURE() << "no track " << bone;
        return {};
    }

    ContentRoot root;
};

TEST_F(Clips, LinearKeysInterpolateEachChannel) {
    auto wave = Assets::load<AnimationClip>("wave");
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->length, 2);
    EXPECT_TRUE(wave->loop);
    const struct {
        float t;
        float arm_z;   // rotation keys 0, 90, 0 at 0, 1, 2
        float hips_y;  // position keys 1, 1.4 at 0, 2
    } cases[] = {{0, 0, 1}, {0.5f, 45, 1.1f}, {1, 90, 1.2f}, {1.5f, 45, 1.3f}, {2, 0, 1.4f}};
    for (auto c : cases) {
        const BonePose arm = at(*wave, "Arm", c.t);
        ASSERT_TRUE(arm.rotation);
        EXPECT_FALSE(arm.position) << "the arm has no position keys: it keeps its own";
        EXPECT_EQ(*arm.rotation, Quat::euler(0, 0, c.arm_z)) << "t=" << c.t;
        EXPECT_NEAR(at(*wave, "Hips", c.t).position->y, c.hips_y, 1e-5f) << "t=" << c.t;
    }
}

TEST_F(Clips, SmoothAndStepChannels) {
    auto spin = Assets::load<AnimationClip>("spin");
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->length, 2) << "the last key's time";
    // Euler keys may turn past half a circle: 0 to 360 about y is a whole turn.
    EXPECT_EQ(*at(*spin, "", 0.75f).rotation, Quat::euler(0, 270, 0));
    // Step: each key holds until the next.
    EXPECT_EQ(at(*spin, "Hand", 0.5f).position->x, 0);
    EXPECT_EQ(at(*spin, "Hand", 1).position->x, 1);
    // Smooth through (0, 0), (1, 1), (2, 4): slope (4 - 0) / 2 at the middle key, flat at the ends.
    // Hermite at s = 0.5: 0.5 p0 + 0.125 m0 + 0.5 p1 - 0.125 m1.
    EXPECT_NEAR(at(*spin, "Arm", 0.5f).position->x, 0.5f * 1 - 0.125f * 2, 1e-5f);
    EXPECT_NEAR(at(*spin, "Arm", 1.5f).position->x, 0.5f * 1 + 0.125f * 2 + 0.5f * 4, 1e-5f);
}

TEST_F(Clips, ClipTimeWrapsWhenLoopingAndHoldsOtherwise) {
    auto wave = Assets::load<AnimationClip>("wave");
    auto duck = Assets::load<AnimationClip>("duck");
    ASSERT_TRUE(wave && duck);
    EXPECT_FALSE(duck->loop);
    EXPECT_EQ(duck->length, 0.5f);
    const struct {
        const AnimationClip* clip;
        float time, expected;
    } cases[] = {{wave.get(), 2.5f, 0.5f}, {wave.get(), 4, 0}, {wave.get(), -0.5f, 1.5f},
                 {duck.get(), 3, 0.5f},    {duck.get(), 0.25f, 0.25f}, {duck.get(), -1, 0}};
    for (auto c : cases) EXPECT_FLOAT_EQ(c.clip->clip_time(c.time), c.expected) << c.clip->name() << " at " << c.time;
    EXPECT_FLOAT_EQ(AnimationClip().clip_time(3), 0) << "an empty clip";
}

}  // namespace
}  // namespace engine::test
