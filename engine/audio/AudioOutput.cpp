/*
 * Implements an output that plays nothing: it checks the format, counts frames and can keep a copy
 * of the samples.
 */
#include "engine/audio/AudioOutput.h"

namespace engine {

bool SilentOutput::open(int sample_rate, int channels, std::string& error) {
    if (sample_rate <= 0 || channels <= 0) {
        error = "cannot open " + std::to_string(channels) + " channel(s) at " + std::to_string(sample_rate) + " Hz";
        return false;
    }
    open_ = true;
    sample_rate_ = sample_rate;
    channels_ = channels;
    return true;
}

void SilentOutput::submit(const float* samples, size_t frames) {
    // Counted even when `samples` is null; only the capture needs the data.
    frames_submitted_ += frames;
    if (capturing_ && samples) captured_.insert(captured_.end(), samples, samples + frames * static_cast<size_t>(channels_));
}

}  // namespace engine
