/*
 * Turns sound files into clips of float samples. The registered loader sends a recipe to the
 * synthesiser and other files to decode_wav, which walks the RIFF chunks, has read_format check
 * the format and converts the data chunk sample by sample. Both decoded samples and those made in
 * code pass through AudioClip::from_samples, which fills in the clip. The decoding steps report
 * through `error`, whereas from_samples writes to the log.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundRecipe.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/assets/Assets.h"
#include "engine/reflect/Registration.h"
#include "engine/math/BitCast.h"
#include "engine/services/Log.h"
#include "engine/services/SafeFile.h"

namespace engine {

namespace {

// Values of the format tag. The extensible one only says that the real encoding stands further on,
// so read_format replaces it.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Also keeps the rate within int, to which decode_wav casts it.
constexpr uint32_t kMaxSampleRate = 768000;

// Assembled from single bytes, so host byte order and alignment do not matter: 0x44 0xAC gives
// 0xAC44, which is 44100.
uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const unsigned char* p) {
    // Each byte is widened to unsigned before the shift; as an int, a top byte of 0x80 or more
    // would run into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// The array size of 5 is four letters and the terminator, so a tag of another length does not
// compile. Four bytes must be readable at p.
bool tag_is(const unsigned char* p, const char (&tag)[5]) { return std::memcmp(p, tag, 4) == 0; }

// Chunk ids are meant to be printable; anything else is shown escaped.
std::string chunk_name(const unsigned char* p) {
    std::string out = "'";
    for (int i = 0; i < 4; ++i) {
        if (p[i] >= 0x20 && p[i] < 0x7f) {
            out += static_cast<char>(p[i]);
        } else {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[p[i] >> 4];
            out += hex[p[i] & 15];
        }
    }
    return out + "'";
}

std::string hex16(uint16_t v) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "0x";
    // Highest digit first, with leading zeros kept: 2 becomes 0x0002.
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(v >> shift) & 15];
    return out;
}

// Once read_format has returned one, channels is 1 or 2 and bits is 8, 16 or 32, so the frame size
// that decode_wav divides by is never zero.
struct Format {
    uint16_t encoding = 0;  // kFormatPcm or kFormatFloat once checked
    int channels = 0;
    uint32_t sample_rate = 0;
    int bits = 0;
};

// The caller must make sure that `size` bytes are readable at `body`. Bytes 8 to 11, the average
// byte rate, are skipped, so a wrong value there does not refuse the file.
std::optional<Format> read_format(const unsigned char* body, uint32_t size, std::string& error) {
    if (size < 16) {
        error = "fmt chunk is too short (" + std::to_string(size) + " bytes, at least 16 expected)";
        return std::nullopt;
    }
    Format f;
    f.encoding = u16(body);
    f.channels = u16(body + 2);
    f.sample_rate = u32(body + 4);
    const uint16_t block_align = u16(body + 12);
    f.bits = u16(body + 14);
    if (f.encoding == kFormatExtensible) {
        // The sub-format GUID starts at byte 24 and is 16 bytes long, hence 40.
        if (size < 40) {
            error = "fmt chunk is too short for an extensible format (" + std::to_string(size) +
                    " bytes, at least 40 expected)";
            return std::nullopt;
        }
        f.encoding = u16(body + 24);  // the first two bytes of the sub-format GUID
    }
    if (f.encoding != kFormatPcm && f.encoding != kFormatFloat) {
        error = "unsupported encoding (format tag " + hex16(f.encoding) + "); only PCM and 32-bit float are read";
        return std::nullopt;
    }
    if (f.channels < 1 || f.channels > AudioClip::max_channels) {
        error = "unsupported channel count " + std::to_string(f.channels) + "; only mono and stereo are read";
        return std::nullopt;
    }
    if (f.sample_rate == 0 || f.sample_rate > kMaxSampleRate) {
        error = "sample rate " + std::to_string(f.sample_rate) + " is not valid";
        return std::nullopt;
    }
    // Only two encodings are left at this point, so the second branch means float.
    const bool supported = f.encoding == kFormatPcm ? (f.bits == 8 || f.bits == 16) : f.bits == 32;
    if (!supported) {
        error = "unsupported sample format: " + std::to_string(f.bits) + "-bit " +
                (f.encoding == kFormatPcm ? "PCM" : "float") + "; only 8- or 16-bit PCM and 32-bit float are read";
        return std::nullopt;
    }
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes. decode_wav steps through tightly packed samples,
    // so padding inside a frame would shift every sample after it.
    const int expected_align = f.channels * f.bits / 8;
    if (block_align != expected_align) {
        error = "block align " + std::to_string(block_align) + " does not match " + std::to_string(f.channels) +
                " channel(s) of " + std::to_string(f.bits) + " bits";
        return std::nullopt;
    }
    return f;
}

float decode_sample(const unsigned char* p, const Format& f) {
    if (f.encoding == kFormatFloat) {
        // Takes the four bytes as the bit pattern of a float; NaN and infinity become silence.
        const float v = engine::bit_cast<float>(u32(p));
        return std::isfinite(v) ? v : 0.0f;
    }
    // 8-bit WAV samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives about
    // 0.992.
    if (f.bits == 8) return static_cast<float>(static_cast<int>(p[0]) - 128) / 128.0f;
    // 16-bit samples are signed, so the cast must come before the division: 0x8000 is -32768 and
    // gives -1, where the unsigned value would give +1.
    return static_cast<float>(static_cast<int16_t>(u16(p))) / 32768.0f;
}

// Several minutes of CD-quality stereo; a longer file would take four times its size in samples.
constexpr uintmax_t kMaxWavBytes = 64u << 20;

std::shared_ptr<Asset> load_clip(const AssetFile& file, std::string& error) {
    std::error_code ec;
    // Checked before reading, so an oversized file is never pulled into memory. If the size cannot
    // be found, read_file gets to report the reason.
    if (const uintmax_t size = std::filesystem::file_size(file.path, ec); !ec && size > kMaxWavBytes) {
        error = "too large for a sound (" + std::to_string(size) + " bytes, at most " + std::to_string(kMaxWavBytes) + ")";
        return nullptr;
    }
    std::string why;
    std::optional<std::string> bytes = read_file(file.path, &why);
    if (!bytes) {
        error = why.empty() ? "cannot be read" : why;
        return nullptr;
    }
    // The span only borrows `bytes`, which is enough because decoding copies everything into
    // floats before this function returns.
    return decode_wav({reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()}, error);
}

// A sound is a WAV file or a recipe of our synthesiser; the WAV wins when both exist.
std::shared_ptr<Asset> load_sound(const AssetFile& file, std::string& error) {
    // The comparison is exact, so anything but a lower-case ".json" is treated as a WAV.
    return file.path.extension() == ".json" ? load_sound_recipe(file, error) : load_clip(file, error);
}

}  // namespace

// The order of the extensions gives the WAV its precedence, since Assets::find_file returns the
// first file that exists.
ZELK_REGISTRATION(SoundFiles) { Assets::register_type({std::string(AudioClip::asset_type), "sounds", {".wav", ".json"}, &load_sound}); }

std::shared_ptr<AudioClip> AudioClip::from_samples(std::string name, std::vector<float> samples, int channels,
                                                   int sample_rate) {
    // Must come first: the trimming below takes a remainder by `channels`, which may not be zero.
    if (channels < 1 || channels > max_channels || sample_rate <= 0) {
        Log::error("audio clip ", name, ": ", channels, " channel(s) at ", sample_rate,
                   " Hz cannot be played; mono or stereo at a positive rate");
        return nullptr;
    }
    // Five stereo samples are cut to four, so that frames() and sample() always deal in whole
    // frames.
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
    for (float& s : samples)
        if (!std::isfinite(s)) s = 0;
    auto clip = std::make_shared<AudioClip>();
    clip->set_name(std::move(name));
    clip->samples_ = std::move(samples);
    clip->channels_ = channels;
    clip->sample_rate_ = sample_rate;
    return clip;
}

std::shared_ptr<AudioClip> decode_wav(std::span<const unsigned char> bytes, std::string& error) {
    const unsigned char* data = bytes.data();
    const size_t n = bytes.size();
    if (n == 0) {
        error = "empty file, expected a WAV sound";
        return nullptr;
    }
    if (n >= 4 && tag_is(data, "RIFX")) {
        error = "unsupported: big-endian WAV (RIFX)";
        return nullptr;
    }
    // The length test stands first so that the tags are compared only when their bytes exist. The
    // size in the RIFF header is not used; the bounds come from the span.
    if (n < 12 || !tag_is(data, "RIFF") || !tag_is(data + 8, "WAVE")) {
        error = "not a WAV sound (no RIFF/WAVE header)";
        return nullptr;
    }
    std::optional<Format> format;
    const unsigned char* samples = nullptr;
    size_t sample_bytes = 0;
    // Chunks start after the 12-byte header. The loop needs a full 8-byte chunk header, so up to
    // seven stray bytes at the end are ignored.
    for (size_t pos = 12; pos + 8 <= n;) {
        const unsigned char* head = data + pos;
        const uint32_t size = u32(head + 4);
        // Cannot wrap, because the loop condition guarantees pos + 8 <= n. Declared sizes are
        // compared with this remainder instead of being added to a position first.
        const size_t present = n - pos - 8;
        if (tag_is(head, "fmt ")) {
            if (size > present) {
                error = "fmt chunk is cut short";
                return nullptr;
            }
            // A second fmt chunk ahead of the data replaces the first.
            format = read_format(head + 8, size, error);
            if (!format) return nullptr;
        } else if (tag_is(head, "data")) {
            if (!format) {
                error = "data chunk comes before the fmt chunk";
                return nullptr;
            }
            if (size > present) {
                error = "data chunk is cut short: " + std::to_string(size) + " bytes declared, " +
                        std::to_string(present) + " present";
                return nullptr;
            }
            samples = head + 8;
            sample_bytes = size;
            // Chunks after the data are not looked at, so damage there does not stop the sound
            // from loading.
            break;
        } else if (size > present) {
            error = "chunk " + chunk_name(head) + " runs past the end of the file";
            return nullptr;
        }
        // A chunk of 5 bytes moves on by 8 + 5 + 1 = 14. If the last pad byte is absent, pos ends
        // beyond n and the loop stops.
        pos += 8 + static_cast<size_t>(size) + (size & 1);  // chunks are padded to even sizes
    }
    if (!format) {
        error = "no fmt chunk";
        return nullptr;
    }
    // Tests the pointer and not the byte count, so a data chunk of zero bytes gives an empty clip,
    // not an error.
    if (!samples) {
        error = "no data chunk";
        return nullptr;
    }
    const size_t width = static_cast<size_t>(format->bits / 8);
    const size_t frame_bytes = width * static_cast<size_t>(format->channels);
    // Dividing first drops a partial frame: 10 bytes of 16-bit stereo are 10 / 4 = 2 frames, so 4
    // samples, and the last 2 bytes are left out.
    const size_t count = sample_bytes / frame_bytes * static_cast<size_t>(format->channels);
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = decode_sample(samples + i * width, *format);
    return AudioClip::from_samples({}, std::move(out), format->channels, static_cast<int>(format->sample_rate));
}

}  // namespace engine
