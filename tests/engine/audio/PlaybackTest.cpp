/*
 * Steps a world frame by frame and checks the samples that its mixer sends to the output. The
 * fixture installs a silent output that captures at 100 Hz mono, so a test sets up sources, runs
 * some frames and compares exact values. Voices live in the mixer and keep their position from one
 * frame to the next, while the captured samples are cleared before each measured run. For that
 * reason the tests look at the sound of the latest frames and at the voice list side by side.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/World.h"
#include "engine/reflect/Reflect.h"
#include "engine/services/Log.h"

namespace engine::test {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FloatNear;
using ::testing::Pointwise;

// Output at 100 Hz mono and frames of 0.1 s: every frame mixes 10 samples, easy to count.
constexpr int kRate = 100;
// A longer step moves sound on by just this much, as the time scale test shows with a step of 1.0,
// so a longer stretch needs several steps.
constexpr double kFrame = 0.1;

// Samples are interleaved when there are two channels: four values make two stereo frames.
AssetRef<AudioClip> clip_of(std::vector<float> samples, int rate = kRate, int channels = 1) {
    return AssetRef<AudioClip>(std::shared_ptr<const AudioClip>(AudioClip::from_samples("clip", std::move(samples), channels, rate)));
}
AssetRef<AudioClip> constant(float value, size_t frames, int rate = kRate) {
    return clip_of(std::vector<float>(frames, value), rate);
}
// Each sample tells its own position, so an output value shows which clip frame was played: with a
// step of 0.125, 0.375 is frame 3.
AssetRef<AudioClip> ramp(size_t frames, float step, int rate = kRate) {
    std::vector<float> s(frames);
    for (size_t i = 0; i < frames; ++i) s[i] = static_cast<float>(i) * step;
    return clip_of(std::move(s), rate);
}

class Playback : public ::testing::Test {
protected:
    // The raw pointer is taken before the move, because the mixer owns the output afterwards and
    // the tests still need to read what it captured.
    Playback() {
        auto out = std::make_unique<SilentOutput>();
        out->set_capture(true);
        output = out.get();
        mixer().set_output(std::move(out), kRate, 1);
    }
    Mixer& mixer() { return Mixer::of(world); }
    AudioSource& source(const std::string& name = "speaker") { return world.create(name).add_component<AudioSource>(); }
    // The samples mixed during the next `n` frames.
    std::vector<float> frames(int n = 1) {
        // Clearing first limits the result to this call: 10 samples a frame, so 3 frames give 30.
        // The voices are not reset and go on from where the last call left them.
        output->clear_captured();
        for (int i = 0; i < n; ++i) world.step(kFrame);
        return output->captured();
    }
    // Counts whole frames, so a clip that ends inside a frame still counts that frame. A source
    // that does not stop gives the limit, which keeps a looping clip from hanging the test.
    int frames_until_silent(const AudioSource& s, int limit = 100) {
        int n = 0;
        while (s.is_playing() && n < limit) {
            world.step(kFrame);
            ++n;
        }
        return n;
    }

    // Declared before the world, so it is built first and destroyed last and is there for the
    // whole life of the world.
    LogCapture log;
    World world;
    // Not owned. It points into the mixer of the world and is valid as long as that output stays
    // installed.
    SilentOutput* output = nullptr;
};

// Compares element by element with a tolerance of 1e-6 and also fails when the lengths differ.
auto near(const std::vector<float>& expected) { return Pointwise(FloatNear(1e-6f), expected); }

TEST_F(Playback, OneShotsOverlapOnOneSourceAndEachEndsWithItsClip) {
    AudioSource& s = source();
    s.play_one_shot(constant(0.25f, 15));
    s.play_one_shot(constant(0.125f, 25));
    EXPECT_EQ(mixer().voices().size(), 2u);
    EXPECT_TRUE(s.is_playing());

    // Samples 0 to 14 hold both sounds, 0.25 + 0.125 = 0.375. From 15 to 24 only the longer one is
    // left, and the last 5 of the 30 are silence.
    const std::vector<float> mixed = frames(3);
    ASSERT_EQ(mixed.size(), 30u);
    EXPECT_THAT(std::vector<float>(mixed.begin(), mixed.begin() + 15), Each(0.375f));
    EXPECT_THAT(std::vector<float>(mixed.begin() + 15, mixed.begin() + 25), Each(0.125f));
    EXPECT_THAT(std::vector<float>(mixed.begin() + 25, mixed.end()), Each(0.0f));
    EXPECT_FALSE(s.is_playing());
    EXPECT_TRUE(mixer().voices().empty());
}

TEST_F(Playback, PlayRestartsItsClipWhileOneShotsGoOn) {
    AudioSource& s = source();
    s.clip = constant(0.5f, 100);
    s.play();
    s.play_one_shot(constant(0.25f, 100));
    frames(2);
    EXPECT_FLOAT_EQ(s.time(), 0.2f);
    s.play();
    EXPECT_FLOAT_EQ(s.time(), 0.0f);
    ASSERT_EQ(mixer().voices().size(), 2u);
    // The voice list is in starting order. Restarting the clip gave it a new voice at the back, so
    // the one-shot moved up to index 0.
    EXPECT_TRUE(mixer().voices()[0].one_shot);
    EXPECT_DOUBLE_EQ(mixer().voices()[0].time(), 0.2);  // the one-shot was not restarted
    s.stop();
    EXPECT_FALSE(s.is_playing());
    EXPECT_THAT(frames(), Each(0.0f));
}

TEST_F(Playback, ALoopingClipWrapsAroundUntilLoopIsCleared) {
    AudioSource& s = source();
    s.clip = ramp(4, 0.125f);
    s.loop = true;
    s.play();
    // Ten samples over a clip of four frames make two full passes and two frames more, which
    // leaves the position at frame 2, or 0.02 s.
    EXPECT_THAT(frames(), ElementsAre(0, 0.125f, 0.25f, 0.375f, 0, 0.125f, 0.25f, 0.375f, 0, 0.125f));
    EXPECT_FLOAT_EQ(s.time(), 0.02f);
    frames(50);
    EXPECT_TRUE(s.is_playing());

    s.loop = false;  // 510 samples in, two clip frames are left to play
    // 127 passes take 508 of the 510 samples, so the next value is that of frame 2. Clearing the
    // flag reaches the voice already playing, which finishes its current pass before it ends.
    EXPECT_THAT(frames(), ElementsAre(0.25f, 0.375f, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(s.is_playing());
}

TEST_F(Playback, OneShotsNeverLoop) {
    AudioSource& s = source();
    // The flag applies to the source's own clip. A one-shot on the same source ends after its 5
    // samples all the same.
    s.loop = true;
    s.play_one_shot(constant(0.5f, 5));
    EXPECT_THAT(frames(), ElementsAre(0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0));
    EXPECT_FALSE(s.is_playing());
}

struct PitchCase {
    float pitch;
    int clip_rate;
    size_t clip_frames;
    // World frames until silence: clip_frames / clip_rate / pitch / 0.1. For 30 frames at 100 Hz
    // and pitch 1.5 that is 0.2 s, or 2 frames.
    int frames_heard;
};

class PitchDuration : public Playback, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PitchDuration, ScalesHowLongAClipPlays) {
    const PitchCase c = GetParam();
    AudioSource& s = source();
    s.pitch = c.pitch;
    s.clip = constant(0.5f, c.clip_frames, c.clip_rate);
    s.play();
    EXPECT_EQ(frames_until_silent(s), c.frames_heard);
}

INSTANTIATE_TEST_SUITE_P(Clips, PitchDuration,
                         ::testing::Values(PitchCase{1, 100, 100, 10}, PitchCase{2, 100, 100, 5},
                                           PitchCase{0.5f, 100, 100, 20}, PitchCase{1.5f, 100, 30, 2},
                                           PitchCase{1, 50, 50, 10},    // a slower clip plays as long
                                           PitchCase{1, 400, 200, 5},   // a faster one too
                                           PitchCase{2, 50, 50, 5}),
                         [](const auto& c) {
                             // Test names may hold only letters, digits and underscores, so the
                             // pitch is written in hundredths: 0.5 becomes Pitch50. Pitch, length
                             // and rate together keep the names distinct.
                             return "Pitch" + std::to_string(static_cast<int>(c.param.pitch * 100)) + "Clip" +
                                    std::to_string(c.param.clip_frames) + "At" + std::to_string(c.param.clip_rate);
                         });

TEST_F(Playback, AOneShotKeepsThePitchAndPriorityItStartedWithWhileTheClipFollowsTheSource) {
    // With one audible voice the two sounds compete, so the output shows whose priority won. The
    // lower number is the more important.
    mixer().set_max_voices(1);
    AudioSource& s = source();
    s.clip = constant(0.125f, 100);
    s.play();
    s.pitch = 2;
    s.priority = 10;
    // 40 clip frames at pitch 2 last 20 output samples. Had the voice followed the source back to
    // pitch 1, it would still be there after the second frame.
    s.play_one_shot(constant(0.5f, 40));  // 2 frames at pitch 2
    s.pitch = 1;  // set up for a sound that is not played
    s.priority = 200;
    EXPECT_THAT(frames(), Each(0.5f)) << "the one-shot lost its priority to the clip";
    // The clip lost the only audible place but stays in the list, since being unheard does not end
    // a voice.
    ASSERT_EQ(mixer().voices().size(), 2u);
    EXPECT_FLOAT_EQ(mixer().voices()[0].pitch, 1.0f) << "the source's own clip follows its pitch";
    EXPECT_FLOAT_EQ(mixer().voices()[1].pitch, 2.0f);
    EXPECT_EQ(mixer().voices()[1].priority, 10);
    frames();
    EXPECT_EQ(mixer().voices().size(), 1u) << "the one-shot slowed down with the source";
}

TEST_F(Playback, ResamplingInterpolatesBetweenClipFrames) {
    AudioSource& s = source();
    // The position moves by half a clip frame per output sample, so sample 1 lies between 0 and
    // 0.0625 and comes out as 0.03125.
    s.clip = ramp(10, 0.0625f, kRate / 2);  // half the output rate: every other sample falls between two
    s.play();
    EXPECT_THAT(frames(), near({0, 0.03125f, 0.0625f, 0.09375f, 0.125f, 0.15625f, 0.1875f, 0.21875f, 0.25f, 0.28125f}));

    s.clip = ramp(40, 0.03125f);
    s.pitch = 2;  // twice as fast: every other clip frame
    s.play();
    EXPECT_THAT(frames(), near({0, 0.0625f, 0.125f, 0.1875f, 0.25f, 0.3125f, 0.375f, 0.4375f, 0.5f, 0.5625f}));
}

TEST_F(Playback, VolumesMultiplyAndApplyToWhatIsPlaying) {
    AudioSource& s = source();
    s.volume = 0.5f;
    // The factors are clip 0.5, one-shot 0.8, source 0.5 and overall 0.5, which give 0.1. Setting
    // the source to 1 doubles that to 0.2.
    s.play_one_shot(constant(0.5f, 100), 0.8f);
    Audio::set_volume(0.5f);
    EXPECT_THAT(frames(), Each(FloatNear(0.1f, 1e-6f)));
    s.volume = 1;
    EXPECT_THAT(frames(), Each(FloatNear(0.2f, 1e-6f)));
    s.volume = 7;  // clamped
    // Sets the same overall volume as the call on Audio above. Both values are limited to 1, which
    // leaves 0.5 * 0.8 = 0.4.
    AudioListener::set_volume(2);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_THAT(frames(), Each(FloatNear(0.4f, 1e-6f)));
}

TEST_F(Playback, TheSumIsClippedToFullScale) {
    AudioSource& s = source();
    s.play_one_shot(constant(0.75f, 100));
    s.play_one_shot(constant(0.75f, 100));
    source("other").play_one_shot(constant(-1.0f, 100));
    // Clipping applies to the finished sum: 0.75 + 0.75 - 1 = 0.5. Clipping along the way would
    // cut the first two to 1 and give 0.
    EXPECT_THAT(frames(), Each(0.5f));
    s.stop();
    s.play_one_shot(constant(-0.75f, 100));
    // -1.75 before clipping. Stopping the source also removed its two earlier one-shots, while the
    // other source plays on.
    EXPECT_THAT(frames(), Each(-1.0f));
}

TEST_F(Playback, MixingMapsChannelsToTheOutput) {
    AudioSource& s = source();
    s.play_one_shot(clip_of({0.5f, -0.25f, 0.5f, -0.25f}, kRate, 2));
    s.play_one_shot(constant(0.125f, 2));
    std::vector<float> stereo(4);
    // Calls the mixer directly with its own buffer and layout, so channel counts other than the
    // fixture's mono can be tried. The mono clip is added to both sides: 0.5 + 0.125 and -0.25 +
    // 0.125.
    mixer().mix(stereo.data(), 2, 2, kRate);
    EXPECT_THAT(stereo, ElementsAre(0.625f, -0.125f, 0.625f, -0.125f));

    s.stop();
    s.play_one_shot(clip_of({0.5f, -0.25f}, kRate, 2));
    std::vector<float> mono(1);
    mixer().mix(mono.data(), 1, 1, kRate);
    EXPECT_THAT(mono, ElementsAre(0.125f));  // the two sides averaged

    s.play_one_shot(constant(0.5f, 4));
    // Filled with 9 to show that mixing overwrites the buffer. The sound goes to the first two
    // channels and the others are set to zero.
    std::vector<float> surround(4, 9.0f);
    mixer().mix(surround.data(), 1, 4, kRate);
    EXPECT_THAT(surround, ElementsAre(0.5f, 0.5f, 0, 0));
}

struct SilencedCase {
    // Used as the test's name, so it has to be made of letters, digits or underscores.
    const char* name;
    std::function<void(AudioSource&)> silence;
};

class SilencedSource : public Playback, public ::testing::WithParamInterface<SilencedCase> {};

// A looping clip and a one-shot both play before the source is silenced, so both kinds of voice
// have to stop. Playing again afterwards must add no voice.
TEST_P(SilencedSource, IgnoresPlayAndStopsWhatItPlayed) {
    SceneObject& parent = world.create("stage");
    AudioSource& s = world.create("speaker", &parent).add_component<AudioSource>();
    s.clip = constant(0.5f, 100);
    s.loop = true;
    s.play();
    s.play_one_shot(constant(0.5f, 100));
    GetParam().silence(s);
    EXPECT_FALSE(s.is_playing());
    s.play();
    s.play_one_shot(constant(0.5f, 100));
    EXPECT_FALSE(s.is_playing());
    EXPECT_THAT(frames(), Each(0.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SilencedSource,
    ::testing::Values(SilencedCase{"Disabled", [](AudioSource& s) { s.set_enabled(false); }},
                      SilencedCase{"InactiveObject", [](AudioSource& s) { s.object().set_active(false); }},
                      SilencedCase{"InactiveParent", [](AudioSource& s) { s.object().parent()->set_active(false); }}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(Playback, ASourceEnabledAgainStaysSilentUnlessItPlaysOnAwake) {
    AudioSource& plain = source("plain");
    plain.clip = constant(0.25f, 100);
    plain.play();
    plain.set_enabled(false);
    plain.set_enabled(true);
    EXPECT_FALSE(plain.is_playing());

    AudioSource* music = nullptr;
    {
        // Components wake when the batch closes, so the clip and playOnAwake are already set by
        // the time the source decides whether to play.
        auto batch = world.batch();
        music = &world.create("music").add_component<AudioSource>();
        music->clip = constant(0.25f, 100);
        music->playOnAwake = true;
        EXPECT_FALSE(music->is_playing());  // not awake inside the batch
    }
    EXPECT_TRUE(music->is_playing());
    frames(3);
    // Waking again counts as a new start: the 0.3 s already played are forgotten and the clip
    // begins at 0.
    music->object().set_active(false);
    music->object().set_active(true);
    EXPECT_TRUE(music->is_playing());
    EXPECT_FLOAT_EQ(music->time(), 0.0f);  // from the start again
}

TEST_F(Playback, AMutedSourceKeepsTimeUnheard) {
    AudioSource& s = source();
    s.clip = ramp(100, 0.005f);
    s.mute = true;
    s.play();
    EXPECT_THAT(frames(2), Each(0.0f));
    EXPECT_TRUE(s.is_playing());
    EXPECT_FLOAT_EQ(s.time(), 0.2f);
    s.mute = false;
    // The 20 muted samples were still counted, so the first one heard is clip frame 20: 20 * 0.005
    // = 0.1.
    EXPECT_THAT(frames()[0], FloatNear(0.1f, 1e-6f));
}

TEST_F(Playback, PauseHoldsEveryVoiceAndSilencesTheOutput) {
    AudioSource& s = source();
    s.clip = constant(0.5f, 100);
    s.play();
    frames();
    // Pausing here and resuming through Audio further down act on one shared switch.
    AudioListener::pause(true);
    EXPECT_TRUE(Audio::paused());
    // Starting a sound during a pause does create a voice, which stays at position 0 until the
    // pause ends.
    s.play_one_shot(constant(0.25f, 100));  // waits for the pause to end
    const std::vector<float> paused = frames(3);
    EXPECT_EQ(paused.size(), 30u);  // the device still gets its samples
    EXPECT_THAT(paused, Each(0.0f));
    EXPECT_TRUE(s.is_playing());
    EXPECT_FLOAT_EQ(s.time(), 0.1f);
    EXPECT_DOUBLE_EQ(mixer().voices()[1].time(), 0.0);

    Audio::set_paused(false);
    // Both voices come in together, 0.5 + 0.25. The clip goes on from 0.1 s and skips nothing.
    EXPECT_THAT(frames(), Each(0.75f));
    EXPECT_FLOAT_EQ(s.time(), 0.2f);
}

TEST_F(Playback, SoundRunsOnRealTimeWhateverTheTimeScale) {
    AudioSource& s = source();
    s.clip = constant(0.5f, 100);
    s.play();
    world.set_time_scale(0);
    frames(2);
    EXPECT_FLOAT_EQ(s.time(), 0.2f);
    world.set_time_scale(4);
    frames();
    EXPECT_FLOAT_EQ(s.time(), 0.3f);
    world.step(1.0);  // a long hitch counts as the capped frame time
    EXPECT_FLOAT_EQ(s.time(), 0.4f);
}

TEST_F(Playback, BeyondTheVoiceLimitTheMostImportantAreHeard) {
    mixer().set_max_voices(1);
    AudioSource& background = source("background");
    background.priority = 200;
    // A ramp, so that the first sample heard later tells how far the clip got while it was
    // unheard.
    background.clip = ramp(100, 0.01f);
    background.play();
    AudioSource& alert = source("alert");
    alert.priority = 10;
    alert.play_one_shot(constant(0.25f, 100));
    EXPECT_THAT(frames(), Each(0.25f));
    EXPECT_FALSE(mixer().voices()[0].audible);
    EXPECT_TRUE(mixer().voices()[1].audible);

    alert.stop();  // the background went on unheard meanwhile
    // One unheard frame is 10 samples, so the clip returns at frame 10 with the value 0.1. One
    // more frame brings it to 0.2 below.
    EXPECT_THAT(frames()[0], FloatNear(0.1f, 1e-6f));

    AudioSource& late = source("late");
    late.priority = background.priority;
    late.play_one_shot(constant(0.5f, 100));  // a tie goes to the one that started first
    EXPECT_THAT(frames()[0], FloatNear(0.2f, 1e-6f));
}

TEST_F(Playback, ADestroyedSourceFallsSilentAtTheEndOfTheFrame) {
    AudioSource& s = source();
    s.play_one_shot(constant(0.5f, 100));
    world.destroy(s.object());
    // Destruction takes effect during this step, so its samples are not checked. From the next
    // frame on there must be silence.
    frames();
    EXPECT_TRUE(mixer().voices().empty());
    EXPECT_THAT(frames(), Each(0.0f));
}

TEST_F(Playback, PlayingNothingIsAWarningAndTooManySoundsAreRefusedOnce) {
    AudioSource& s = source();
    s.play();
    s.play_one_shot(AssetRef<AudioClip>());
    EXPECT_EQ(log.count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.contains("speaker (AudioSource): play() without a clip"));
    EXPECT_TRUE(mixer().voices().empty());

    // Drops the two warnings from above, so that the count below covers only the refused sounds.
    log.clear();
    const AssetRef<AudioClip> blip = constant(0.001f, 100);
    // No frame is stepped here, so no voice ends and the list fills up exactly. The last ten calls
    // are refused and together log a single warning.
    for (size_t i = 0; i < Mixer::voice_capacity + 10; ++i) s.play_one_shot(blip);
    EXPECT_EQ(mixer().voices().size(), Mixer::voice_capacity);
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

// Stands for a device that cannot be opened. Only open() matters, since its false result and error
// text are what the mixer has to handle.
class FailingOutput : public AudioOutput {
public:
    bool open(int, int, std::string& error) override {
        error = "no device";
        return false;
    }
    void close() override {}
    void submit(const float*, size_t) override {}
};

TEST_F(Playback, AnOutputThatWillNotOpenLeavesTheOldOne) {
    // Called without a rate or channel count, so it asks for the defaults, 48000 Hz and 2
    // channels. A failed open must leave the output object and the rate of the mixer as they were.
    EXPECT_FALSE(mixer().set_output(std::make_unique<FailingOutput>()));
    EXPECT_TRUE(log.contains(LogLevel::Error, "audio output 48000 Hz, 2 channel(s): no device; the previous output stays"));
    EXPECT_EQ(&mixer().output(), output);
    EXPECT_EQ(mixer().sample_rate(), kRate);
}

// Uses no fixture, because it checks what a new world comes with before an output is set. One step
// of 0.1 s at 48000 Hz makes 4800 frames, and without a request to capture none are kept.
TEST(AudioOutputDefault, IsSilentAndStillMovesSoundOn) {
    World world;
    AudioSource& s = world.create("speaker").add_component<AudioSource>();
    s.clip = constant(0.5f, 100);
    s.play();
    world.step(kFrame);
    auto* silent = dynamic_cast<SilentOutput*>(&Mixer::of(world).output());
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->sample_rate(), Mixer::default_sample_rate);
    EXPECT_EQ(silent->frames_submitted(), 4800u);
    EXPECT_TRUE(silent->captured().empty());
    EXPECT_FLOAT_EQ(s.time(), 0.1f);
}

}  // namespace
}  // namespace engine::test
