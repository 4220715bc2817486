/*
 * Plays interleaved float samples by pushing them into SDL's audio queue, and holds that queue to
 * a maximum latency. open() sets the limit and starts the device, submit() then adds what fits,
 * and close() undoes whatever open() got done. Without a device the game runs on: submitted frames
 * are just counted as swallowed.
 */
#include "platform/sdl/SdlAudioOutput.h"

#include <algorithm>
#include <vector>

#include "engine/services/Log.h"
#include "platform/sdl/Sdl.h"

namespace zelk::platform {

SdlAudioOutput::SdlAudioOutput(double max_latency_seconds) : max_latency_(std::max(0.0, max_latency_seconds)) {}

SdlAudioOutput::~SdlAudioOutput() { close(); }

// Warns once, so repeated failures to open do not fill the log.
void SdlAudioOutput::go_silent(const std::string& why) {
    if (told_silent_) return;
    told_silent_ = true;
    engine::Log::warning("no sound device: playing silently (", why, ")");
}

bool SdlAudioOutput::open(int sample_rate, int channels, std::string& error) {
    // Reopening starts afresh; otherwise the old device would be lost and the subsystem's count
    // raised twice.
    close();
    if (sample_rate <= 0 || channels <= 0) {
        error = "bad format: " + std::to_string(sample_rate) + " Hz, " + std::to_string(channels) + " channel(s)";
        return false;
    }
    channels_ = channels;
    // Counted in frames, not samples: 0.1 s at 48000 Hz is 4800, whatever the channels.
    max_queued_ = static_cast<size_t>(max_latency_ * sample_rate);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        go_silent(SDL_GetError());
        // Silence counts as success; only a bad format returns false.
        return true;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = sample_rate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(std::min(channels, 255));
    want.samples = 512;  // about 11 ms at 48 kHz: small, as the queue adds its own latency
    want.callback = nullptr;  // queued
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device really takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        go_silent(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // Already undone here, so close() must not quit the subsystem again.
        subsystem_ = false;
        return true;
    }
    engine::Log::info("sound: ", SDL_GetCurrentAudioDriver(), ", ", sample_rate, " Hz, ", channels, " channel(s)");
    // A little silence up front absorbs a late frame or two instead of clicking.
    const std::vector<float> lead(max_queued_ / 3 * static_cast<size_t>(channels), 0.0f);
    if (!lead.empty()) SDL_QueueAudio(device_, lead.data(), static_cast<Uint32>(lead.size() * sizeof(float)));
    // SDL opens devices paused, so the silence is in place before playback starts.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioOutput::close() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

size_t SdlAudioOutput::queued_frames() const {
    if (!device_) return 0;
    return SDL_GetQueuedAudioSize(device_) / (sizeof(float) * static_cast<size_t>(channels_));
}

void SdlAudioOutput::submit(const float* samples, size_t frames) {
    if (!device_ || !samples) {
        swallowed_ += frames;
        return;
    }
    const size_t queued = queued_frames();
    // With a limit of 4800 and 4500 queued, room is 300: of 800 new frames the first 500 are
    // dropped and the last 300 queued. The comparison keeps the unsigned subtraction from
    // wrapping.
    const size_t room = max_queued_ > queued ? max_queued_ - queued : 0;
    if (frames > room) {
        // Keep the newest: what is heard stays closest to what the game shows.
        const size_t skip = frames - room;
        dropped_ += skip;
        samples += skip * static_cast<size_t>(channels_);
        frames = room;
    }
    if (frames == 0) return;
    const size_t bytes = frames * static_cast<size_t>(channels_) * sizeof(float);
    if (SDL_QueueAudio(device_, samples, static_cast<Uint32>(bytes)) != 0) dropped_ += frames;
}

}  // namespace zelk::platform
