#pragma once
// A font: the file the desktop platform draws text with. Drawing is the platform's; the engine
// only names the face.
#include <filesystem>
#include <string_view>

#include "engine/assets/Asset.h"

namespace engine {

class Font : public Asset {
public:
    static constexpr std::string_view asset_type = "Font";
    std::filesystem::path file;
};

}  // namespace engine
