#pragma once
// Where the mixer's sound goes. The mixer runs on the game thread and submits, once per frame,
// exactly that frame's worth of interleaved samples; a device that pulls from its own thread keeps
// a small queue of what was submitted and drains it in its callback.
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // On failure returns false with `error` saying why; the mixer then falls back to silence.
    virtual bool open(int sample_rate, int channels, std::string& error) = 0;
    virtual void close() = 0;
    // `frames` frames of `channels` samples each, in [-1, 1]; null (and still counted) when the
    // output does not want samples.
    virtual void submit(const float* samples, size_t frames) = 0;
    // False lets the mixer skip rendering and only move its voices on.
    virtual bool wants_samples() const { return true; }
};

// No device: the headless default. Counts what it was given and, when asked, keeps it for tests.
class SilentOutput final : public AudioOutput {
public:
    bool open(int sample_rate, int channels, std::string& error) override;
    void close() override { open_ = false; }
    void submit(const float* samples, size_t frames) override;
    bool wants_samples() const override { return capturing_; }

    bool is_open() const { return open_; }
    int sample_rate() const { return sample_rate_; }
    int channels() const { return channels_; }
    size_t frames_submitted() const { return frames_submitted_; }

    void set_capture(bool capture) { capturing_ = capture; }
    const std::vector<float>& captured() const { return captured_; }
    void clear_captured() { captured_.clear(); }

private:
    bool open_ = false;
    bool capturing_ = false;
    int sample_rate_ = 0;
    int channels_ = 0;
    size_t frames_submitted_ = 0;
    std::vector<float> captured_;
};

}  // namespace engine
