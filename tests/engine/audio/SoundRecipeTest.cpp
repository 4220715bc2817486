/*
 * Writes sound recipes as JSON into a temporary content folder, loads them as audio clips and
 * measures the synthesised samples. No reference waveforms are stored: pitch comes from counting
 * sign changes, timing and loudness from peaks within time windows, and filter gain from the RMS
 * level. The fixture redirects the process-wide asset root to its folder, and its writes clear the
 * asset cache so that a rewritten recipe is made anew. Problems found while loading are read back
 * from a captured log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/content/ContentCheck.h"
#include "engine/math/Random.h"
#include "engine/services/Log.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

using ::testing::HasSubstr;

// It also limits the pitches that can be used: at this rate a frequency above 3600 Hz is reported
// as out of range.
constexpr int kRate = 8000;  // low, so the tests synthesise little

// A content folder of its own; recipes are written as designers write them.
class Recipes : public ::testing::Test {
protected:
    // The root is shared by the whole process, so the destructor sets it back for the tests that
    // follow. This happens before the temporary folder, a member, is removed.
    Recipes() { Assets::set_root(dir.path()); }
    ~Recipes() override { Assets::set_root("content"); }

    void write(const std::string& file, const std::string& text) {
        // The file name may hold a subfolder, as in ui/beep.json, so the parent folders are
        // created first.
        const auto path = dir / "sounds" / file;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before anything loads it.
        std::ofstream(path, std::ios::binary) << text;
        // Several tests write the same file name repeatedly. Without this a load could return the
        // clip made from the earlier text.
        Assets::clear_cache();
    }
    // A recipe of one voice at the test rate.
    AssetRef<AudioClip> voice(const std::string& voice_json, float duration = 0.5f, const std::string& extra = "") {
        // extra is pasted in after the sample rate and so has to begin with a comma. voice_json
        // may hold several voices separated by commas.
        write("v.json", "{\"duration\": " + std::to_string(duration) + ", \"sampleRate\": " + std::to_string(kRate) +
                            extra + ", \"voices\": [" + voice_json + "]}");
        return Assets::load<AudioClip>("v");
    }
    // Returns texts in the order they were logged. Warnings are left out, so a test that wants no
    // errors may still have some.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& e : log.entries())
            if (e.level >= LogLevel::Error) out.push_back(e.text);
        return out;
    }

    TempDir dir;
    LogCapture log;
};

// Sign changes per second between two times.
double crossings_per_second(const AudioClip& clip, double from, double to) {
    // The window has to lie inside the clip, as nothing is clamped here. Zero counts as positive,
    // so a wave that touches zero and goes on upwards adds no change. A 440 Hz tone gives about
    // 880 per second.
    const size_t a = static_cast<size_t>(from * clip.sample_rate()), b = static_cast<size_t>(to * clip.sample_rate());
    int n = 0;
    for (size_t i = a + 1; i < b; ++i)
        if ((clip.sample(i - 1, 0) < 0) != (clip.sample(i, 0) < 0)) ++n;
    return n / (to - from);
}

// The end of the window is not included: 0 to 0.1 s at 8000 Hz covers samples 0 to 799. An empty
// window gives 0.
float peak(const AudioClip& clip, double from, double to) {
    float p = 0;
    for (size_t i = static_cast<size_t>(from * clip.sample_rate()); i < static_cast<size_t>(to * clip.sample_rate()); ++i)
        p = std::max(p, std::abs(clip.sample(i, 0)));
    return p;
}

// The sum is kept in double so that thousands of small squares do not lose precision. The clip
// must have samples, since their number is the divisor. A steady sine of full level gives
// sqrt(0.5), about 0.707.
float rms(const AudioClip& clip) {
    double sum = 0;
    for (float s : clip.samples()) sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(clip.samples().size())));
}

TEST_F(Recipes, LoadByNameAsAClipAndAWavOfTheSameNameTakesOver) {
    write("ui/beep.json", R"({"duration": 0.25, "sampleRate": 8000, "voices": [{"wave": "sine", "frequency": 500}]})");
    AssetRef<AudioClip> made = Assets::load<AudioClip>("ui/beep");
    ASSERT_TRUE(made);
    EXPECT_EQ(made.name(), "ui/beep");
    EXPECT_EQ(made->channels(), 1);
    EXPECT_EQ(made->sample_rate(), 8000);
    // 0.25 s at 8000 Hz.
    EXPECT_EQ(made->frames(), 2000u);
    EXPECT_THAT(Assets::names("AudioClip"), ::testing::Contains("ui/beep"));

    // A recorded sound dropped in beside the recipe is the one played.
    const unsigned char wav[] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a',
                                 4, 0, 0, 0, 0, 0x20, 0, 0xE0};
    std::ofstream(dir / "sounds/ui/beep.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav), sizeof wav);
    // This file was written without the fixture's helper, so the cache has to be cleared here for
    // the next load to look at the folder again.
    Assets::clear_cache();
    AssetRef<AudioClip> recorded = Assets::load<AudioClip>("ui/beep");
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->frames(), 2u);
    EXPECT_THAT(recorded->samples(), ::testing::ElementsAre(0.25f, -0.25f));
    EXPECT_TRUE(errors().empty());
}

TEST_F(Recipes, SynthesisIsRepeatableAndLeavesTheGameRandomSequenceAlone) {
    // The noise voice is what makes this meaningful, as it needs random numbers. They have to come
    // from the recipe's own seed, or the game's sequence would move on with each sound loaded.
    const std::string recipe = R"({"wave": "noise", "frequency": 3000, "filter": {"type": "lowpass", "cutoff": 900}},
                                  {"wave": "square", "frequency": [900, 200], "vibrato": {"rate": 6, "depth": 1}})";
    Random::seed(5);
    const Random::State before = Random::state();
    // Copied into a vector, because the reference returned by the helper is gone after this
    // statement. Each call rewrites the recipe and clears the cache, so the comparison below is
    // between two separate syntheses.
    const std::vector<float> first = voice(recipe)->samples();
    EXPECT_EQ(Random::state(), before);
    EXPECT_EQ(voice(recipe)->samples(), first);
    EXPECT_NE(voice(recipe, 0.5f, ", \"seed\": 2")->samples(), first);  // the seed changes the noise
}

struct PitchCase {
    const char* name;
    std::string voice;
    // In seconds. For a sweep it is short and centred on the middle of the voice, so that the
    // average pitch within it is close to the pitch at that point.
    double from, to;   // a window of the sound
    double expected;   // Hz
};

class RecipePitch : public Recipes, public ::testing::WithParamInterface<PitchCase> {};

// Two sign changes a cycle, whatever the shape.
TEST_P(RecipePitch, SoundsAtItsFrequency) {
    const PitchCase& c = GetParam();
    AssetRef<AudioClip> clip = voice(c.voice, 1.0f);
    ASSERT_TRUE(clip);
    // The 3 percent leave room for cycles cut at the window's edges. A 400 Hz tone has 80 sign
    // changes in 0.1 s, so one more or less is already 1.25 percent.
    EXPECT_NEAR(crossings_per_second(*clip, c.from, c.to) / 2, c.expected, c.expected * 0.03);
}

// The linear sweep is at (200 + 800) / 2 = 500 Hz halfway. The late voice runs from 0.5 to 1 s, so
// its middle is at 0.75 s; a sweep spread over the whole clip would have a different pitch there.
INSTANTIATE_TEST_SUITE_P(
    Waves, RecipePitch,
    ::testing::Values(PitchCase{"Sine", R"({"wave": "sine", "frequency": 440})", 0.1, 0.9, 440},
                      PitchCase{"Square", R"({"wave": "square", "frequency": 300, "duty": 0.3})", 0.1, 0.9, 300},
                      PitchCase{"Saw", R"({"wave": "saw", "frequency": 250})", 0.1, 0.9, 250},
                      PitchCase{"Triangle", R"({"wave": "triangle", "frequency": 600})", 0.1, 0.9, 600},
                      // Even in pitch: halfway from 200 to 800 Hz is 400 Hz.
                      PitchCase{"ExponentialSweep", R"({"wave": "sine", "frequency": [200, 800]})", 0.45, 0.55, 400},
                      PitchCase{"LinearSweep", R"({"wave": "sine", "frequency": [200, 800], "sweep": "linear"})",
                                0.45, 0.55, 500},
                      PitchCase{"LateVoiceSweepsOverItsOwnLength",
                                R"({"wave": "sine", "frequency": [200, 800], "start": 0.5, "length": 0.5})",
                                0.7, 0.8, 400}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(Recipes, AVoiceSoundsOnlyFromItsStartForItsLengthAndFadesInAndOut) {
    // On the clip's clock the attack ends at 0.12 s, the decay at 0.17 s, the release starts at
    // 0.25 s and the voice ends at 0.3 s. The windows below are placed around these points.
    AssetRef<AudioClip> clip = voice(R"({"wave": "sine", "frequency": 400, "start": 0.1, "length": 0.2,
                                        "envelope": {"attack": 0.02, "decay": 0.05, "sustain": 0.5, "release": 0.05}})");
    ASSERT_TRUE(clip);
    EXPECT_EQ(peak(*clip, 0, 0.1), 0.0f);
    // A straight rise over 20 ms reaches 0.25 after 5 ms.
    EXPECT_LT(peak(*clip, 0.1, 0.105), 0.3f);   // still rising
    EXPECT_GT(peak(*clip, 0.115, 0.125), 0.9f);  // full at the end of the attack
    EXPECT_NEAR(peak(*clip, 0.18, 0.24), 0.5f, 0.02f);  // held at the sustain level
    // In the last 5 of the 50 ms a straight fall from 0.5 has at most 0.05 left.
    EXPECT_LT(peak(*clip, 0.295, 0.3), 0.06f);   // released by the end of the voice
    EXPECT_EQ(peak(*clip, 0.3, 0.5), 0.0f);
}

TEST_F(Recipes, AVoiceCutShortByTheEndStillReleasesBeforeIt) {
    // The voice asks for 5 s but the clip ends at 0.5 s, 0.2 s after its start. The release has to
    // be counted back from that earlier end, so it begins at 0.45 s; otherwise the clip would end
    // at full level with a click.
    AssetRef<AudioClip> clip = voice(R"({"wave": "square", "frequency": 300, "start": 0.3, "length": 5,
                                        "envelope": {"attack": 0, "release": 0.05}})");
    ASSERT_TRUE(clip);
    EXPECT_GT(peak(*clip, 0.35, 0.4), 0.9f);
    EXPECT_LT(peak(*clip, 0.498, 0.5), 0.1f);
}

TEST_F(Recipes, AnEchoRepeatsTheSoundAfterItsDelay) {
    const std::string blip = R"({"wave": "sine", "frequency": 400, "length": 0.05})";
    AssetRef<AudioClip> dry = voice(blip);
    ASSERT_TRUE(dry);
    // The blip alone is silent where the echoes are measured below, so what is found there comes
    // from the echo.
    EXPECT_EQ(peak(*dry, 0.1, 0.5), 0.0f);
    AssetRef<AudioClip> wet = voice(blip, 0.5f, R"(, "echo": {"delay": 0.2, "feedback": 0.5, "mix": 0.5})");
    ASSERT_TRUE(wet);
    // The first repeat comes 0.2 s later at the mix level of 0.5, and the next at 0.5 * 0.5 =
    // 0.25.
    EXPECT_NEAR(peak(*wet, 0.2, 0.25), 0.5f, 0.05f);
    EXPECT_NEAR(peak(*wet, 0.4, 0.45), 0.25f, 0.05f);  // and its repeat, at the feedback level
}

struct FilterCase {
    const char* name;
    // A JSON object pasted into the voice as it stands.
    const char* filter;
    float low_gain, high_gain;  // of a 150 Hz and a 2500 Hz tone, roughly
};

class RecipeFilter : public Recipes, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(RecipeFilter, PassesItsBand) {
    const FilterCase& c = GetParam();
    // Gives the gain of the filter for one tone. Dividing by the RMS of a full sine makes an
    // untouched tone come out near 1. A failed load gives -1, which is too far from the expected
    // gains to pass.
    auto tone = [&](int hz) {
        AssetRef<AudioClip> clip = voice(R"({"wave": "sine", "frequency": )" + std::to_string(hz) + R"(, "filter": )" +
                                         c.filter + "}");
        return clip ? rms(*clip) / std::sqrt(0.5f) : -1.0f;
    };
    EXPECT_NEAR(tone(150), c.low_gain, 0.12f);
    EXPECT_NEAR(tone(2500), c.high_gain, 0.12f);
}

INSTANTIATE_TEST_SUITE_P(Types, RecipeFilter,
                         ::testing::Values(FilterCase{"Lowpass", R"({"type": "lowpass", "cutoff": 600})", 0.97f, 0.05f},
                                           FilterCase{"Highpass", R"({"type": "highpass", "cutoff": 1000})", 0.02f, 0.95f},
                                           FilterCase{"Bandpass", R"({"type": "bandpass", "cutoff": 2500, "resonance": 0.8})",
                                                      0.02f, 0.97f}),
                         [](const auto& c) { return std::string(c.param.name); });

// The envelope has no attack or release on purpose. A fade to silence at both ends would hide the
// seam and let the test pass without a crossfade.
TEST_F(Recipes, ALoopRunsFromItsEndIntoItsStartWithoutASeam) {
    // 0.3 s of 333 Hz is not a whole number of cycles: cut plainly, the loop would jump.
    const std::string hum = R"({"wave": "sine", "frequency": 333, "envelope": {"attack": 0, "release": 0}})";
    // The seam is the jump from the last sample back to the first, and the step is the largest
    // change between neighbours inside the clip. Comparing the two tells a click from the wave's
    // normal movement, about 0.26 at most for a full 333 Hz sine at 8000 Hz.
    auto seam_and_largest_step = [](const AudioClip& clip) {
        const std::vector<float>& s = clip.samples();
        float step = 0;
        for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
        return std::pair{std::abs(s.front() - s.back()), step};
    };
    AssetRef<AudioClip> cut = voice(hum, 0.3f, R"(, "loop": true, "crossfade": 0)");
    ASSERT_TRUE(cut);
    auto [cut_seam, cut_step] = seam_and_largest_step(*cut);
    // Proves that the tone has a seam without the crossfade. If it had none, the check on the
    // crossfaded clip would show nothing.
    EXPECT_GT(cut_seam, 2 * cut_step);

    AssetRef<AudioClip> loop = voice(hum, 0.3f, R"(, "loop": true, "crossfade": 0.05)");
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->frames(), cut->frames());  // the crossfade does not lengthen it
    auto [seam, step] = seam_and_largest_step(*loop);
    EXPECT_LE(seam, step * 1.05f);
    // A silent or very quiet clip would also have no seam, so the tone must still be near full
    // level.
    EXPECT_GT(peak(*loop, 0, 0.3), 0.9f);
}

// -- Broken recipes ------------------------------------------------------------------------------

struct BrokenCase {
    const char* name;
    std::string recipe;
    std::string problem;  // "field: what", after the file's path
    // False only for the recipe with no voices. In the others the faulty field is reported and
    // what remains must still be heard.
    bool sounds;          // the rest still makes a sound
};

class BrokenRecipe : public Recipes, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenRecipe, IsReportedWithFileAndFieldAndTheRestStillPlays) {
    const BrokenCase& c = GetParam();
    write("broken.json", c.recipe);
    AssetRef<AudioClip> clip = Assets::load<AudioClip>("broken");
    ASSERT_TRUE(clip);
    // Looks for one matching error among those logged. The path is built from the same parts as in
    // the helper, so its separators match on each platform.
    EXPECT_THAT(errors(), ::testing::Contains(HasSubstr((dir / "sounds" / "broken.json").string() + ": " + c.problem)));
    // The peak over the whole clip is turned into a yes or no and compared with the expected one;
    // 0.1 is the line between sound and silence.
    EXPECT_EQ(peak(*clip, 0, clip->length()) > 0.1f, c.sounds);
}

// A sound voice for the cases whose fault lies elsewhere, so that there is something left to hear.
const std::string kTone = R"({"wave": "sine", "frequency": 500})";

// The problem text gives the path to the field with voices counted from 0, as in
// voices[0].envelope.sustain. In the case with the unknown wave a second, good voice follows the
// faulty one.
INSTANTIATE_TEST_SUITE_P(
    Fields, BrokenRecipe,
    ::testing::Values(
        BrokenCase{"NoDuration", R"({"voices": [)" + kTone + "]}", "duration: missing", true},
        BrokenCase{"TooLong", R"({"duration": 60, "sampleRate": 8000, "voices": [)" + kTone + "]}",
                   "duration: must be between 0.001 and 10, found 60", true},
        BrokenCase{"UnknownWave",
                   R"({"duration": 0.2, "voices": [{"wave": "sawtooth"}, )" + kTone + "]}",
                   R"(voices[0].wave: unknown "sawtooth"; one of sine, square, saw, triangle, noise)", true},
        BrokenCase{"Typo", R"({"duration": 0.2, "voices": [{"wave": "sine", "volum": 0.5}]})",
                   "voices[0].volum: unknown field", true},
        BrokenCase{"FrequencyOfText", R"({"duration": 0.2, "voices": [{"wave": "sine", "frequency": "high"}]})",
                   "voices[0].frequency: expected a number or [from, to], found a text", true},
        BrokenCase{"FrequencyAboveHalfTheRate",
                   R"({"duration": 0.2, "sampleRate": 8000, "voices": [{"wave": "sine", "frequency": 6000}]})",
                   "voices[0].frequency: must be between 1 and 3600, found 6000", true},
        BrokenCase{"SustainAboveFull",
                   R"({"duration": 0.2, "voices": [{"wave": "sine", "envelope": {"sustain": 2}}]})",
                   "voices[0].envelope.sustain: must be between 0 and 1, found 2", true},
        BrokenCase{"FilterWithoutType",
                   R"({"duration": 0.2, "voices": [{"wave": "sine", "filter": {"cutoff": 300}}]})",
                   "voices[0].filter: a filter needs a \"type\"", true},
        BrokenCase{"NoVoices", R"({"duration": 0.2, "voices": []})", "voices: no voices: the sound is silent", false}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(Recipes, AFileThatIsNotARecipeFailsToLoadWithOneErrorNamingIt) {
    write("broken.json", R"({"duration": 0.2, "voices": [)");
    EXPECT_FALSE(Assets::load<AudioClip>("broken"));
    // The second load fails too but logs nothing new: the failure is remembered, so a missing
    // sound requested every frame does not flood the log.
    EXPECT_FALSE(Assets::load<AudioClip>("broken"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_THAT(errors()[0], HasSubstr((dir / "sounds" / "broken.json").string() + ": not valid JSON"));
}

TEST_F(Recipes, TheContentCheckListsBrokenRecipes) {
    write("fine.json", R"({"duration": 0.1, "voices": [)" + kTone + "]}");
    write("typo.json", R"({"duration": 0.1, "voices": [{"wave": "sine", "frequncy": 500}]})");
    // This is valid JSON but not an object, so it gets a different message from the cut-off text
    // in the test above.
    write("broken.json", "[1, 2]");
    const ContentCheckResult result = check_content(dir.path());
    // From here on the fixture's folder is the root again, whatever the check left behind.
    Assets::set_root(dir.path());
    std::vector<std::string> texts;
    for (const ContentProblem& p : result.problems.all()) texts.push_back(p.text());
    EXPECT_THAT(texts, ::testing::Contains(
                           HasSubstr((dir / "sounds" / "typo.json").string() + ": voices[0].frequncy: unknown field")));
    EXPECT_THAT(texts, ::testing::Contains(
                           HasSubstr((dir / "sounds" / "broken.json").string() + ": expected a JSON object")));
    // The good recipe must not show up in any problem, so the check does more than list the files
    // it visits.
    EXPECT_THAT(texts, ::testing::Each(::testing::Not(HasSubstr("fine.json"))));
}

}  // namespace
}  // namespace engine::test
