#pragma once
// Plays clips into the world's mixer: its own clip (play, restarting it) and any number of
// overlapping one-shots. A disabled source, or one on an inactive object, is silent: disabling it
// stops what it plays, and its play calls do nothing. With playOnAwake it plays its clip each time
// it becomes enabled and active.
#include "engine/assets/Asset.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    ZELK_COMPONENT(AudioSource)

    static constexpr int min_priority = 0;    // the most important
    static constexpr int max_priority = 256;

    AssetRef<AudioClip> clip;
    float volume = 1;    // 0..1
    float pitch = 1;     // speed and pitch together; 0..8, and 0 holds the sound silently
                         // (pitch and priority reach a one-shot only when it starts)
    bool loop = false;   // the clip started by play(); one-shots never loop
    bool playOnAwake = false;
    int priority = 128;  // 0..256
    bool mute = false;   // keeps playing unheard

    void play();
    void play_one_shot(const AssetRef<AudioClip>& one_shot, float volume_scale = 1);
    void stop();  // the clip and every one-shot
    // Anything of this source still playing (its clip or a one-shot), paused mixer or not.
    bool is_playing() const;
    // Seconds into its clip, 0 when the clip is not playing.
    float time() const;

protected:
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
};

}  // namespace engine
