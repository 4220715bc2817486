#pragma once
// Every sound playing in a world, as voices, and the mix of them for an output device.
//
// At the end of each frame the voices move on by that frame's unscaled time (the capped real
// frame time: the time scale does not slow sound) and the mixer renders exactly that stretch to
// its output. A voice advances at its clip's rate times its pitch; a one-shot, or a play that does
// not loop, ends once it passes its clip's end. Volume and mute are read from the source at every
// mix, so changing them affects what is already playing; so do pitch, priority and loop for the
// source's own clip. A one-shot keeps the pitch and priority the source had when it started.
//
// While paused nothing moves on and the output gets silence. Of the voices that can be heard
// (not muted, pitch above 0), only the best `max_voices` by priority (0 first, then the earlier
// started) are rendered; the others keep moving on unheard.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Object.h"

namespace engine {

class AudioSource;
class World;

struct Voice {
    uint32_t id = 0;  // in start order
    Ref<AudioSource> source;
    std::shared_ptr<const AudioClip> clip;
    double position = 0;     // clip frames from its start
    float volume_scale = 1;  // a one-shot's own scale
    // As read from the source at the last mix (a one-shot's pitch and priority: at its start):
    float volume = 1;  // source volume × volume_scale
    float pitch = 1;
    int priority = 128;
    bool loop = false;
    bool muted = false;
    bool one_shot = false;
    bool audible = false;  // rendered at the last mix

    double time() const { return position / clip->sample_rate(); }
};

class Mixer {
public:
    static constexpr int default_sample_rate = 48000;
    static constexpr int default_channels = 2;
    static constexpr int default_max_voices = 32;
    static constexpr size_t voice_capacity = 256;  // plays beyond this are refused
    static constexpr float max_pitch = 8;

    explicit Mixer(World& world);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    static Mixer& of(World& world);

    const std::vector<Voice>& voices() const { return voices_; }

    void set_paused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    void set_volume(float volume);  // clamped to [0, 1]
    float volume() const { return volume_; }
    void set_max_voices(int count);
    int max_voices() const { return max_voices_; }

    // Opens `output` and closes the one before; when it cannot be opened, logs an error and keeps
    // the one before (silent output to begin with).
    bool set_output(std::unique_ptr<AudioOutput> output, int sample_rate = default_sample_rate,
                    int channels = default_channels);
    AudioOutput& output() { return *output_; }
    int sample_rate() const { return sample_rate_; }
    int channels() const { return channels_; }

    // Renders `frames` frames (interleaved, overwriting `out`) and moves the voices on by that
    // much time. Outside the frame loop it is for tools and tests: the frame hook already mixes.
    void mix(float* out, size_t frames, int channels, int sample_rate);

    // For AudioSource. A main play replaces the source's earlier main voice.
    void play(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool one_shot, float volume_scale);
    void stop(const AudioSource& source);
    const Voice* main_voice(const AudioSource& source) const;
    bool playing(const AudioSource& source) const;

private:
    void on_frame();
    void render(float* out, size_t frames, int channels, int sample_rate);
    void choose_audible();

    World* world_;
    uint32_t hook_ = 0;
    std::unique_ptr<AudioOutput> output_;
    int sample_rate_ = default_sample_rate;
    int channels_ = default_channels;
    double owed_frames_ = 0;  // fractions of output frames carried between game frames
    std::vector<float> buffer_;
    std::vector<Voice> voices_;
    std::vector<size_t> order_;  // scratch for choosing audible voices
    uint32_t next_id_ = 1;
    bool paused_ = false;
    bool warned_capacity_ = false;
    float volume_ = 1;
    int max_voices_ = default_max_voices;
};

// The current world's mixer, for game code.
namespace Audio {
void set_paused(bool paused);
bool paused();
void set_volume(float volume);
float volume();
}  // namespace Audio

}  // namespace engine
