/*
 * Keeps playing sounds as voices and, from an end-of-frame hook, sums them into one interleaved
 * block for the output. A play appends a voice; each frame the elapsed time becomes a whole number
 * of output frames, and one render pass refreshes the voices from their sources, picks the audible
 * ones, adds them up, moves them all on and drops the finished. That order matters, as picking
 * relies on fresh settings and mixing on the position before the move. The voice list stays in
 * start order, which settles ties in priority.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"

namespace engine {

namespace {

// A reference only records the handle; it never writes through it.
Ref<AudioSource> ref_of(const AudioSource& s) { return Ref<AudioSource>(const_cast<AudioSource*>(&s)); }

// Reads the source's current settings into the voice; false when the source is gone. A one-shot
// takes pitch and priority only when it starts: the source is shared by many sounds, and setting
// them for the next one must not bend or demote those still playing.
bool refresh(Voice& v, bool starting = false) {
    const AudioSource* s = v.source.get();
    if (!s) return false;
    // clamp would let NaN through, so anything not finite counts as 0. The scale applies after the
    // clamp: a source at 1.5 with scale 0.5 gives 0.5.
    v.volume = (std::isfinite(s->volume) ? std::clamp(s->volume, 0.0f, 1.0f) : 0.0f) * v.volume_scale;
    if (starting || !v.one_shot) {
        v.pitch = std::isfinite(s->pitch) ? std::clamp(s->pitch, 0.0f, Mixer::max_pitch) : 1.0f;
        v.priority = std::clamp(s->priority, AudioSource::min_priority, AudioSource::max_priority);
    }
    v.loop = !v.one_shot && s->loop;
    v.muted = s->mute;
    return true;
}

// Mono feeds the first two output channels; stereo is averaged for a mono output.
float frame_sample(const AudioClip& clip, size_t i, int out_channel, int out_channels) {
    if (clip.channels() == 1) return out_channel < 2 ? clip.sample(i, 0) : 0.0f;
    if (out_channels == 1) return 0.5f * (clip.sample(i, 0) + clip.sample(i, 1));
    return out_channel < 2 ? clip.sample(i, out_channel) : 0.0f;
}

// Adds the voice to what `out` already holds, reading the clip `step` clip frames per output frame
// and blending linearly between neighbouring clip frames.
void render_voice(const Voice& v, float* out, size_t frames, int channels, double step, float gain) {
    const AudioClip& clip = *v.clip;
    const size_t length = clip.frames();
    const double end = static_cast<double>(length);
    for (size_t f = 0; f < frames; ++f) {
        double p = v.position + static_cast<double>(f) * step;  // not summed, so rounding cannot drift
        if (v.loop)
            p = std::fmod(p, end);
        else if (p >= end)
            break;
        const size_t i0 = static_cast<size_t>(p);
        const float t = static_cast<float>(p - static_cast<double>(i0));
        // The last frame of a loop blends into frame 0; otherwise `length` stands for no neighbour
        // and is read as silence. In a 100-frame clip, p = 99.25 then gives 0.75 of frame 99.
        const size_t i1 = i0 + 1 < length ? i0 + 1 : (v.loop ? 0 : length);
        float* frame = out + f * static_cast<size_t>(channels);
        for (int c = 0; c < channels; ++c) {
            const float a = frame_sample(clip, i0, c, channels);
            const float b = i1 < length ? frame_sample(clip, i1, c, channels) : 0.0f;
            frame[c] += gain * (a + (b - a) * t);
        }
    }
}

}  // namespace

Mixer::Mixer(World& world) : world_(&world) {
    auto silent = std::make_unique<SilentOutput>();
    std::string unused;
    silent->open(sample_rate_, channels_, unused);  // cannot fail on the defaults
    output_ = std::move(silent);
    // The hook captures this object, so the destructor must remove it before the members go.
    hook_ = world.add_hook(FramePhase::EndOfFrame, [this] { on_frame(); });
}

Mixer::~Mixer() {
    world_->remove_hook(hook_);
    output_->close();
}

Mixer& Mixer::of(World& world) { return world.extension<Mixer>(); }

void Mixer::set_volume(float volume) { volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f; }

// A negative count must not reach the cast to size_t in choose_audible(), where it would turn into
// a huge limit.
void Mixer::set_max_voices(int count) { max_voices_ = std::max(0, count); }

bool Mixer::set_output(std::unique_ptr<AudioOutput> output, int sample_rate, int channels) {
    std::string error;
    // The new output is opened before the old one is closed, so a failure leaves the old one
    // running.
    if (!output || !output->open(sample_rate, channels, error)) {
        Log::error("audio output ", sample_rate, " Hz, ", channels, " channel(s): ",
                   output ? error : std::string("none given"), "; the previous output stays");
        return false;
    }
    output_->close();
    output_ = std::move(output);
    sample_rate_ = sample_rate;
    channels_ = channels;
    // The carried fraction was counted at the old sample rate.
    owed_frames_ = 0;
    return true;
}

void Mixer::play(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool one_shot, float volume_scale) {
    Ref<AudioSource> ref(source);
    // Runs before the capacity check, so restarting a clip frees its own slot first: with 256
    // voices, one goes and the new one fits.
    if (!one_shot) std::erase_if(voices_, [&](const Voice& v) { return !v.one_shot && v.source == ref; });
    if (voices_.size() >= voice_capacity) {
        if (!warned_capacity_)
            Log::warning(source.to_string(), ": more than ", voice_capacity, " sounds at once; the rest are not played");
        warned_capacity_ = true;
        return;
    }
    Voice v;
    v.id = next_id_++;
    v.source = ref;
    v.clip = std::move(clip);
    v.volume_scale = volume_scale;
    v.one_shot = one_shot;
    // The only refresh that gives a one-shot its pitch and priority; later ones leave them alone.
    refresh(v, true);
    voices_.push_back(std::move(v));
}

void Mixer::stop(const AudioSource& source) {
    const Ref<AudioSource> ref = ref_of(source);
    std::erase_if(voices_, [&](const Voice& v) { return v.source == ref; });
}

// The pointer leads into the voice list, so use it before the next play, stop or mix.
const Voice* Mixer::main_voice(const AudioSource& source) const {
    const Ref<AudioSource> ref = ref_of(source);
    for (const Voice& v : voices_)
        if (!v.one_shot && v.source == ref) return &v;
    return nullptr;
}

bool Mixer::playing(const AudioSource& source) const {
    const Ref<AudioSource> ref = ref_of(source);
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == ref; });
}

void Mixer::on_frame() {
    // At 48000 Hz a frame of 0.0167 s owes 801.6: 801 are rendered and 0.6 carried, so the next
    // such frame owes 802.2 and renders 802.
    owed_frames_ += static_cast<double>(world_->unscaled_delta_time()) * sample_rate_;
    const double whole = std::floor(owed_frames_);
    owed_frames_ -= whole;
    const auto frames = static_cast<size_t>(whole);
    if (frames == 0) return;
    if (!output_->wants_samples()) {
        // Voices still advance and end without a buffer, so playing() and time() stay right on a
        // silent output.
        render(nullptr, frames, channels_, sample_rate_);
        output_->submit(nullptr, frames);
        return;
    }
    buffer_.resize(frames * static_cast<size_t>(channels_));
    render(buffer_.data(), frames, channels_, sample_rate_);
    output_->submit(buffer_.data(), frames);
}

void Mixer::mix(float* out, size_t frames, int channels, int sample_rate) {
    if (!out || channels <= 0 || sample_rate <= 0) return;
    render(out, frames, channels, sample_rate);
}

void Mixer::choose_audible() {
    order_.clear();
    for (size_t i = 0; i < voices_.size(); ++i) {
        voices_[i].audible = false;
        if (!voices_[i].muted && voices_[i].pitch > 0) order_.push_back(i);
    }
    const size_t keep = std::min(order_.size(), static_cast<size_t>(max_voices_));
    // Voices are kept in start order, so the index breaks ties by age (and sort needs no buffer).
    std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        // With room for two and priorities 128, 0, 128, the second voice is taken first, then the
        // first.
        return voices_[a].priority != voices_[b].priority ? voices_[a].priority < voices_[b].priority : a < b;
    });
    for (size_t k = 0; k < keep; ++k) voices_[order_[k]].audible = true;
}

void Mixer::render(float* out, size_t frames, int channels, int sample_rate) {
    // Comes before the pause check, so a paused mixer hands out silence and not the last block
    // left in the buffer.
    if (out) std::fill(out, out + frames * static_cast<size_t>(channels), 0.0f);
    if (paused_) return;
    // Must precede choose_audible(), which stores indexes into the list that an erase would shift.
    std::erase_if(voices_, [](Voice& v) { return !refresh(v); });
    choose_audible();
    for (Voice& v : voices_) {
        // Clip frames per output frame: a 44100 Hz clip at pitch 2 on a 48000 Hz output steps
        // 1.8375.
        const double step = v.pitch * v.clip->sample_rate() / static_cast<double>(sample_rate);
        if (out && v.audible) render_voice(v, out, frames, channels, step, volume_ * v.volume);
        v.position += static_cast<double>(frames) * step;
        const double end = static_cast<double>(v.clip->frames());
        if (v.loop && end > 0) v.position = std::fmod(v.position, end);
    }
    // Done after mixing, so a voice that ends inside this block is still heard up to its end. A
    // looping voice has been wrapped below its end and goes only if its clip is empty.
    std::erase_if(voices_, [](const Voice& v) {
        const double end = static_cast<double>(v.clip->frames());
        return v.position >= end && (!v.loop || end == 0);
    });
    // Voices add up past full scale: two at 0.8 make 1.6, cut to 1.
    if (out)
        for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

namespace Audio {

void set_paused(bool paused) {
    if (World* w = World::current()) Mixer::of(*w).set_paused(paused);
}
bool paused() {
    World* w = World::current();
    const Mixer* m = w ? w->find_extension<Mixer>() : nullptr;
    return m && m->paused();
}
void set_volume(float volume) {
    if (World* w = World::current()) Mixer::of(*w).set_volume(volume);
}
float volume() {
    World* w = World::current();
    const Mixer* m = w ? w->find_extension<Mixer>() : nullptr;
    // Without a world or mixer this reports the volume a new mixer starts with.
    return m ? m->volume() : 1.0f;
}

}  // namespace Audio

}  // namespace engine
