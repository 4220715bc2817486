/*
 * Passes play, stop and query calls on to the world's mixer and keeps no playback state of its
 * own, so what is playing is known only from the mixer's voices.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/Mixer.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"

namespace engine {

void AudioSource::reflect(Fields<AudioSource>& f) {
    f.field("clip", &AudioSource::clip);
    f.field("volume", &AudioSource::volume);
    f.field("pitch", &AudioSource::pitch);
    f.field("loop", &AudioSource::loop);
    f.field("playOnAwake", &AudioSource::playOnAwake);
    f.field("priority", &AudioSource::priority);
    f.field("mute", &AudioSource::mute);
}
ZELK_REGISTER(AudioSource)

void AudioSource::play() {
    if (!is_active_and_enabled()) return;
    if (!clip) {
        Log::warning(to_string(), ": play() without a clip");
        return;
    }
    Mixer::of(world()).play(*this, clip.shared(), false, 1);
}

void AudioSource::play_one_shot(const AssetRef<AudioClip>& one_shot, float volume_scale) {
    if (!is_active_and_enabled()) return;
    if (!one_shot) {
        Log::warning(to_string(), ": play_one_shot() without a clip");
        return;
    }
    // A negative scale becomes 0, and so does NaN, as max returns its first argument when the
    // comparison fails; the voice still runs its length unheard.
    Mixer::of(world()).play(*this, one_shot.shared(), true, std::max(0.0f, volume_scale));
}

void AudioSource::stop() {
    // With no mixer in the world there is nothing to stop, so the lookup may come back null.
    if (Mixer* m = world().find_extension<Mixer>()) m->stop(*this);
}

bool AudioSource::is_playing() const {
    const Mixer* m = world().find_extension<Mixer>();
    return m && m->playing(*this);
}

float AudioSource::time() const {
    const Mixer* m = world().find_extension<Mixer>();
    const Voice* v = m ? m->main_voice(*this) : nullptr;
    return v ? static_cast<float>(v->time()) : 0.0f;
}

void AudioSource::on_enable() {
    // Testing the clip here spares a source without one the warning play() would log at each
    // enable.
    if (playOnAwake && clip) play();
}

void AudioSource::on_disable() { stop(); }
void AudioSource::on_destroy() { stop(); }

}  // namespace engine
