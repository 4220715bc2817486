#pragma once
// The sound device, fed by the mixer once a frame (push model: what the mixer submits is queued
// and SDL's audio thread drains it).
//
//   engine::Mixer::of(world).set_output(std::make_unique<SdlAudioOutput>());
//
// Without a device (no audio subsystem, or the device refuses to open) open() still succeeds: the
// output plays silently, says so once in the log, and the mixer skips rendering.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/audio/AudioOutput.h"

namespace zelk::platform {

class SdlAudioOutput final : public engine::AudioOutput {
public:
    // What is queued beyond `max_latency_seconds` is dropped (the oldest part of the new samples),
    // so a stalled frame cannot make sound lag behind the game for good.
    explicit SdlAudioOutput(double max_latency_seconds = 0.06);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool open(int sample_rate, int channels, std::string& error) override;
    void close() override;
    void submit(const float* samples, size_t frames) override;
    bool wants_samples() const override { return device_ != 0; }

    bool has_device() const { return device_ != 0; }
    size_t queued_frames() const;
    size_t max_queued_frames() const { return max_queued_; }
    size_t frames_dropped() const { return dropped_; }  // over the latency cap
    size_t frames_swallowed() const { return swallowed_; }  // given while silent

private:
    void go_silent(const std::string& why);

    double max_latency_;
    uint32_t device_ = 0;  // SDL_AudioDeviceID; 0: silent
    bool subsystem_ = false;
    bool told_silent_ = false;
    int channels_ = 0;
    size_t max_queued_ = 0;
    size_t dropped_ = 0;
    size_t swallowed_ = 0;
};

}  // namespace zelk::platform
