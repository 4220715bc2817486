// A font file, fonts/<name>.json, names a font file beside it or a system font family, or both
// (the family is the fallback when the file cannot be drawn). The file is a TrueType font or
// collection; one the rasteriser could not read safely is reported and not used:
//   {"file": "Rounded-Bold.ttf"}
//   {"family": "DejaVu Sans"}
#include "engine/render/Font.h"

#include <nlohmann/json.hpp>

#include <memory>

#include "engine/assets/AssetJson.h"
#include "engine/reflect/Registration.h"
#include "engine/render/FontFile.h"

namespace engine {

namespace {

std::shared_ptr<Asset> load_font(const AssetFile& file, std::string& error) {
    asset_json::Reader reader(file);
    asset_json::Json json;
    if (!reader.parse(json, error)) return nullptr;
    reader.check_keys(json, "", {"file", "family"});
    auto font = std::make_shared<Font>();
    if (auto it = json.find("family"); it != json.end())
        if (auto family = reader.text(*it, "family")) font->family = *family;
    if (auto it = json.find("file"); it != json.end())
        if (auto name = reader.text(*it, "file")) {
            std::filesystem::path path = file.path.parent_path() / *name;
            std::error_code ec;
            std::string why;
            if (!std::filesystem::is_regular_file(path, ec)) {
                reader.problem("file", "no such file " + path.string());
            } else if (FontFile check; !(why = check.read(path)).empty()) {
                reader.problem("file", path.string() + ": " + why);
            } else {
                font->file = path;
            }
        }
    if (font->file.empty() && font->family.empty()) {
        error = "names neither a usable \"file\" nor a \"family\"";
        return nullptr;
    }
    return font;
}

}  // namespace

ZELK_REGISTRATION(FontFiles) { Assets::register_type({std::string(Font::asset_type), "fonts", {".json"}, &load_font}); }

}  // namespace engine
