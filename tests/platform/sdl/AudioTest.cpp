/*
 * Drives the SDL audio output directly and through the engine's mixer, with SDL's dummy driver and
 * with a driver that does not exist. open() succeeds in both cases: with a device, frames are
 * queued up to a cap, and without one they are counted and thrown away. Only an impossible format
 * makes it fail.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"
#include "platform/sdl/SdlAudioOutput.h"

namespace zelk::platform {
namespace {

// SDL reads the driver when its audio subsystem starts; each test picks one.
class SdlAudio : public ::testing::Test {
protected:
    // The final 1 replaces a value already set in the environment.
    void use_driver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
    engine::LogCapture log;
};

// Ends at the bracket because the rest of the message varies.
constexpr const char* silent_message = "no sound device: playing silently (";

TEST_F(SdlAudio, DummyDeviceQueuesWhatIsSubmittedUpToTheLatencyCap) {
    use_driver("dummy");
    SdlAudioOutput out(0.05);
    std::string error;
    ASSERT_TRUE(out.open(48000, 2, error)) << error;
    ASSERT_TRUE(out.has_device()) << "the dummy driver should open";
    EXPECT_TRUE(out.wants_samples());
    // 0.05 s at 48000 frames a second.
    EXPECT_EQ(out.max_queued_frames(), 2400u);
    EXPECT_FALSE(log.contains(silent_message));

    // A whole second at once (a long stall): only the newest 50 ms may wait.
    const std::vector<float> second(48000 * 2, 0.25f);
    // submit() counts frames, not samples: 48000 frames of two channels are the vector's 96000
    // floats. At least 45600 of them must be dropped.
    out.submit(second.data(), 48000);
    EXPECT_LE(out.queued_frames(), out.max_queued_frames());
    EXPECT_GE(out.frames_dropped(), 48000u - out.max_queued_frames());
    out.close();
    EXPECT_FALSE(out.has_device());
}

TEST_F(SdlAudio, MixerFeedsTheDevice) {
    use_driver("dummy");
    engine::World world;
    auto owned = std::make_unique<SdlAudioOutput>();
    // The mixer takes ownership, so this plain pointer is good only while the mixer keeps the
    // output.
    SdlAudioOutput* out = owned.get();
    ASSERT_TRUE(engine::Mixer::of(world).set_output(std::move(owned)));
    for (int i = 0; i < 10; ++i) world.step(1.0 / 60);
    EXPECT_TRUE(out->has_device());
    EXPECT_EQ(out->frames_swallowed(), 0u);
    EXPECT_LE(out->queued_frames(), out->max_queued_frames());
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
}

TEST_F(SdlAudio, WithoutADevicePlaysSilentlyAndSaysSoOnce) {
    use_driver("no-such-driver");
    engine::World world;
    auto owned = std::make_unique<SdlAudioOutput>();
    SdlAudioOutput* out = owned.get();
    ASSERT_TRUE(engine::Mixer::of(world).set_output(std::move(owned)));  // silence is not a failure
    EXPECT_FALSE(out->has_device());
    EXPECT_FALSE(out->wants_samples());
    for (int i = 0; i < 6; ++i) world.step(1.0 / 60);
    EXPECT_EQ(out->frames_swallowed(), 4800u);  // 6 frames of 1/60 s at 48 kHz
    std::string error;
    ASSERT_TRUE(out->open(48000, 2, error));  // opening again does not repeat it
    size_t said = 0;
    // rfind() from position 0 can match only at the start, so this counts entries beginning with
    // the message.
    for (const auto& e : log.entries()) said += e.text.rfind(silent_message, 0) == 0;
    EXPECT_EQ(said, 1u);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
}

TEST_F(SdlAudio, RefusesAFormatThatCannotBe) {
    SdlAudioOutput out;
    std::string error;
    EXPECT_FALSE(out.open(0, 2, error));
    EXPECT_NE(error.find("bad format"), std::string::npos);
}

}  // namespace
}  // namespace zelk::platform
