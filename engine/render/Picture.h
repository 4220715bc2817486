#pragma once
// A picture (texture) loaded from content/pictures: RGBA8 pixels, rows bottom to top.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"

namespace engine {

class Picture : public Asset {
public:
    static constexpr std::string_view asset_type = "Picture";
    // Larger pictures are refused before decoding.
    static constexpr int kMaxSide = 4096;
    static constexpr int64_t kMaxPixels = int64_t{1} << 23;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes; row 0 is the bottom one

    // (0, 0) is the bottom-left pixel; outside the picture gives clear.
    Color pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return Color::from_rgba8(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
    }
};

}  // namespace engine
