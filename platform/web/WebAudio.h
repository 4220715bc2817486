#pragma once
// The mixer's sound through Web Audio. Each frame's samples become a short buffer scheduled right
// after the one before; browsers start sound only after a touch or click, so until the page has
// unlocked its audio context the samples are dropped (the mixer only moves its voices on).
#include "engine/audio/AudioOutput.h"

namespace zelk::web {

class WebAudioOutput final : public engine::AudioOutput {
public:
    bool open(int sample_rate, int channels, std::string& error) override;
    void close() override;
    void submit(const float* samples, size_t frames) override;
    bool wants_samples() const override;

private:
    int channels_ = 0;
    bool open_ = false;
};

}  // namespace zelk::web
