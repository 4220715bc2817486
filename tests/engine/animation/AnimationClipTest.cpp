/*
 * Checks clips at two levels: the exact curves read through sample(), and the baked table that has
 * to follow them. The first tests compare loaded clips with values worked out by hand for linear,
 * smooth and stepped keys, and for times outside the clip. The last test then takes sample() as
 * the truth and compares the table with it, track by track, over a dense set of times.
 */
#include "engine/animation/AnimationClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "tests/engine/math/MathTestPrint.h"
#include "tests/engine/render/RenderContent.h"

namespace engine::test {
namespace {

class Clips : public ::testing::Test {
protected:
    // The track of `bone` at clip time t.
    BonePose at(const AnimationClip& clip, const char* bone, float t) {
        // Tracks are sampled by index, so the bone's name is looked up first. A missing bone marks
        // the test as failed but does not stop it, and the caller gets a pose with no channels.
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
    // At 0.5 s the arm is halfway from 0 to 90 degrees, while the hips, whose keys lie 2 s apart,
    // have done a quarter of their rise: 1 + 0.4 / 4 = 1.1.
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
    // A key counts from its own time on, so t = 1 already reads the new value.
    EXPECT_EQ(at(*spin, "Hand", 1).position->x, 1);
    // Smooth through (0, 0), (1, 1), (2, 4): slope (4 - 0) / 2 at the middle key, flat at the ends.
    // Hermite at s = 0.5: 0.5 p0 + 0.125 m0 + 0.5 p1 - 0.125 m1.
    EXPECT_NEAR(at(*spin, "Arm", 0.5f).position->x, 0.5f * 1 - 0.125f * 2, 1e-5f);
    // The second half has p0 = 1, m0 = 2, p1 = 4 and m1 = 0, which gives 0.5 + 0.25 + 2 = 2.75.
    EXPECT_NEAR(at(*spin, "Arm", 1.5f).position->x, 0.5f * 1 + 0.125f * 2 + 0.5f * 4, 1e-5f);
}

TEST_F(Clips, ClipTimeWrapsWhenLoopingAndHoldsOtherwise) {
    auto wave = Assets::load<AnimationClip>("wave");
    auto duck = Assets::load<AnimationClip>("duck");
    ASSERT_TRUE(wave && duck);
    EXPECT_FALSE(duck->loop);
    EXPECT_EQ(duck->length, 0.5f);
    // The looping wave is 2 s long: 2.5 wraps to 0.5, 4 to 0, and -0.5 counts back from the end to
    // 1.5. The duck does not loop, so times are clamped to its 0 to 0.5 s.
    const struct {
        const AnimationClip* clip;
        float time, expected;
    } cases[] = {{wave.get(), 2.5f, 0.5f}, {wave.get(), 4, 0}, {wave.get(), -0.5f, 1.5f},
                 {duck.get(), 3, 0.5f},    {duck.get(), 0.25f, 0.25f}, {duck.get(), -1, 0}};
    for (auto c : cases) EXPECT_FLOAT_EQ(c.clip->clip_time(c.time), c.expected) << c.clip->name() << " at " << c.time;
    EXPECT_FLOAT_EQ(AnimationClip().clip_time(3), 0) << "an empty clip";
}

// The table animators play from against the curves: fixture clips and one made in code with a
// jump, a held channel, a fast turn about several axes and a curve that loops within the clip.
TEST_F(Clips, TheTableFollowsTheCurves) {
    auto made = std::make_shared<AnimationClip>();
    made->length = 3;
    // The keys span only 0.5 s, so this curve repeats six times in the 3 s clip and drops from 1
    // back to 0 at each repeat.
    Curve looping({{0, 0, 2, 2}, {0.5f, 1, 2, 2}});
    looping.post_wrap = WrapMode::Loop;
    const float inf = std::numeric_limits<float>::infinity();
    // "Jump" has two keys at time 1, so its value leaps from 1 to 5 there. The infinite tangents
    // of "Held" keep 10 until 0.7 and 80 until 1.3.
    made->tracks = {
        {"Jump", Vec3Curve{{Curve({{0, 0, 0, 0}, {1, 1, 1, 0}, {1, 5, 0, 0}, {2, 6, 1, 1}}), Curve(), Curve()}}, {}, {}},
        {"Held", {}, Vec3Curve{{Curve({{0, 10, 0, inf}, {0.7f, 80, 0, inf}, {1.3f, -30, 0, 0}}), Curve(), Curve()}}, {}},
        {"Whirl", {}, Vec3Curve{{Curve::ease_in_out(0, 0, 1, 170), Curve::linear(0, 0, 2, 900), Curve::ease_in_out(0.5f, 40, 3, -300)}},
         Vec3Curve{{looping, Curve::constant(2), Curve()}}},
    };
    // Baking comes after the length and all tracks are set, because the table must reflect these
    // curves.
    made->bake();
    std::vector<std::shared_ptr<const AnimationClip>> clips{made};
    for (const char* name : {"wave", "spin", "duck"}) clips.push_back(Assets::load<AnimationClip>(name).shared());
    constexpr float kTurn = ClipTable::kRotationTolerance + 2e-3f;  // degrees, with rounding
    for (const auto& clip : clips) {
        const ClipTable& table = clip->table();
        // Limits the table's size, so that the accuracy checked below cannot be bought with ever
        // more rows.
        EXPECT_LT(table.row_count(), static_cast<size_t>(clip->length * ClipTable::kRate * 16 + 64)) << clip->name();
        std::vector<float> times;
        for (int i = 0; i <= 1000; ++i) times.push_back(clip->length * static_cast<float>(i) / 1000);
        // Even steps could miss the jumps, so each key time is added with the nearest floats on
        // both sides. Just below 1 "Jump" must still read about 1, and at 1 it must read 5.
        for (float key : {0.5f, 0.7f, 1.0f, 1.3f, 2.0f})
            times.insert(times.end(), {key, std::nextafter(key, 0.0f), std::nextafter(key, 9.0f)});
        for (float t : times) {
            // The key times are shared by all clips, and the shorter ones end before some of them:
            // the 0.5 s duck drops 0.7 and later.
            if (t > clip->length) continue;
            // One cursor fixes the place in time and then serves every track and channel.
            const ClipTable::Cursor at = table.at(t);
            for (size_t i = 0; i < clip->tracks.size(); ++i) {
                const BonePose exact = clip->sample(i, t);
                const std::string where = clip->name() + " " + clip->tracks[i].bone + " at " + std::to_string(t);
                // The table must have exactly the channels the curves have. These are asserts
                // because the lookups below read the table wherever the curve has a value.
                ASSERT_EQ(table.has_position(i), exact.position.has_value()) << where;
                ASSERT_EQ(table.has_rotation(i), exact.rotation.has_value()) << where;
                ASSERT_EQ(table.has_scale(i), exact.scale.has_value()) << where;
                if (exact.position) {
                    EXPECT_LT(length(table.position(i, at) - *exact.position), 1e-5f) << where;
                }
                if (exact.scale) {
                    EXPECT_LT(length(table.scale(i, at) - *exact.scale), 1e-5f) << where;
                }
                if (exact.rotation) {
                    EXPECT_LT(angle(table.rotation(i, at), *exact.rotation), kTurn) << where;
                }
            }
        }
    }
}

}  // namespace
}  // namespace engine::test
