/*
 * Plays the game's sounds through one shared instance. awake() claims that instance, makes sure
 * one-shots and the loop have separate sources, applies the stored sound setting and listens for
 * button clicks. The static play calls check their arguments, go through inst and do nothing
 * without it; one-shots must also pass their clip's cooldown before they reach the single source.
 * Music has its own source and its own switch.
 */
#include "presentation/AudioManager.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/external/Analytics.h"
#include "engine/math/Random.h"
#include "engine/services/Log.h"
#include "engine/services/Prefs.h"
#include "engine/ui/Button.h"
#include "game/GameControl.h"

namespace zelk {

using namespace engine;

// -- AudioClipInfo ------------------------------------------------------------------------------

void AudioClipInfo::reflect(Fields<AudioClipInfo>& f) {
    f.field("audioClip", &AudioClipInfo::audioClip);
    f.field("defaultVolume", &AudioClipInfo::defaultVolume);
    f.field("defaultPriority", &AudioClipInfo::defaultPriority);
    f.field("clipCooldown", &AudioClipInfo::clipCooldown);
    f.state("lastPlayedTime", &AudioClipInfo::lastPlayedTime);
    f.state("hasPlayed", &AudioClipInfo::hasPlayed);
}

AudioClipInfo::AudioClipInfo(AssetRef<AudioClip> clip) : audioClip(std::move(clip)) {}

AudioClipInfo::AudioClipInfo(AssetRef<AudioClip> clip, float volume, int priority, float cooldown)
    : audioClip(std::move(clip)), defaultVolume(volume), defaultPriority(priority), clipCooldown(cooldown) {}

bool AudioClipInfo::CheckCooldown() {
    const float now = Time::time();
    if (hasPlayed && now < lastPlayedTime + clipCooldown) return false;
    lastPlayedTime = now;
    hasPlayed = true;
    return true;
}

// -- AudioManager -------------------------------------------------------------------------------

Ref<AudioManager> AudioManager::inst;

void AudioManager::reflect(Fields<AudioManager>& f) {
    f.field("singleAudioSource", &AudioManager::singleAudioSource);
    f.field("loopAudioSource", &AudioManager::loopAudioSource);
    f.field("musicAudioSource", &AudioManager::musicAudioSource);
    f.field("levelSuccessStinger", &AudioManager::levelSuccessStinger);
    f.field("levelFailStinger", &AudioManager::levelFailStinger);
    f.field("zap1SFX", &AudioManager::zap1SFX);
    f.field("scannerOutSFX", &AudioManager::scannerOutSFX);
    f.field("scannerAwaySFX", &AudioManager::scannerAwaySFX);
    f.field("scanLoopSFX", &AudioManager::scanLoopSFX);
    f.field("sparkingLoopSFX", &AudioManager::sparkingLoopSFX);
    f.field("doorOpenSFX", &AudioManager::doorOpenSFX);
    f.field("alienDoorOpenSFX", &AudioManager::alienDoorOpenSFX);
    f.field("alienBeep", &AudioManager::alienBeep);
    f.field("scifiExplosion", &AudioManager::scifiExplosion);
    f.field("teleport", &AudioManager::teleport);
    f.field("coinOpenSFX", &AudioManager::coinOpenSFX);
    f.field("buttonClickSFX", &AudioManager::buttonClickSFX);
}
ZELK_REGISTER(AudioManager)

namespace {

// Also works before a manager exists, when the plain class name stands in as the source.
void report(std::string_view message) {
    Log::warning(message);
    const std::string source = AudioManager::inst ? AudioManager::inst->to_string() : std::string("AudioManager");
    GameControl::SubmitErrorToGA(ErrorSeverity::Warning, message, source);
}

}  // namespace

void AudioManager::awake() {
    // An object that fails the claim sets up nothing, so it adds no sources and no second click
    // listener.
    if (!claim_single_instance(inst, *this)) return;

    if (!singleAudioSource) {
        singleAudioSource = object().get_component<AudioSource>();
        if (!singleAudioSource) singleAudioSource = &object().add_component<AudioSource>();
    }
    singleAudioSource->loop = false;

    // With two sources on the object, the one that is not the single source plays the loop.
    if (!loopAudioSource || loopAudioSource == singleAudioSource) {
        // The two must differ: the loop flag belongs to the source, and each one-shot overwrites
        // its source's pitch and priority, which would be heard in a shared loop.
        loopAudioSource = nullptr;
        for (AudioSource* s : object().get_components<AudioSource>())
            if (s != singleAudioSource.get()) {
                loopAudioSource = s;
                break;
            }
        if (!loopAudioSource) loopAudioSource = &object().add_component<AudioSource>();
    }
    loopAudioSource->loop = true;

    // Sound is on when nothing is stored or no engine exists; a stored value other than 1 turns it
    // off.
    const int sound = Engine::exists() ? prefs().get_int("Sound", 1) : 1;
    if (sound == 1)
        PlayAudio();
    else
        StopAudio();

    // The listener captures nothing and looks up inst at each click, so it does not depend on this
    // object's address.
    clickListener = Button::add_any_click_listener([](Button&) {
        if (inst && inst->buttonClickSFX.audioClip) PlaySingleSound(inst->buttonClickSFX, false);
    });
}

void AudioManager::on_destroy() {
    if (clickListener) Button::remove_any_click_listener(clickListener);
    // Only the current instance clears the pointer; a rejected duplicate being destroyed must not
    // take the real manager away.
    if (inst.get() == this) inst = nullptr;
}

void AudioManager::PlayAudio() {
    if (singleAudioSource) singleAudioSource->set_enabled(true);
    if (loopAudioSource) loopAudioSource->set_enabled(true);
}

void AudioManager::SetMusicEnabled(bool on) {
    if (inst && inst->musicAudioSource) inst->musicAudioSource->set_enabled(on);
}

// Covers one-shots and the loop but not the music, which SetMusicEnabled() switches.
void AudioManager::StopAudio() {
    if (singleAudioSource) singleAudioSource->set_enabled(false);
    if (loopAudioSource) loopAudioSource->set_enabled(false);
}

// Pitch and priority are set on the shared source rather than passed with the clip, so both are
// written each time; otherwise a sound would inherit the previous one's values.
void AudioManager::PlayOneShot(const AudioClipInfo& audio, float pitch) {
    if (!singleAudioSource) return;
    singleAudioSource->pitch = pitch;
    singleAudioSource->priority = audio.defaultPriority;
    singleAudioSource->play_one_shot(audio.audioClip, audio.defaultVolume);
}

// The index is not checked here; callers pass a non-empty list and an index within it.
void AudioManager::PlayFromList(std::vector<AudioClipInfo>& audioList, size_t index, float pitch) {
    if (!audioList[index].CheckCooldown()) return;
    PlayOneShot(audioList[index], pitch);
    // Starts the cooldown of the other records too, so the list acts as one sound. If all have a
    // cooldown of 0.1 and one plays at 10.0, picking a different one at 10.05 is refused. Records
    // still cooling down keep their earlier time.
    for (size_t i = 0; i < audioList.size(); ++i)
        if (i != index) audioList[i].CheckCooldown();
}

void AudioManager::PlaySingleSound(AudioClipInfo* audio, bool varyPitch) {
    if (!audio) return report("single audio is null");
    // inst is tested first, so a call without a manager does not use up the clip's cooldown.
    if (!inst || !audio->CheckCooldown()) return;
    inst->PlayOneShot(*audio, varyPitch ? Random::range(0.95f, 1.05f) : 1.0f);
}

void AudioManager::PlayRandomSoundFromList(std::vector<AudioClipInfo>* audioList) {
    if (!audioList || audioList->empty()) return report("AudioList is empty");
    if (!inst) return;
    const int count = static_cast<int>(audioList->size());
    // PlayFromList() needs an index below count, so this relies on the integer range leaving out
    // its upper bound.
    inst->PlayFromList(*audioList, static_cast<size_t>(Random::range(0, count)), 1.0f);
}

void AudioManager::PlayComboSFX(std::vector<AudioClipInfo>* audioList, int combo, float pitchIncrement) {
    if (!audioList || audioList->empty()) return report("AudioList is empty");
    if (!inst) return;
    const int count = static_cast<int>(audioList->size());
    // With 5 records, combo 2 plays index 2, and combo 7 stays on the last, index 4.
    const int index = std::clamp(combo, 0, count - 1);  // a negative combo plays the first record
    const float pitch = combo < count ? 1.0f : 1.0f + static_cast<float>(combo - count - 1) * pitchIncrement;
    inst->PlayFromList(*audioList, static_cast<size_t>(index), pitch);
}

// Replaces whatever clip the loop source held and skips the cooldown. Pitch and volume are set
// afresh, so values left by AdjustLoop() do not carry over into the new loop.
void AudioManager::PlayLoop(AudioClipInfo* audio) {
    if (!audio) return report("looping audio is null");
    if (!inst || !inst->loopAudioSource) return;
    AudioSource& loop = *inst->loopAudioSource;
    loop.pitch = 1;
    loop.priority = audio->defaultPriority;
    loop.volume = audio->defaultVolume;
    loop.clip = audio->audioClip;
    loop.play();
}

// Changes the loop source in place without restarting it; the values last until the next
// AdjustLoop() or PlayLoop().
void AudioManager::AdjustLoop(float volume, float pitch) {
    if (!inst || !inst->loopAudioSource) return;
    inst->loopAudioSource->volume = volume;
    inst->loopAudioSource->pitch = pitch;
}

void AudioManager::StopLoop() {
    if (inst && inst->loopAudioSource) inst->loopAudioSource->stop();
}

}  // namespace zelk
