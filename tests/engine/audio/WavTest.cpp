/*
 * Builds WAV files byte by byte in memory and checks that the decoder gives the right samples or
 * the exact reason for refusing them. Small builders stack up from little-endian numbers to chunks
 * to a whole RIFF file, and wrong sizes or fields can be passed in to break a single thing. The
 * later tests cover clips made directly from samples, and files loaded by name from a temporary
 * content folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "engine/services/Log.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

using Bytes = std::vector<unsigned char>;
using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::HasSubstr;

// Low byte first, as WAV stores its numbers. Bits above the lowest 16 are dropped.
void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}
// The low half goes first, so 8000, or 0x1F40, becomes 40 1F 00 00.
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
// Copies exactly four characters without the terminating NUL, so t must have at least four; the
// fmt tag therefore needs its trailing space.
void tag(Bytes& b, const char* t) { b.insert(b.end(), t, t + 4); }

// The default size stands for the body's true size. Another value makes the header claim more or
// less than is there, which is how cut-off chunks are made.
Bytes chunk(const char* id, const Bytes& body, uint32_t declared_size = UINT32_MAX) {
    Bytes b;
    tag(b, id);
    put32(b, declared_size == UINT32_MAX ? static_cast<uint32_t>(body.size()) : declared_size);
    b.insert(b.end(), body.begin(), body.end());
    // Chunks start at even offsets. The padding byte is not part of the declared size: a body of 3
    // bytes declares 3 and takes up 12 with its header.
    if (body.size() % 2) b.push_back(0);
    return b;
}

struct Fmt {
    uint16_t encoding = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    int block_align = -1;  // -1: the right one
    uint16_t sub_format = 0;  // with encoding 0xFFFE
};

// Gives 16 bytes for a plain format and 40 for an extensible one.
Bytes fmt_body(const Fmt& f) {
    Bytes b;
    put16(b, f.encoding);
    put16(b, f.channels);
    put32(b, f.rate);
    // Bytes per frame: 4 for 16-bit stereo. A depth of 4 bits in mono would round down to 0, so
    // the compressed case passes its own value.
    const uint32_t align = f.block_align >= 0 ? static_cast<uint32_t>(f.block_align) : f.channels * f.bits / 8u;
    // Bytes per second. The arithmetic is unsigned, so with the absurd rate of 4000000000 it wraps
    // around without harm.
    put32(b, f.rate * align);
    put16(b, align);
    put16(b, f.bits);
    if (f.encoding == 0xFFFE) {
        // The size of the extension that follows: 2 + 4 + 2 + 14 bytes.
        put16(b, 22);
        put16(b, f.bits);
        put32(b, 0);
        put16(b, f.sub_format);
        static const unsigned char guid_rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), guid_rest, guid_rest + 14);
    }
    return b;
}

Bytes riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    tag(body, "WAVE");
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    tag(b, "RIFF");
    // Counts the WAVE tag and the chunks but not the eight bytes before them, so a file without
    // chunks declares 4.
    put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes wav(const Fmt& f, const Bytes& samples) { return riff({chunk("fmt ", fmt_body(f)), chunk("data", samples)}); }

Bytes pcm16(std::initializer_list<int> values) {
    Bytes b;
    // The casts keep the two's complement bits of a negative value: -8192 becomes 0xE000 and is
    // stored as 00 E0.
    for (int v : values) put16(b, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(v))));
    return b;
}
Bytes float32(std::initializer_list<float> values) {
    Bytes b;
    // Stores the bit pattern of the float, so NaN and infinity get into the file as well.
    for (float v : values) put32(b, std::bit_cast<uint32_t>(v));
    return b;
}

// The decoder needs a string to write to, so a local one is used and copied out only when asked
// for. After a success the caller's string is empty.
std::shared_ptr<AudioClip> decode(const Bytes& bytes, std::string* error_out = nullptr) {
    std::string error;
    auto clip = decode_wav(bytes, error);
    if (error_out) *error_out = error;
    return clip;
}

// -- Formats that decode ------------------------------------------------------------------------

TEST(WavDecoding, EightBitPcmIsUnsignedAroundTheMiddle) {
    auto clip = decode(wav({.bits = 8}, {0, 64, 128, 255}));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->sample_rate(), 8000);
    // Each byte becomes (value - 128) / 128, so 64 gives -0.5 and 255 stays just below 1.
    EXPECT_THAT(clip->samples(), ElementsAre(-1.0f, -0.5f, 0.0f, 127.0f / 128.0f));
}

TEST(WavDecoding, SixteenBitStereoKeepsChannelsInterleaved) {
    auto clip = decode(wav({.channels = 2, .rate = 22050}, pcm16({-32768, 32767, 16384, -8192})));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sample_rate(), 22050);
    EXPECT_EQ(clip->frames(), 2u);
    EXPECT_FLOAT_EQ(clip->sample(0, 0), -1.0f);
    // The divisor is 32768 for both signs, so -1 can be reached exactly while the largest positive
    // value falls just short of 1.
    EXPECT_FLOAT_EQ(clip->sample(0, 1), 32767.0f / 32768.0f);
    EXPECT_FLOAT_EQ(clip->sample(1, 0), 0.5f);
    EXPECT_FLOAT_EQ(clip->sample(1, 1), -0.25f);
    EXPECT_DOUBLE_EQ(clip->length(), 2.0 / 22050);
}

TEST(WavDecoding, FloatSamplesAreTakenAsTheyAreExceptNonFiniteOnes) {
    const float inf = std::numeric_limits<float>::infinity();
    auto clip = decode(wav({.encoding = 3, .rate = 48000, .bits = 32},
                           float32({0.25f, -0.75f, std::numeric_limits<float>::quiet_NaN(), inf, 1.5f})));
    ASSERT_TRUE(clip);
    // NaN and infinity become silence, since one of them would spoil each sum it is mixed into.
    // 1.5 is kept, because limiting is left to the mixer.
    EXPECT_THAT(clip->samples(), ElementsAre(0.25f, -0.75f, 0.0f, 0.0f, 1.5f));
}

TEST(WavDecoding, ExtensibleFormatsUseTheirSubFormat) {
    // The sub-format uses the same codes as the plain encoding field, 1 for PCM and 3 for float.
    auto pcm = decode(wav({.encoding = 0xFFFE, .bits = 16, .sub_format = 1}, pcm16({16384})));
    auto flt = decode(wav({.encoding = 0xFFFE, .channels = 2, .bits = 32, .sub_format = 3}, float32({0.5f, -0.5f})));
    ASSERT_TRUE(pcm);
    ASSERT_TRUE(flt);
    EXPECT_THAT(pcm->samples(), ElementsAre(0.5f));
    EXPECT_THAT(flt->samples(), ElementsAre(0.5f, -0.5f));
}

TEST(WavDecoding, OtherChunksAndPaddingAreSkippedAndAPartialFrameDropped) {
    // An odd-sized chunk is padded to an even size; the data ends with half a stereo frame.
    Bytes data = pcm16({16384, -16384, 8192});
    // If the padding after the 3-byte chunk were not skipped, the next chunk id would be read one
    // byte off. The data holds 6 bytes, a stereo frame takes 4, and so the third sample is
    // dropped.
    auto clip = decode(riff({chunk("LIST", {'a', 'b', 'c'}), chunk("fmt ", fmt_body({.channels = 2})),
                             chunk("fact", {1, 0, 0, 0}), chunk("data", data), chunk("junk", {9})}));
    ASSERT_TRUE(clip);
    EXPECT_THAT(clip->samples(), ElementsAre(0.5f, -0.5f));
}

TEST(WavDecoding, AnEmptyDataChunkIsASilentClip) {
    auto clip = decode(wav({}, {}));
    // An empty clip is still a clip; a null result is kept for files that are refused.
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), 0u);
    EXPECT_EQ(clip->length(), 0.0);
}

// -- Broken and unsupported files ---------------------------------------------------------------

struct BrokenCase {
    const char* name;
    Bytes bytes;
    std::string message;
};

// Taking the array by reference keeps its full length, where a plain pointer would end at the
// first NUL.
template <size_t N>
Bytes text(const char (&s)[N]) {
    return Bytes(s, s + N - 1);  // NUL bytes inside count
}

std::vector<BrokenCase> broken_cases() {
    const Bytes fmt = chunk("fmt ", fmt_body({}));
    Bytes rifx = wav({}, pcm16({1}));
    // Patches one byte of an otherwise good file, so the byte order mark is the only thing wrong
    // with it.
    rifx[3] = 'X';
    // Chunks that claim more bytes than are left get different answers: fmt and data have messages
    // of their own, while others are named by their id, with unprintable bytes written as escapes.
    return {
        {"Empty", {}, "empty file, expected a WAV sound"},
        {"NotRiff", text("ID3 tag and some mp3 frames"), "not a WAV sound (no RIFF/WAVE header)"},
        {"RiffButNotWave", text("RIFF\x04\0\0\0AVI "), "not a WAV sound (no RIFF/WAVE header)"},
        {"HeaderOnly", text("RIFF"), "not a WAV sound (no RIFF/WAVE header)"},
        {"BigEndian", rifx, "unsupported: big-endian WAV (RIFX)"},
        {"NoChunks", riff({}), "no fmt chunk"},
        {"NoData", riff({fmt}), "no data chunk"},
        {"DataBeforeFmt", riff({chunk("data", pcm16({1})), fmt}), "data chunk comes before the fmt chunk"},
        {"FmtTooShort", riff({chunk("fmt ", Bytes(14, 0))}), "fmt chunk is too short (14 bytes, at least 16 expected)"},
        {"FmtCutShort", riff({chunk("fmt ", fmt_body({}), 200)}), "fmt chunk is cut short"},
        {"Compressed", wav({.encoding = 2, .bits = 4, .block_align = 256}, {}),
         "unsupported encoding (format tag 0x0002); only PCM and 32-bit float are read"},
        {"ExtensibleCompressed", wav({.encoding = 0xFFFE, .sub_format = 0x55}, {}),
         "unsupported encoding (format tag 0x0055); only PCM and 32-bit float are read"},
        {"ExtensibleTooShort", riff({chunk("fmt ", [] { Bytes b = fmt_body({.encoding = 0xFFFE}); b.resize(18); return b; }())}),
         "fmt chunk is too short for an extensible format (18 bytes, at least 40 expected)"},
        {"NoChannels", wav({.channels = 0}, {}), "unsupported channel count 0; only mono and stereo are read"},
        {"SurroundChannels", wav({.channels = 6}, {}), "unsupported channel count 6; only mono and stereo are read"},
        {"ZeroRate", wav({.rate = 0}, pcm16({1})), "sample rate 0 is not valid"},
        {"AbsurdRate", wav({.rate = 4000000000u}, pcm16({1})), "sample rate 4000000000 is not valid"},
        {"TwentyFourBitPcm", wav({.bits = 24}, {0, 0, 0}),
         "unsupported sample format: 24-bit PCM; only 8- or 16-bit PCM and 32-bit float are read"},
        {"SixteenBitFloat", wav({.encoding = 3, .bits = 16}, {0, 0}),
         "unsupported sample format: 16-bit float; only 8- or 16-bit PCM and 32-bit float are read"},
        {"DoubleFloat", wav({.encoding = 3, .bits = 64}, Bytes(8, 0)),
         "unsupported sample format: 64-bit float; only 8- or 16-bit PCM and 32-bit float are read"},
        {"WrongBlockAlign", wav({.channels = 2, .block_align = 3}, {}),
         "block align 3 does not match 2 channel(s) of 16 bits"},
        {"DataCutShort", riff({fmt, chunk("data", pcm16({1, 2}), 100)}),
         "data chunk is cut short: 100 bytes declared, 4 present"},
        {"ChunkPastTheEnd", riff({chunk("LIST", {1, 2}, 5000), fmt}), "chunk 'LIST' runs past the end of the file"},
        {"GarbledChunkId", riff({chunk("\x01xy\x7f", {}, 99)}), "chunk '\\x01xy\\x7f' runs past the end of the file"},
    };
}

class WavBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(WavBroken, IsRefusedWithItsReason) {
    std::string error;
    EXPECT_EQ(decode(GetParam().bytes, &error), nullptr);
    // The whole text is compared, so a change of wording in the decoder has to be made in the
    // table too.
    EXPECT_EQ(error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Files, WavBroken, ::testing::ValuesIn(broken_cases()),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(WavDecoding, EveryCutOfAFileDecodesOrSaysWhy) {
    const Bytes whole = riff({chunk("LIST", {'x', 'y', 'z'}), chunk("fmt ", fmt_body({.channels = 2})),
                              chunk("data", pcm16({1, 2, 3, 4, 5, 6}))});
    // Cuts the file at each length from empty to one byte short, so the end falls inside every
    // header, field and padding byte once.
    for (size_t n = 0; n < whole.size(); ++n) {
        std::string error;
        auto clip = decode(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)), &error);
        // A clip must come without an error text and a refusal must come with one. Which of the
        // two a given cut leads to is left open.
        EXPECT_TRUE(clip == nullptr ? !error.empty() : error.empty()) << "cut at " << n;
    }
}

// -- Clips made in code -------------------------------------------------------------------------

TEST(AudioClipFromSamples, KeepsWholeFramesAndSilencesNonFiniteSamples) {
    // Three samples in two channels make one whole frame, and the third is dropped. One frame at
    // 100 Hz lasts 0.01 s.
    auto clip = AudioClip::from_samples("tone", {0.5f, std::numeric_limits<float>::infinity(), -0.5f}, 2, 100);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_EQ(clip->frames(), 1u);
    EXPECT_THAT(clip->samples(), ElementsAre(0.5f, 0.0f));
    EXPECT_DOUBLE_EQ(clip->length(), 0.01);
}

TEST(AudioClipFromSamples, RefusesLayoutsThatCannotPlay) {
    struct Case {
        int channels, rate;
    };
    for (Case c : {Case{0, 100}, Case{3, 100}, Case{1, 0}, Case{2, -44100}}) {
        // Created anew for each layout, so an error logged for an earlier one cannot satisfy the
        // check.
        LogCapture log;
        EXPECT_EQ(AudioClip::from_samples("bad", {0.0f}, c.channels, c.rate), nullptr);
        EXPECT_TRUE(log.contains(LogLevel::Error, "audio clip bad: ")) << c.channels << " " << c.rate;
    }
}

// -- From the content folder --------------------------------------------------------------------

class SoundFiles : public ::testing::Test {
protected:
    // The asset root is shared by the whole process, hence the reset in the destructor, which runs
    // before the temporary folder is removed.
    SoundFiles() { Assets::set_root(dir.path()); }
    ~SoundFiles() override { Assets::set_root("content"); }
    // Does not clear the asset cache, so a test has to write its file before the first load of
    // that name.
    void write(const std::string& name, const Bytes& bytes) {
        const auto path = dir / "sounds" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    TempDir dir;
    LogCapture log;
};

TEST_F(SoundFiles, LoadByNameFromTheSoundsFolder) {
    write("ui/beep.wav", wav({.rate = 11025}, pcm16({8192, -8192})));
    AssetRef<AudioClip> clip = Assets::load<AudioClip>("ui/beep");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip.name(), "ui/beep");
    EXPECT_EQ(clip->sample_rate(), 11025);
    EXPECT_THAT(clip->samples(), ElementsAre(0.25f, -0.25f));
}

TEST_F(SoundFiles, ABrokenFileIsOneErrorNamingTheFile) {
    // The file ends right after the fmt tag, with no room for a size, so the decoder does not
    // count it as a chunk.
    write("broken.wav", text("RIFF\x10\0\0\0WAVEfmt "));
    EXPECT_FALSE(Assets::load<AudioClip>("broken"));
    // The failure is remembered, so asking again adds no second error to the log.
    EXPECT_FALSE(Assets::load<AudioClip>("broken"));
    ASSERT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_THAT(log.entries()[0].text, HasSubstr((dir / "sounds" / "broken.wav").string() + ": no fmt chunk"));
}

TEST_F(SoundFiles, AHugeFileIsRefusedUnread) {
    write("long.wav", wav({.rate = 11025}, pcm16({8192, -8192})));
    // Grows a valid file to 65 MiB, so its size is the only reason left to refuse it.
    std::filesystem::resize_file(dir / "sounds" / "long.wav", uintmax_t{65} << 20);  // sparse: nothing is written
    std::string error;
    // This form of load names the type as text and hands the reason back to the caller, so the
    // test can read it without the log.
    EXPECT_FALSE(Assets::load("AudioClip", "long", &error));
    EXPECT_THAT(error, HasSubstr("too large for a sound"));
}

}  // namespace
}  // namespace engine::test
