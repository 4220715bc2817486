// Pictures are PNG files in pictures/, any colour type or bit depth; they are held as RGBA8 with
// the bottom row first, as the GPU takes textures.
#include "engine/render/Picture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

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

std::shared_ptr<Asset> load_picture(const AssetFile& file, std::string& error) {
    std::ifstream in(file.path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return nullptr;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < sizeof signature || std::memcmp(bytes.data(), signature, sizeof signature) != 0) {
        error = bytes.empty() ? "empty file, expected a PNG picture" : "not a PNG picture (its first bytes are wrong)";
        return nullptr;
    }
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = "too large to decode";
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w, &h,
                              &channels, 4),
        stbi_image_free);
    if (!pixels) {
        error = std::string("broken PNG picture: ") + stbi_failure_reason();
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
