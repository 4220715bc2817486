#pragma once
// Assets by name from the content folders, loaded once and shared.
//
// Each asset type registers where its files live and how to read them, in a registration function
// the engine's type list calls (engine/reflect/Registration.h):
//   ZELK_REGISTRATION(MaterialFiles) { Assets::register_type({"Material", "materials", {".json"}, &load_material}); }
// and is then loaded as Assets::load<Material>("brick") from <root>/materials/brick.json. Types
// may also provide built-in assets that need no file (the primitive meshes).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

struct AssetFile {
    std::string name;            // as asked for: "brick", "ui/button"
    std::filesystem::path path;  // the file found for it
};

// Reads one file into an asset, or returns null with `error` set to "field: what is wrong"
// (or just what is wrong); the caller adds the file's path.
using AssetLoader = std::function<std::shared_ptr<Asset>(const AssetFile& file, std::string& error)>;

struct AssetType {
    std::string type;                     // the class's asset_type
    std::string folder;                   // below the content root
    std::vector<std::string> extensions;  // tried in order
    AssetLoader load;
};

class Assets {
public:
    static bool register_type(AssetType type);
    static const AssetType* type(std::string_view name);
    static std::vector<const AssetType*> types();

    // The content folder; default "content" beside the working directory, or $ZELK_CONTENT.
    static const std::filesystem::path& root();
    static void set_root(std::filesystem::path root);  // also empties the cache

    // Cached. On failure logs one error naming the file and returns null; later calls return null
    // without logging again. `error`, when given, receives the message instead of the log.
    static std::shared_ptr<const Asset> load(std::string_view type, std::string_view name, std::string* error = nullptr);
    template <class T>
    static AssetRef<T> load(std::string_view name, std::string* error = nullptr) {
        return AssetRef<T>(std::dynamic_pointer_cast<const T>(load(T::asset_type, name, error)));
    }

    // A built-in asset of `type` that needs no file; a file of the same name takes precedence.
    static void add_builtin(std::string_view type, std::string name, std::shared_ptr<Asset> asset);

    // Every name that a file under the type's folder provides (for the content check).
    static std::vector<std::string> names(std::string_view type);
    // The file that `name` would load from, or empty when none exists.
    static std::filesystem::path find_file(std::string_view type, std::string_view name);

    static void clear_cache();
};

}  // namespace engine
