/*
 * Registers the listener component with no reflected fields and passes its static pause and volume
 * calls to Audio, storing nothing itself.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/Mixer.h"

namespace engine {

void AudioListener::reflect(Fields<AudioListener>&) {}
ZELK_REGISTER(AudioListener)

void AudioListener::pause(bool paused) { Audio::set_paused(paused); }
bool AudioListener::paused() { return Audio::paused(); }
void AudioListener::set_volume(float volume) { Audio::set_volume(volume); }
float AudioListener::volume() { return Audio::volume(); }

}  // namespace engine
