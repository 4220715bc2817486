/*
 * Reads a JSON file into one reflected record and wraps it as an asset. The "type" key picks the
 * record from the registry, make_record creates the value, and read_fields fills it from the same
 * document.
 */
#include "engine/content/DataAsset.h"

#include "engine/assets/Assets.h"
#include "engine/content/ValueCodec.h"
#include "engine/reflect/Registration.h"
#include "engine/services/SafeFile.h"

namespace engine {

std::shared_ptr<Asset> load_data_asset(const AssetFile& file, std::string& error) {
    auto text = read_file(file.path, &error);
    if (!text) return nullptr;
    content::json doc;
    if (!content::parse_json(*text, doc, error)) return nullptr;
    auto t = doc.is_object() ? doc.find("type") : doc.end();
    if (t == doc.end() || !t->is_string()) return error = "a data asset is {\"type\": \"RecordName\", ...}", nullptr;
    const RecordInfo* info = registry::find(t->get<std::string>());
    // Components are registered too, but cannot stand alone as data, so they are refused like
    // unknown names.
    if (!info || info->is_component || !info->make_record)
        return error = "type: \"" + t->get<std::string>() + "\" is not a known record type", nullptr;
    auto asset = std::make_shared<DataAsset>();
    // Set together with value_: as() compares this pointer before casting the untyped value.
    asset->type_ = info;
    asset->value_ = info->make_record();
    ContentProblems problems;
    content::ReadContext ctx;
    ctx.file = file.path.string();
    ctx.problems = &problems;
    content::read_fields(*info, asset->value_.get(), doc, ctx, "", {"type"});
    // One bad field fails the whole asset. Messages are joined as "speed: first; second", where a
    // problem without a field shows only its text.
    if (!problems.empty()) {
        error.clear();
        for (auto& p : problems.all()) error += (error.empty() ? "" : "; ") + (p.field.empty() ? "" : p.field + ": ") + p.what;
        return nullptr;
    }
    return asset;
}

ZELK_REGISTRATION(DataAssetFiles) { Assets::register_type({"DataAsset", "data", {".json"}, &load_data_asset}); }

}  // namespace engine
