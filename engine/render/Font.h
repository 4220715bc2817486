#pragma once
// A font: the file the desktop platform draws text with, or a font family it asks the system for.
// Drawing is the platform's; the engine only names the face.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"

namespace engine {

class Font : public Asset {
public:
    static constexpr std::string_view asset_type = "Font";
    std::filesystem::path file;  // resolved against the font file's folder; empty when only a family is named
    std::string family;          // a system font family, used when there is no file
};

}  // namespace engine
