// Pictures are PNG files in pictures/, any colour type or bit depth; they are held as RGBA8 with
// the bottom row first, as the GPU takes textures.
#include "engine/render/Picture.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/reflect/Registration.h"

// Static, so another file decoding with the same library cannot clash with these symbols.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace engine {

namespace {

uint32_t be32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(bytes[at + k]);
    return v;
}

// The decoder sizes its buffer for image data by what each chunk claims, before reading it, and
// copies an empty first chunk through a null pointer: a chunk running past the end of the file is
// an error here, and empty image data chunks (allowed, if odd) are dropped.
bool tidy_chunks(std::string& bytes, std::string& error) {
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint64_t length = be32(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        if (length + 12 > bytes.size() - at) {
            if (type == "IEND" && length == 0) return true;  // its checksum cut off: nothing is lost
            error = "broken PNG picture: its " + type + " chunk claims " + std::to_string(length) +
                    " bytes, more than the file holds";
            return false;
        }
        if (length == 0 && type == "IDAT") {
            bytes.erase(at, 12);
            continue;
        }
        if (type == "IEND") break;
        at += 12 + static_cast<size_t>(length);
    }
    return true;
}

std::shared_ptr<Asset> load_picture(const AssetFile& file, std::string& error) {
    std::ifstream in(file.path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return nullptr;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < sizeof signature || std::memcmp(bytes.data(), signature, sizeof signature) != 0) {
        error = bytes.empty() ? "empty file, expected a PNG picture" : "not a PNG picture (its first bytes are wrong)";
        return nullptr;
    }
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = "too large to decode";
        return nullptr;
    }
    if (!tidy_chunks(bytes, error)) return nullptr;
    int w = 0, h = 0, channels = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    const auto reason = [] {
        const char* why = stbi_failure_reason();
        return std::string(why && *why ? why : "the decoder gives no reason");
    };
    // The header alone says how much decoding would take: a small file can claim gigabytes. The
    // decoder refuses such sizes too, but without saying so.
    if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) {
        error = "broken PNG picture: it does not start with its header chunk";
        return nullptr;
    }
    const uint32_t claimed_w = be32(bytes, 16), claimed_h = be32(bytes, 20);
    if (claimed_w > static_cast<uint32_t>(Picture::kMaxSide) || claimed_h > static_cast<uint32_t>(Picture::kMaxSide) ||
        static_cast<uint64_t>(claimed_w) * claimed_h > static_cast<uint64_t>(Picture::kMaxPixels)) {
        error = "picture of " + std::to_string(claimed_w) + " x " + std::to_string(claimed_h) +
                " pixels, more than " + std::to_string(Picture::kMaxSide) + " on a side or " +
                std::to_string(Picture::kMaxPixels) + " in all";
        return nullptr;
    }
    if (!stbi_info_from_memory(data, size, &w, &h, &channels) || w <= 0 || h <= 0) {
        error = "broken PNG picture: " + reason();
        return nullptr;
    }
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, size, &w, &h, &channels, 4),
        stbi_image_free);
    if (!pixels) {
        error = "broken PNG picture: " + reason();
        return nullptr;
    }
    auto picture = std::make_shared<Picture>();
    picture->width = w;
    picture->height = h;
    const size_t row = static_cast<size_t>(w) * 4;
    picture->rgba.resize(row * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)  // the file stores the top row first
        std::memcpy(picture->rgba.data() + static_cast<size_t>(h - 1 - y) * row,
                    pixels.get() + static_cast<size_t>(y) * row, row);
    return picture;
}

}  // namespace

ZELK_REGISTRATION(PictureFiles) { Assets::register_type({std::string(Picture::asset_type), "pictures", {".png"}, &load_picture}); }

}  // namespace engine
