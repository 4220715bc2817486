#pragma once
// A short sound effect written as data and synthesised when it is loaded: sounds/<name>.json is
// the AudioClip <name>, just as sounds/<name>.wav would be (when both exist the WAV is used), so a
// designer can swap a made sound for a recorded one without touching anything that names it.
// The file format is described at the top of SoundRecipe.cpp. Synthesis is deterministic: a
// recipe always gives the same samples, and the game's random numbers are left alone.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"

namespace engine {

enum class SoundWave { Sine, Square, Saw, Triangle, Noise };
enum class SoundFilter { None, Lowpass, Highpass, Bandpass };

struct SoundEnvelope {
    float attack = 0.005f;  // seconds from silence to full
    float decay = 0;        // seconds from full down to sustain
    float sustain = 1;      // level held until the release
    float release = 0.02f;  // seconds to silence at the end of the voice
};

struct SoundVoice {
    SoundWave wave = SoundWave::Sine;
    // Hz, swept from the first to the second over the voice; for noise the rate at which a new
    // random value is drawn (0: every sample).
    float frequency_from = 440, frequency_to = 440;
    bool linear_sweep = false;  // exponential (even in pitch) by default
    float start = 0;            // seconds into the sound
    float length = -1;          // seconds; negative: to the end of the sound
    float volume = 1;
    float duty = 0.5f;          // square: the share of each cycle spent high
    SoundEnvelope envelope;
    float vibrato_rate = 0, vibrato_depth = 0;  // Hz, semitones
    float tremolo_rate = 0, tremolo_depth = 0;  // Hz, 0..1
    SoundFilter filter = SoundFilter::None;
    float cutoff_from = 1000, cutoff_to = 1000;  // Hz, swept like the frequency
    float resonance = 0;                          // 0..1
};

struct SoundRecipe {
    static constexpr float max_duration = 10;
    static constexpr size_t max_voices = 16;

    float duration = 1;  // seconds
    float volume = 1;
    int sample_rate = 44100;
    uint32_t seed = 1;     // of the noise
    bool loop = false;     // the end runs seamlessly into the start
    float crossfade = 0.05f;  // loops: seconds past the end blended over the start
    float echo_delay = 0, echo_feedback = 0, echo_mix = 0;  // no echo by default
    std::vector<SoundVoice> voices;
};

// Mono samples of the recipe (values are taken as they are: check them with read_sound_recipe).
std::shared_ptr<AudioClip> synthesize(const SoundRecipe& recipe, std::string name = {});

// Reads a recipe file. A field that cannot be used is logged as "file: field: what is wrong" and
// keeps its default (a voice with an unknown wave is left out); only a file that is not a JSON
// object fails, with `error` set.
std::optional<SoundRecipe> read_sound_recipe(const AssetFile& file, std::string& error);
// The sounds folder's loader for recipes: read and synthesise.
std::shared_ptr<Asset> load_sound_recipe(const AssetFile& file, std::string& error);

}  // namespace engine
