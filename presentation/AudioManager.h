#pragma once
// Every sound effect of the game, through two sources of the main scene: one for overlapping
// one-shots and one for a single loop. Sounds are AudioClipInfo records with their own volume,
// priority and cooldown, so a sound asked for on every tap plays at most once per cooldown.
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Listeners.h"

namespace zelk {

class AudioClipInfo {
public:
    ZELK_RECORD(AudioClipInfo)

    engine::AssetRef<engine::AudioClip> audioClip;
    float defaultVolume = 0.4f;  // the one-shot's volume scale, or the loop's volume
    int defaultPriority = 128;   // 0 most important, 256 least
    float clipCooldown = 0.1f;   // seconds of game time between two plays

    AudioClipInfo() = default;
    explicit AudioClipInfo(engine::AssetRef<engine::AudioClip> clip);
    AudioClipInfo(engine::AssetRef<engine::AudioClip> clip, float volume, int priority, float cooldown);

    // True, stamping now as the last play, unless the cooldown since the last play is still running.
    bool CheckCooldown();
    float last_played_time() const { return lastPlayedTime; }
    bool has_played() const { return hasPlayed; }

private:
    float lastPlayedTime = 0;
    // A record that never played is not cooling down, even in the game's first seconds.
    bool hasPlayed = false;
};

class AudioManager : public engine::Behaviour {
public:
    ZELK_COMPONENT(AudioManager)

    static engine::Ref<AudioManager> inst;

    engine::Ref<engine::AudioSource> singleAudioSource;  // one-shots; never loops
    engine::Ref<engine::AudioSource> loopAudioSource;    // one loop at a time

    AudioClipInfo levelSuccessStinger;
    AudioClipInfo levelFailStinger;
    AudioClipInfo zap1SFX;
    AudioClipInfo scannerOutSFX;
    AudioClipInfo scannerAwaySFX;
    AudioClipInfo scanLoopSFX;
    AudioClipInfo sparkingLoopSFX;
    AudioClipInfo doorOpenSFX;
    AudioClipInfo alienDoorOpenSFX;
    AudioClipInfo alienBeep;
    AudioClipInfo scifiExplosion;
    AudioClipInfo teleport;
    AudioClipInfo coinOpenSFX;
    AudioClipInfo buttonClickSFX;  // every button's click

    // The static operations act on inst and do nothing while there is none. A null record or
    // list is reported (warning and analytics error) and plays nothing.
    static void PlaySingleSound(AudioClipInfo* audio, bool varyPitch);
    static void PlaySingleSound(AudioClipInfo& audio, bool varyPitch) { PlaySingleSound(&audio, varyPitch); }
    static void PlayRandomSoundFromList(std::vector<AudioClipInfo>* audioList);
    static void PlayRandomSoundFromList(std::vector<AudioClipInfo>& audioList) { PlayRandomSoundFromList(&audioList); }
    static void PlayComboSFX(std::vector<AudioClipInfo>* audioList, int combo, float pitchIncrement);
    static void PlayComboSFX(std::vector<AudioClipInfo>& audioList, int combo, float pitchIncrement) {
        PlayComboSFX(&audioList, combo, pitchIncrement);
    }
    static void PlayLoop(AudioClipInfo* audio);
    static void PlayLoop(AudioClipInfo& audio) { PlayLoop(&audio); }
    static void AdjustLoop(float volume, float pitch);
    static void StopLoop();

    // Enable or disable both sources (the player's sound switch).
    void PlayAudio();
    void StopAudio();

    // The background music's source, when the scene gives one; advertisements switch it off and on.
    engine::Ref<engine::AudioSource> musicAudioSource;
    static void SetMusicEnabled(bool on);

protected:
    void awake() override;
    void on_destroy() override;

private:
    engine::ListenerId clickListener = 0;
    // Plays a record picked from a list, then starts the cooldown of every other record.
    void PlayFromList(std::vector<AudioClipInfo>& audioList, size_t index, float pitch);
    void PlayOneShot(const AudioClipInfo& audio, float pitch);
};

}  // namespace zelk
