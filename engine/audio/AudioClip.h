#pragma once
// A sound held as float samples in [-1, 1], interleaved by channel (mono or stereo). Loaded from
// content/sounds/*.wav (8- or 16-bit PCM, 32-bit float; any sample rate), or made in code.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class AudioClip : public Asset {
public:
    static constexpr std::string_view asset_type = "AudioClip";
    static constexpr int max_channels = 2;

    // Interleaved samples; a trailing partial frame is dropped and non-finite samples become 0.
    // Logs an error and returns null when channels is not 1 or 2 or the rate is not positive.
    static std::shared_ptr<AudioClip> from_samples(std::string name, std::vector<float> samples, int channels,
                                                   int sample_rate);

    int channels() const { return channels_; }
    int sample_rate() const { return sample_rate_; }
    size_t frames() const { return channels_ ? samples_.size() / static_cast<size_t>(channels_) : 0; }
    double length() const { return sample_rate_ ? static_cast<double>(frames()) / sample_rate_ : 0.0; }
    const std::vector<float>& samples() const { return samples_; }
    float sample(size_t frame, int channel) const {
        return samples_[frame * static_cast<size_t>(channels_) + static_cast<size_t>(channel)];
    }

private:
    std::vector<float> samples_;
    int channels_ = 1;
    int sample_rate_ = 44100;
};

// Reads a RIFF/WAVE file's bytes. On failure returns null and sets `error` to what is wrong.
std::shared_ptr<AudioClip> decode_wav(std::span<const unsigned char> bytes, std::string& error);

}  // namespace engine
