// A sound recipe, sounds/<name>.json: a few voices mixed into one mono clip.
//   {"duration": 0.35, "volume": 0.8,
//    "voices": [
//      {"wave": "square", "frequency": [1400, 300], "duty": 0.3,
//       "envelope": {"attack": 0.002, "decay": 0.1, "sustain": 0.4, "release": 0.15},
//       "filter": {"type": "lowpass", "cutoff": [6000, 900], "resonance": 0.3}},
//      {"wave": "noise", "frequency": 8000, "start": 0.02, "length": 0.1, "volume": 0.3}]}
// Top level:   duration (seconds, required, at most 10), volume (0..1, 1), sampleRate (8000..48000,
//              44100), seed (of the noise, 1), loop (false; true blends `crossfade` seconds, 0.05,
//              from past the end over the start so the clip repeats without a seam),
//              echo {delay (s), feedback (0..0.9), mix (0..1)}, voices (at most 16).
// A voice:     wave (sine, square, saw, triangle, noise; sine), frequency (Hz, or [from, to] swept
//              over the voice; for noise the rate of new random values, 0 = every sample),
//              sweep (exponential or linear), start (s, 0), length (s, to the end), volume (0..1, 1),
//              duty (square, 0.01..0.99, 0.5),
//              envelope {attack, decay, sustain (level), release}: (0.005, 0, 1, 0.02),
//              vibrato {rate (Hz), depth (semitones)}, tremolo {rate (Hz), depth (0..1)},
//              filter {type (lowpass, highpass, bandpass), cutoff (Hz or [from, to]), resonance (0..1)}.
// A value out of its range is reported and clamped into it; any other broken field is reported and
// keeps its default; a voice with an unknown wave is reported and left out.
#include "engine/audio/SoundRecipe.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "engine/assets/AssetJson.h"
#include "engine/services/SafeFile.h"

namespace engine {

namespace {

using asset_json::Json;
using asset_json::Reader;
using asset_json::member;

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kMinRate = 8000, kMaxRate = 48000;
constexpr float kMaxFrequency = 20000;
constexpr size_t kFilterStep = 16;  // samples between cutoff updates of a sweeping filter

// -- Synthesis ----------------------------------------------------------------------------------

// Noise of its own, so that loading a sound never moves the game's random sequence.
class Noise {
public:
    Noise(uint32_t seed, uint32_t voice) {
        uint64_t z = (static_cast<uint64_t>(seed) << 32 | voice) + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        state_ = static_cast<uint32_t>(z ^ (z >> 31)) | 1u;
    }
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }

private:
    uint32_t state_;
};

// Rounds off the jump of a saw or square edge so that high notes do not alias.
double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

double wrap(double phase) { return phase - std::floor(phase); }

float envelope_at(const SoundEnvelope& e, double t, double length) {
    double level = e.sustain;
    if (t < e.attack)
        level = t / e.attack;
    else if (t < e.attack + e.decay)
        level = 1 - (1 - e.sustain) * (t - e.attack) / e.decay;
    if (e.release > 0 && t > length - e.release) level *= std::max(0.0, (length - t) / e.release);
    return static_cast<float>(level);
}

// A frequency moving from `from` to `to` over `count` samples, evenly in pitch unless linear.
class Sweep {
public:
    Sweep(double from, double to, size_t count, bool linear) : value_(from) {
        linear_ = linear || from <= 0 || to <= 0;
        const double n = static_cast<double>(std::max<size_t>(count, 1));
        step_ = linear_ ? (to - from) / n : std::pow(to / from, 1 / n);
    }
    double value() const { return value_; }
    void advance(size_t samples = 1) {
        for (size_t i = 0; i < samples; ++i) value_ = linear_ ? value_ + step_ : value_ * step_;
    }

private:
    double value_, step_;
    bool linear_;
};

// A state-variable filter (trapezoidal), stable at every cutoff below half the rate.
class Filter {
public:
    Filter(SoundFilter type, float resonance) : type_(type), k_(2.0 * (1.0 - 0.9 * resonance)) {}
    void set_cutoff(double hz, double rate) {
        const double g = std::tan(std::numbers::pi * std::min(hz, 0.45 * rate) / rate);
        a1_ = 1 / (1 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    double process(double v0) {
        const double v3 = v0 - ic2_;
        const double v1 = a1_ * ic1_ + a2_ * v3;
        const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        switch (type_) {
            case SoundFilter::Lowpass: return v2;
            case SoundFilter::Highpass: return v0 - k_ * v1 - v2;
            case SoundFilter::Bandpass: return k_ * v1;  // unity gain at the cutoff
            case SoundFilter::None: break;
        }
        return v0;
    }

private:
    SoundFilter type_;
    double k_;
    double a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

size_t samples_of(double seconds, int rate) {
    return seconds <= 0 ? 0 : static_cast<size_t>(std::lround(seconds * rate));
}

void render_voice(const SoundVoice& v, const SoundRecipe& r, uint32_t index, std::vector<float>& mix) {
    const int rate = r.sample_rate;
    const size_t begin = samples_of(v.start, rate);
    if (begin >= mix.size()) return;
    const size_t wanted = v.length < 0 ? mix.size() - begin : samples_of(v.length, rate);
    const size_t count = std::min(wanted, mix.size() - begin);
    // Cut short by the end of the sound, the voice still releases before it.
    const double length = static_cast<double>(count) / rate;

    Sweep frequency(v.frequency_from, v.frequency_to, count, v.linear_sweep);
    Sweep cutoff(v.cutoff_from, v.cutoff_to, count, false);
    Filter filter(v.filter, v.resonance);
    Noise noise(r.seed, index);
    double phase = 0;
    float held = noise.next();

    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        double f = frequency.value();
        frequency.advance();
        if (v.vibrato_depth > 0) f *= std::exp2(v.vibrato_depth / 12.0 * std::sin(kTwoPi * v.vibrato_rate * t));
        const double dt = std::min(f / rate, 0.5);

        double s = 0;
        switch (v.wave) {
            case SoundWave::Sine: s = std::sin(kTwoPi * phase); break;
            case SoundWave::Square:
                s = (phase < v.duty ? 1.0 : -1.0) + blep(phase, dt) - blep(wrap(phase + 1 - v.duty), dt);
                break;
            case SoundWave::Saw: s = 2 * phase - 1 - blep(phase, dt); break;
            case SoundWave::Triangle: s = 1 - 4 * std::abs(wrap(phase + 0.25) - 0.5); break;
            case SoundWave::Noise:
                if (f <= 0 || phase + dt >= 1) held = noise.next();
                s = held;
                break;
        }
        phase = wrap(phase + dt);

        if (v.filter != SoundFilter::None) {
            if (i % kFilterStep == 0) {
                filter.set_cutoff(cutoff.value(), rate);
                cutoff.advance(kFilterStep);
            }
            s = filter.process(s);
        }
        double amp = v.volume * envelope_at(v.envelope, t, length);
        if (v.tremolo_depth > 0) amp *= 1 - v.tremolo_depth * 0.5 * (1 - std::cos(kTwoPi * v.tremolo_rate * t));
        mix[begin + i] += static_cast<float>(s * amp);
    }
}

void add_echo(const SoundRecipe& r, std::vector<float>& mix) {
    const size_t delay = samples_of(r.echo_delay, r.sample_rate);
    if (delay == 0 || r.echo_mix <= 0 || delay >= mix.size()) return;
    std::vector<float> chain(mix);  // the dry sound plus its repeats
    for (size_t i = delay; i < chain.size(); ++i) chain[i] += r.echo_feedback * chain[i - delay];
    for (size_t i = delay; i < mix.size(); ++i) mix[i] += r.echo_mix * chain[i - delay];
}

// -- Reading ------------------------------------------------------------------------------------

std::string number_text(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

class RecipeReader {
public:
    explicit RecipeReader(Reader& reader) : r_(reader) {}

    // A number within [lo, hi]; one outside is reported and clamped.
    void number(const Json& obj, std::string_view key, std::string_view prefix, float& out, float lo, float hi) {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        const std::string field = member(prefix, key);
        if (auto v = r_.number(*it, field)) out = in_range(*v, field, lo, hi);
    }

    // A number, or [from, to].
    void sweep(const Json& obj, std::string_view key, std::string_view prefix, float& from, float& to, float lo,
               float hi) {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        const std::string field = member(prefix, key);
        if (it->is_array() && it->size() == 2) {
            auto a = r_.number((*it)[0], asset_json::element(field, 0));
            auto b = r_.number((*it)[1], asset_json::element(field, 1));
            if (a && b) {
                from = in_range(*a, field, lo, hi);
                to = in_range(*b, field, lo, hi);
            }
        } else if (it->is_number()) {
            if (auto v = r_.number(*it, field)) from = to = in_range(*v, field, lo, hi);
        } else {
            r_.problem(field, "expected a number or [from, to], found " + asset_json::describe(*it));
        }
    }

    // An object of the given keys, or null when absent or not an object (reported).
    const Json* object(const Json& obj, std::string_view key, std::string_view prefix,
                       std::initializer_list<std::string_view> keys) {
        auto it = obj.find(key);
        if (it == obj.end()) return nullptr;
        const std::string field = member(prefix, key);
        if (!it->is_object()) {
            r_.problem(field, "expected an object {...}, found " + asset_json::describe(*it));
            return nullptr;
        }
        r_.check_keys(*it, field, keys);
        return &*it;
    }

    template <class E>
    bool choice(const Json& obj, std::string_view key, std::string_view prefix,
                std::initializer_list<std::pair<std::string_view, E>> names, E& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        const std::string field = member(prefix, key);
        auto text = r_.text(*it, field);
        if (!text) return false;
        std::string known;
        for (const auto& [name, value] : names) {
            if (name == *text) {
                out = value;
                return true;
            }
            known += known.empty() ? "" : ", ";
            known += name;
        }
        r_.problem(field, "unknown \"" + *text + "\"; one of " + known);
        return false;
    }

    Reader& reader() { return r_; }

private:
    float in_range(float v, const std::string& field, float lo, float hi) {
        if (v >= lo && v <= hi) return v;
        r_.problem(field, "must be between " + number_text(lo) + " and " + number_text(hi) + ", found " + number_text(v));
        return std::clamp(v, lo, hi);
    }
    Reader& r_;
};

void read_voice(RecipeReader& in, const Json& j, const std::string& at, SoundRecipe& recipe) {
    Reader& r = in.reader();
    if (!j.is_object()) return r.problem(at, "expected a voice {\"wave\": ...}, found " + asset_json::describe(j));
    r.check_keys(j, at, {"wave", "frequency", "sweep", "start", "length", "volume", "duty", "envelope", "vibrato",
                         "tremolo", "filter"});
    SoundVoice v;
    if (!in.choice<SoundWave>(j, "wave", at,
                              {{"sine", SoundWave::Sine}, {"square", SoundWave::Square}, {"saw", SoundWave::Saw},
                               {"triangle", SoundWave::Triangle}, {"noise", SoundWave::Noise}},
                              v.wave))
        return;
    // Above this a tone folds back into the audible range.
    const float highest = std::min(kMaxFrequency, 0.45f * static_cast<float>(recipe.sample_rate));
    in.sweep(j, "frequency", at, v.frequency_from, v.frequency_to, v.wave == SoundWave::Noise ? 0.0f : 1.0f, highest);
    if (v.wave == SoundWave::Noise && j.find("frequency") == j.end()) v.frequency_from = v.frequency_to = 0;
    in.choice<bool>(j, "sweep", at, {{"exponential", false}, {"linear", true}}, v.linear_sweep);
    in.number(j, "start", at, v.start, 0, recipe.duration);
    in.number(j, "length", at, v.length, 0.001f, SoundRecipe::max_duration);
    in.number(j, "volume", at, v.volume, 0, 1);
    in.number(j, "duty", at, v.duty, 0.01f, 0.99f);
    if (const Json* e = in.object(j, "envelope", at, {"attack", "decay", "sustain", "release"})) {
        const std::string p = member(at, "envelope");
        in.number(*e, "attack", p, v.envelope.attack, 0, SoundRecipe::max_duration);
        in.number(*e, "decay", p, v.envelope.decay, 0, SoundRecipe::max_duration);
        in.number(*e, "sustain", p, v.envelope.sustain, 0, 1);
        in.number(*e, "release", p, v.envelope.release, 0, SoundRecipe::max_duration);
    }
    if (const Json* m = in.object(j, "vibrato", at, {"rate", "depth"})) {
        in.number(*m, "rate", member(at, "vibrato"), v.vibrato_rate, 0, 50);
        in.number(*m, "depth", member(at, "vibrato"), v.vibrato_depth, 0, 12);
    }
    if (const Json* m = in.object(j, "tremolo", at, {"rate", "depth"})) {
        in.number(*m, "rate", member(at, "tremolo"), v.tremolo_rate, 0, 50);
        in.number(*m, "depth", member(at, "tremolo"), v.tremolo_depth, 0, 1);
    }
    if (const Json* f = in.object(j, "filter", at, {"type", "cutoff", "resonance"})) {
        const std::string p = member(at, "filter");
        if (f->find("type") == f->end()) {
            r.problem(p, "a filter needs a \"type\": lowpass, highpass or bandpass");
        } else if (in.choice<SoundFilter>(*f, "type", p,
                                          {{"lowpass", SoundFilter::Lowpass}, {"highpass", SoundFilter::Highpass},
                                           {"bandpass", SoundFilter::Bandpass}},
                                          v.filter)) {
            in.sweep(*f, "cutoff", p, v.cutoff_from, v.cutoff_to, 10, highest);
            in.number(*f, "resonance", p, v.resonance, 0, 1);
        }
    }
    recipe.voices.push_back(v);
}


}  // namespace

std::shared_ptr<Asset> load_sound_recipe(const AssetFile& file, std::string& error) {
    auto recipe = read_sound_recipe(file, error);
    if (!recipe) return nullptr;
    return synthesize(*recipe, file.name);
}

std::shared_ptr<AudioClip> synthesize(const SoundRecipe& recipe, std::string name) {
    const size_t length = std::max<size_t>(samples_of(recipe.duration, recipe.sample_rate), 1);
    const size_t tail = recipe.loop ? std::min(samples_of(recipe.crossfade, recipe.sample_rate), length) : 0;
    std::vector<float> mix(length + tail, 0.0f);
    uint32_t index = 0;
    for (const SoundVoice& v : recipe.voices) render_voice(v, recipe, index++, mix);
    add_echo(recipe, mix);

    if (tail > 0) {
        // What sounds past the end fades out over the start as the start fades in: the last sample
        // is followed by the first as it was by the one past the end.
        for (size_t i = 0; i < tail; ++i) {
            const float w = static_cast<float>(i) / static_cast<float>(tail);
            mix[i] = mix[i] * w + mix[length + i] * (1 - w);
        }
        mix.resize(length);
    } else if (!recipe.loop) {
        // A millisecond of fade at either end, so that no voice can click.
        const size_t fade = std::min(samples_of(0.001, recipe.sample_rate), length / 2);
        for (size_t i = 0; i < fade; ++i) {
            const float w = static_cast<float>(i) / static_cast<float>(fade);
            mix[i] *= w;
            mix[length - 1 - i] *= w;
        }
    }
    for (float& s : mix) s = std::clamp(s * recipe.volume, -1.0f, 1.0f);
    return AudioClip::from_samples(std::move(name), std::move(mix), 1, recipe.sample_rate);
}

std::optional<SoundRecipe> read_sound_recipe(const AssetFile& file, std::string& error) {
    Reader reader(file);
    Json j;
    if (!reader.parse(j, error)) return std::nullopt;
    reader.check_keys(j, "", {"duration", "volume", "sampleRate", "seed", "loop", "crossfade", "echo", "voices"});
    RecipeReader in(reader);
    SoundRecipe recipe;

    if (j.find("duration") == j.end())
        reader.problem("duration", "missing: the length of the sound in seconds (at most " +
                                       number_text(SoundRecipe::max_duration) + ")");
    in.number(j, "duration", "", recipe.duration, 0.001f, SoundRecipe::max_duration);
    in.number(j, "volume", "", recipe.volume, 0, 1);
    if (auto it = j.find("sampleRate"); it != j.end())
        if (auto rate = reader.integer(*it, "sampleRate")) {
            if (*rate < kMinRate || *rate > kMaxRate)
                reader.problem("sampleRate", "must be between " + std::to_string(kMinRate) + " and " +
                                                 std::to_string(kMaxRate) + ", found " + std::to_string(*rate));
            recipe.sample_rate = std::clamp(*rate, kMinRate, kMaxRate);
        }
    if (auto it = j.find("seed"); it != j.end())
        if (auto seed = reader.integer(*it, "seed")) recipe.seed = static_cast<uint32_t>(*seed);
    if (auto it = j.find("loop"); it != j.end())
        if (auto loop = reader.boolean(*it, "loop")) recipe.loop = *loop;
    in.number(j, "crossfade", "", recipe.crossfade, 0, recipe.duration);
    if (const Json* e = in.object(j, "echo", "", {"delay", "feedback", "mix"})) {
        in.number(*e, "delay", "echo", recipe.echo_delay, 0, 1);
        in.number(*e, "feedback", "echo", recipe.echo_feedback, 0, 0.9f);
        in.number(*e, "mix", "echo", recipe.echo_mix, 0, 1);
    }

    auto voices = j.find("voices");
    if (voices == j.end() || (voices->is_array() && voices->empty())) {
        reader.problem("voices", "no voices: the sound is silent");
    } else if (!voices->is_array()) {
        reader.problem("voices", "expected a list of voices, found " + asset_json::describe(*voices));
    } else {
        for (size_t i = 0; i < voices->size(); ++i) {
            const std::string at = asset_json::element("voices", i);
            if (i >= SoundRecipe::max_voices) {
                reader.problem(at, "more than " + std::to_string(SoundRecipe::max_voices) + " voices; left out");
                break;
            }
            read_voice(in, (*voices)[i], at, recipe);
        }
    }
    return recipe;
}

}  // namespace engine
