/*
 * Sounds are played through AudioManager's static calls in a headless world, and the mixer's
 * voices and the clip records then show what happened. A play goes from an AudioClipInfo record
 * through the manager in AudioManager::inst to one of two sources, one for one-shots and one for
 * the loop. Each record keeps the time it last played, and the cooldown tests turn on when that
 * stamp changes. The manager has to exist before a play, since without one the calls do nothing,
 * and the stored sound preference has to be set before the manager is made.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/external/EventLog.h"
#include "engine/external/Services.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/Prefs.h"
#include "presentation/AudioManager.h"
#include "tests/engine/render/RenderContent.h"
#include "tests/game/GameFixture.h"

namespace zelk::test {
namespace {

using engine::AssetRef;
using engine::AudioClip;
using engine::AudioSource;
using ::testing::HasSubstr;

// A tenth of a second is six frames, so a test can outlast a one-shot by running a few more. The
// name is how tests later tell which sound a voice plays.
AssetRef<AudioClip> clip(const std::string& name) {
    return AssetRef<AudioClip>(std::shared_ptr<const AudioClip>(
        AudioClip::from_samples(name, std::vector<float>(4800, 0.25f), 1, 48000)));  // 0.1 s
}

// A headless game at 60 frames a second with a manager made in code.
class Audio : public GameFixture {
protected:
    // App state is static and would otherwise carry over into the next test.
    ~Audio() override { engine::App::reset_for_tests(); }

    // Frames until at least `s` more seconds of game time have passed.
    void seconds(float s) {
        // The end is fixed once and whole frames run until it is reached, so the wait can
        // overshoot by part of a frame. Game time stands still at time scale 0, where this loop
        // would not end.
        const float until = engine::Time::time() + s;
        while (engine::Time::time() < until) frames(1);
    }

    // The manager is ready as soon as it is added: tests play sounds straight after this call with
    // no frame in between.
    AudioManager& manager(const std::string& name = "Audio") {
        return world().create(name).add_component<AudioManager>();
    }
    // The one-shots the single source has started and not finished, oldest first.
    std::vector<const engine::Voice*> one_shots() {
        // The source check keeps out voices that belong to other sources. The pointers lead into
        // the mixer's own list, so read them before another play or frame changes it.
        std::vector<const engine::Voice*> out;
        for (const engine::Voice& v : engine::Mixer::of(world()).voices())
            if (v.one_shot && v.source == AudioManager::inst->singleAudioSource) out.push_back(&v);
        return out;
    }
};

// -- Cooldowns -----------------------------------------------------------------------------------

TEST_F(Audio, ASoundAskedForAgainWithinItsCooldownPlaysOnceAndKeepsItsFirstStamp) {
    manager();
    AudioClipInfo zap(clip("zap"), 0.4f, 128, 0.5f);
    frames();
    AudioManager::PlaySingleSound(zap, false);
    // This comes at the same game time as the first play, inside the 0.5 s cooldown, so it adds no
    // voice.
    AudioManager::PlaySingleSound(zap, false);
    EXPECT_EQ(one_shots().size(), 1u);
    const float stamp = zap.last_played_time();
    seconds(0.3f);  // the first one-shot has ended; the cooldown has not
    // A refused play must not renew the stamp. If it did, the play 0.2 s later would be refused as
    // well, and a sound asked for often enough would stay silent.
    AudioManager::PlaySingleSound(zap, false);
    EXPECT_TRUE(one_shots().empty());
    EXPECT_EQ(zap.last_played_time(), stamp);

    // Together with the 0.3 s above this reaches the 0.5 s cooldown, counted from the first play.
    seconds(0.2f);
    AudioManager::PlaySingleSound(zap, false);
    EXPECT_EQ(one_shots().size(), 1u);
    EXPECT_GE(zap.last_played_time(), stamp + 0.5f);
}

TEST_F(Audio, ASoundThatNeverPlayedIsNotCoolingDownInTheFirstSecondsOfTheGame) {
    manager();
    AudioClipInfo stinger(clip("stinger"), 0.8f, 0, 5.0f);
    // A record that took 0 as its last play time would seem to have just played here, with 0 s
    // gone of a 5 s cooldown. Never having played therefore has to be a state of its own.
    AudioManager::PlaySingleSound(stinger, false);  // at game time 0
    EXPECT_EQ(one_shots().size(), 1u);
    EXPECT_TRUE(stinger.has_played());
}

TEST_F(Audio, CooldownsRunOnScaledGameTime) {
    manager();
    AudioClipInfo beep(clip("beep"), 0.4f, 128, 0.1f);
    AudioManager::PlaySingleSound(beep, false);
    engine::Time::set_time_scale(0);  // the exit panel is open
    // Sixty frames are a second of real time, ten times the 0.1 s cooldown, but at scale 0 no game
    // time passes and the cooldown stays where it was.
    frames(60);
    AudioManager::PlaySingleSound(beep, false);
    EXPECT_TRUE(one_shots().empty());  // the first has ended on real time; the second was refused
}

// -- One-shots -------------------------------------------------------------------------------------

TEST_F(Audio, AOneShotPlaysAtTheRecordsVolumeAndPriorityWithPitchVariedOnlyWhenAsked) {
    AudioManager& m = manager();
    // The cooldown of 0 lets one record play again at the same moment, which the loop below relies
    // on.
    AudioClipInfo zap(clip("zap"), 0.3f, 20, 0);
    std::set<float> pitches;
    for (int i = 0; i < 20; ++i) {
        AudioManager::PlaySingleSound(zap, true);
        EXPECT_GE(m.singleAudioSource->pitch, 0.95f);
        EXPECT_LE(m.singleAudioSource->pitch, 1.05f);
        pitches.insert(m.singleAudioSource->pitch);
    }
    // More than ten different values in twenty plays show that the pitch is drawn anew for each
    // play.
    EXPECT_GT(pitches.size(), 10u);
    AudioManager::PlaySingleSound(zap, false);
    EXPECT_EQ(m.singleAudioSource->pitch, 1.0f);
    EXPECT_EQ(m.singleAudioSource->priority, 20);
    // No frame has run since the first play, so the 20 varied voices are all still there beside
    // the plain one.
    ASSERT_EQ(one_shots().size(), 21u);
    // The volume travels with the voice as volume_scale, so plays of different loudness can share
    // one source.
    EXPECT_FLOAT_EQ(one_shots().back()->volume_scale, 0.3f);
    EXPECT_EQ(one_shots().back()->clip.get(), zap.audioClip.get());
}

// One source serves the one-shots, and each play overwrites its pitch and priority. A voice must
// keep the values it started with, or the five zaps would bend the stinger's pitch and change its
// priority from 0 to 128.
TEST_F(Audio, ALaterSoundDoesNotRetuneOneStillPlaying) {
    manager();
    AudioClipInfo stinger(clip("stinger"), 0.8f, 0, 0);
    AudioClipInfo zap(clip("zap"), 0.3f, 128, 0);
    AudioManager::PlaySingleSound(stinger, false);
    for (int i = 0; i < 5; ++i) AudioManager::PlaySingleSound(zap, true);
    frames();
    ASSERT_EQ(one_shots().size(), 6u);
    EXPECT_EQ(one_shots()[0]->pitch, 1.0f) << "a varied-pitch zap bent the stinger";
    EXPECT_EQ(one_shots()[0]->priority, 0);
    for (size_t i = 1; i < 6; ++i) EXPECT_EQ(one_shots()[i]->priority, 128);
    EXPECT_NE(one_shots()[1]->pitch, one_shots()[5]->pitch) << "each zap keeps its own pitch";
}

// The message is the start of the expected text; the test adds the manager's object and component
// for the analytics event, as in "single audio is null Audio (AudioManager)".
struct MissingCase {
    const char* name;
    std::function<void()> call;
    std::string message;
};

class MissingSound : public Audio, public ::testing::WithParamInterface<MissingCase> {};

// A missing sound has to show up both in the log and as exactly one analytics error, and must not
// reach the mixer.
TEST_P(MissingSound, IsAWarningAndAnAnalyticsErrorAndPlaysNothing) {
    manager();
    GetParam().call();
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, GetParam().message));
    ASSERT_EQ(error_events().size(), 1u);
    EXPECT_THAT(error_events()[0], HasSubstr("\"severity\":\"Warning\""));
    EXPECT_THAT(error_events()[0], HasSubstr(GetParam().message + " Audio (AudioManager)"));
    EXPECT_TRUE(engine::Mixer::of(world()).voices().empty());
}

// At namespace scope the lambdas below can use it without a capture, and it still exists when they
// run.
std::vector<AudioClipInfo> no_sounds;

// The last argument turns the name field into the test's name. GoogleTest takes only letters,
// digits and underscores there, and no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Calls, MissingSound,
    ::testing::Values(MissingCase{"SingleSound", [] { AudioManager::PlaySingleSound(nullptr, true); }, "single audio is null"},
                      MissingCase{"RandomFromNoList", [] { AudioManager::PlayRandomSoundFromList(nullptr); }, "AudioList is empty"},
                      MissingCase{"RandomFromEmptyList", [] { AudioManager::PlayRandomSoundFromList(no_sounds); },
                                  "AudioList is empty"},
                      MissingCase{"ComboFromEmptyList", [] { AudioManager::PlayComboSFX(no_sounds, 2, 0.1f); },
                                  "AudioList is empty"},
                      MissingCase{"Loop", [] { AudioManager::PlayLoop(nullptr); }, "looping audio is null"}),
    [](const auto& c) { return std::string(c.param.name); });

// -- Lists -----------------------------------------------------------------------------------------

std::vector<AudioClipInfo> list_of(int count, float cooldown) {
    // Clip name and priority both carry the index, so either one tells which record was chosen:
    // record 2 is "sound2" with priority 102.
    std::vector<AudioClipInfo> list;
    for (int i = 0; i < count; ++i) list.emplace_back(clip("sound" + std::to_string(i)), 0.4f, 100 + i, cooldown);
    return list;
}

// A pick stamps the whole list, not just the record it plays. Otherwise the second call could
// choose another record, and the same effect would sound twice almost at once.
TEST_F(Audio, ARandomPickCoolsTheWholeListAndEveryRecordGetsPicked) {
    manager();
    std::vector<AudioClipInfo> list = list_of(3, 0.5f);
    AudioManager::PlayRandomSoundFromList(list);
    frames();
    AudioManager::PlayRandomSoundFromList(list);
    ASSERT_EQ(one_shots().size(), 1u);
    for (const AudioClipInfo& r : list) EXPECT_TRUE(r.has_played());

    // Without a cooldown each of the 30 picks plays. If the draws are even, the chance of missing
    // one of three records is about 3 * (2/3)^30, or 1 in 64,000.
    std::vector<AudioClipInfo> quick = list_of(3, 0);
    std::set<std::string> picked;
    for (int i = 0; i < 30; ++i) {
        AudioManager::PlayRandomSoundFromList(quick);
        // The newest voice is last in the list, so back() is the pick just made.
        picked.insert(one_shots().back()->clip->name());
    }
    EXPECT_EQ(picked, (std::set<std::string>{"sound0", "sound1", "sound2"}));
}

// For three records and a step of 0.1, counts 0 to 2 play the record of that index at pitch 1.
// Higher counts stay on the last record, with pitch 1 + (combo - 4) * 0.1: 3 gives 0.9, 5 gives
// 1.1 and 8 gives 1.4.
struct ComboCase {
    int combo;
    int record;
    float pitch;
};

class Combo : public Audio, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(Combo, PicksTheRecordOfTheCountAndRaisesThePitchPastTheList) {
    AudioManager& m = manager();
    std::vector<AudioClipInfo> list = list_of(3, 0.1f);
    AudioManager::PlayComboSFX(list, GetParam().combo, 0.1f);
    ASSERT_EQ(one_shots().size(), 1u);
    EXPECT_EQ(one_shots()[0]->clip->name(), "sound" + std::to_string(GetParam().record));
    EXPECT_FLOAT_EQ(m.singleAudioSource->pitch, GetParam().pitch);
    EXPECT_EQ(m.singleAudioSource->priority, 100 + GetParam().record);
}

INSTANTIATE_TEST_SUITE_P(Counts, Combo,
                         ::testing::Values(ComboCase{0, 0, 1}, ComboCase{2, 2, 1}, ComboCase{3, 2, 0.9f},
                                           ComboCase{4, 2, 1}, ComboCase{5, 2, 1.1f}, ComboCase{8, 2, 1.4f},
                                           ComboCase{-1, 0, 1}),  // a count below zero plays the first
                         [](const auto& c) {
                             // GoogleTest names can't hold a minus sign, so -1 becomes Minus1.
                             return (c.param.combo < 0 ? "Minus" : "") + std::to_string(std::abs(c.param.combo));
                         });

// The combo stamps records 0 and 2 with the present time but passes over record 1, which is
// halfway through its 1 s cooldown. Stamping it again would hold it back until 1.5 s after its own
// play.
TEST_F(Audio, AComboCoolsTheOtherRecordsButLeavesOnesAlreadyCoolingAsTheyWere) {
    manager();
    std::vector<AudioClipInfo> list = list_of(3, 1.0f);
    AudioManager::PlaySingleSound(list[1], false);
    const float first = list[1].last_played_time();
    seconds(0.5f);
    AudioManager::PlayComboSFX(list, 0, 0.1f);
    EXPECT_EQ(list[1].last_played_time(), first);
    EXPECT_EQ(list[2].last_played_time(), list[0].last_played_time());
    EXPECT_GT(list[2].last_played_time(), first);
}

// -- The loop --------------------------------------------------------------------------------------

TEST_F(Audio, OneLoopAtATimeThatCanBeAdjustedAndStopped) {
    AudioManager& m = manager();
    AudioSource& loop = *m.loopAudioSource;
    AudioClipInfo scan(clip("scan"), 0.25f, 90, 0.1f), spark(clip("spark"), 0.5f, 70, 0.1f);
    // A pitch left on the source, as AdjustLoop can do, must not carry into the next loop, so
    // PlayLoop is expected to set it back to 1.
    loop.pitch = 2;
    AudioManager::PlayLoop(scan);
    frames(9);  // longer than the clip: it loops
    EXPECT_TRUE(loop.is_playing());
    EXPECT_EQ(loop.clip.get(), scan.audioClip.get());
    EXPECT_EQ(loop.pitch, 1.0f);
    EXPECT_EQ(loop.volume, 0.25f);
    EXPECT_EQ(loop.priority, 90);

    AudioManager::PlayLoop(spark);  // replaces the scan loop, from its start
    // A single voice means the old loop was stopped, not left playing under the new one, and time
    // 0 means the new clip doesn't take over the old one's position.
    EXPECT_EQ(engine::Mixer::of(world()).voices().size(), 1u);
    EXPECT_EQ(loop.time(), 0.0f);
    // Volume comes first, then pitch. Both are set as given, not multiplied by the record's volume
    // of 0.5.
    AudioManager::AdjustLoop(0.1f, 1.5f);
    EXPECT_EQ(loop.volume, 0.1f);
    EXPECT_EQ(loop.pitch, 1.5f);
    AudioManager::StopLoop();
    EXPECT_FALSE(loop.is_playing());
}

// -- The sound switch and the singleton --------------------------------------------------------

struct SwitchCase {
    const char* name;
    int stored;  // -1: never stored
    bool on;
};

class SoundSwitch : public Audio, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SoundSwitch, TheStoredPreferenceDecidesWhetherTheSourcesStartEnabled) {
    // The manager reads the preference as it is added, so the value has to be stored first. Of the
    // values tried, 1 and no value at all mean on, while 0 and 2 mean off.
    if (GetParam().stored >= 0) engine::prefs().set_int("Sound", GetParam().stored);
    AudioManager& m = manager();
    EXPECT_EQ(m.singleAudioSource->enabled(), GetParam().on);
    EXPECT_EQ(m.loopAudioSource->enabled(), GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(Stored, SoundSwitch,
                         ::testing::Values(SwitchCase{"Never", -1, true}, SwitchCase{"On", 1, true},
                                           SwitchCase{"Off", 0, false}, SwitchCase{"Other", 2, false}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(Audio, WithSoundSwitchedOffPlaysAreSilentButStillCoolDown) {
    engine::prefs().set_int("Sound", 0);
    AudioManager& m = manager();
    AudioClipInfo zap(clip("zap"), 0.4f, 128, 0.5f);
    AudioClipInfo scan(clip("scan"));
    // The disabled source makes no voice, yet the record is stamped, so cooldowns run the same
    // with sound on or off.
    AudioManager::PlaySingleSound(zap, true);
    AudioManager::PlayLoop(scan);
    EXPECT_TRUE(engine::Mixer::of(world()).voices().empty());
    EXPECT_TRUE(zap.has_played());

    // PlayAudio brings the sources back but leaves the stamps alone, so the zap still has to wait
    // out the cooldown that its silent play began.
    m.PlayAudio();
    AudioManager::PlaySingleSound(zap, true);  // still cooling
    EXPECT_TRUE(one_shots().empty());
    seconds(0.5f);
    AudioManager::PlaySingleSound(zap, true);
    EXPECT_EQ(one_shots().size(), 1u);
    m.StopAudio();
    EXPECT_TRUE(engine::Mixer::of(world()).voices().empty());  // switching off silences what plays
}

struct SourcesCase {
    const char* name;
    int authored;  // audio sources already on the manager's object
};

class ManagerSources : public Audio, public ::testing::WithParamInterface<SourcesCase> {};

TEST_P(ManagerSources, AreTwoDistinctOnesOneForOneShotsOneLooping) {
    engine::SceneObject& o = world().create("Audio");
    std::vector<AudioSource*> authored;
    // Sources go on before the manager, because it takes up existing ones while it is being added.
    // With one authored source it adds the looping one, with none it adds both, and with two it
    // adds nothing.
    for (int i = 0; i < GetParam().authored; ++i) authored.push_back(&o.add_component<AudioSource>());
    AudioManager& m = o.add_component<AudioManager>();
    EXPECT_EQ(o.get_components<AudioSource>().size(), 2u);
    ASSERT_TRUE(m.singleAudioSource && m.loopAudioSource);
    EXPECT_NE(m.singleAudioSource, m.loopAudioSource);
    // The authored sources were added without touching loop, so it is the manager that gives the
    // two their different settings.
    EXPECT_FALSE(m.singleAudioSource->loop);
    EXPECT_TRUE(m.loopAudioSource->loop);
    // Authored sources are used first, in their order.
    for (size_t i = 0; i < authored.size(); ++i)
        EXPECT_EQ(i == 0 ? m.singleAudioSource.get() : m.loopAudioSource.get(), authored[i]);
}

INSTANTIATE_TEST_SUITE_P(Authored, ManagerSources,
                         ::testing::Values(SourcesCase{"None", 0}, SourcesCase{"One", 1}, SourcesCase{"Two", 2}),
                         [](const auto& c) { return std::string(c.param.name); });

// The first manager keeps inst, and plays still reach it. The later one removes the whole object
// it sits on, so whatever else is on that object goes with it.
TEST_F(Audio, ASecondManagerDestroysItsOwnObjectAndLeavesTheFirstInPlace) {
    AudioManager& first = manager("Main Audio");
    manager("Level Audio");
    frames();
    EXPECT_EQ(AudioManager::inst.get(), &first);
    EXPECT_FALSE(world().find("Level Audio"));
    EXPECT_TRUE(world().find("Main Audio"));
    AudioClipInfo beep(clip("beep"));
    AudioManager::PlaySingleSound(beep, false);
    EXPECT_EQ(one_shots().size(), 1u);
}

// With no instance the static calls return quietly, without the warning that a missing sound gives
// when there is a manager.
TEST_F(Audio, WithoutAManagerPlaysDoNothing) {
    AudioClipInfo beep(clip("beep"));
    AudioManager::PlaySingleSound(beep, false);
    AudioManager::PlayLoop(beep);
    AudioManager::AdjustLoop(1, 1);
    AudioManager::StopLoop();
    EXPECT_TRUE(engine::Mixer::of(world()).voices().empty());
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0u);
}

// -- The shipped template --------------------------------------------------------------------------

TEST_F(Audio, TheTemplateFillsEverySlotWithASoundThatLoadsAndLoopsWhereItMust) {
    // The path starts from where this source was compiled. Three parents up from
    // tests/presentation/AudioManagerTest.cpp is the project root, so moving the file to another
    // depth means changing this line.
    const auto content = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "content";
    engine::test::ContentRoot root(content);
    AssetRef<engine::Template> t = engine::Assets::load<engine::Template>("audio-manager");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->problems().empty());
    engine::SceneObject* copy = engine::instantiate(*t);
    ASSERT_TRUE(copy);
    AudioManager* m = copy->get_component<AudioManager>();
    ASSERT_TRUE(m);
    EXPECT_EQ(AudioManager::inst.get(), m);
    EXPECT_EQ(copy->get_components<AudioSource>().size(), 2u);

    const engine::RecordInfo& info = AudioManager::record();
    // Walking the record's field list checks each AudioClipInfo slot listed there, so a slot added
    // to it later is covered without naming it here.
    for (const engine::FieldInfo& field : info.fields) {
        // Types are compared by the address of their descriptor. Fields of another type must be
        // skipped before the cast below, which would misread them.
        if (field.type != &engine::type_of<AudioClipInfo>()) continue;
        const auto& slot = *static_cast<const AudioClipInfo*>(field.get(static_cast<const void*>(m)));
        ASSERT_TRUE(slot.audioClip) << field.name;
        // A slot's clip must last more than 0.05 s and at most 2.5 s, and its volume must be above
        // 0 and no more than 1, so a silent slot fails.
        EXPECT_GT(slot.audioClip->length(), 0.05) << field.name;
        EXPECT_LE(slot.audioClip->length(), 2.5) << field.name;
        EXPECT_GT(slot.defaultVolume, 0) << field.name;
        EXPECT_LE(slot.defaultVolume, 1) << field.name;
    }

    // Loops must not click where they wrap around.
    for (const AudioClipInfo* loop : {&m->scanLoopSFX, &m->sparkingLoopSFX}) {
        const std::vector<float>& s = loop->audioClip->samples();
        // The largest jump between neighbouring samples is the yardstick. Wrapping goes from the
        // last sample to the first, and that jump may be no larger: if the largest step is 0.02,
        // ends of 0.01 and -0.02 differ by 0.03 and fail.
        float step = 0;
        for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), step) << loop->audioClip.name();
    }
}

}  // namespace
}  // namespace zelk::test
