#pragma once
// A picture (texture) loaded from content/pictures: RGBA8 pixels, rows bottom to top.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class Picture : public Asset {
public:
    static constexpr std::string_view asset_type = "Picture";
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

}  // namespace engine
