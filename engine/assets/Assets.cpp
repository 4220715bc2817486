/*
 * Finds, loads and remembers assets in one State shared by the whole process. Assets::load asks
 * the cache, then the recorded failures, then looks for a file and last for a built-in, and stores
 * the outcome under "Type/name" until clear_cache(). An unknown type is recorded as a failure too,
 * so types must be registered before their first load. Nothing here locks, so calls from several
 * threads must not overlap.
 */
#include "engine/assets/Assets.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include "engine/content/ContentPath.h"
#include "engine/services/Log.h"

namespace engine {

namespace {
namespace fs = std::filesystem;

// types and builtins are registrations and survive clear_cache(); cache and failures are results
// that can be worked out again. std::less<> lets a string_view be looked up without building a
// string.
struct State {
    std::map<std::string, AssetType, std::less<>> types;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> builtins;  // "Type/name"
    std::map<std::string, std::shared_ptr<const Asset>, std::less<>> cache;
    std::map<std::string, std::string, std::less<>> failures;  // "Type/name" -> message
    std::optional<fs::path> root;
};

// Built on first use, so a registration that runs during static initialisation still finds the
// maps ready.
State& state() {
    static State s;
    return s;
}

std::string key(std::string_view type, std::string_view name) {
    std::string k(type);
    k += '/';
    k += name;
    return k;
}

// Names may have folders ("ui/button") but never leave the type's folder.
bool safe_name(std::string_view name) {
    // A leading slash must go because joining an absolute path with operator/ would discard the
    // root. A backslash is a separator on Windows.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    // Compares whole path parts, so "a..b" passes while "a/../b" does not.
    for (fs::path part : fs::path(name))
        if (part == ".." || part == ".") return false;
    return true;
}
}  // namespace

bool Assets::register_type(AssetType type) {
    // Copied out first because the next line moves `type`, and the map needs the name as its key
    // as well.
    std::string name = type.type;
    // emplace keeps an existing entry, so a second registration of the same name changes nothing
    // and returns false.
    return state().types.emplace(std::move(name), std::move(type)).second;
}

// The pointer stays valid while more types are registered, since map nodes do not move and no
// entry is removed.
const AssetType* Assets::type(std::string_view name) {
    auto it = state().types.find(name);
    return it == state().types.end() ? nullptr : &it->second;
}

std::vector<const AssetType*> Assets::types() {
    std::vector<const AssetType*> out;
    for (auto& [n, t] : state().types) out.push_back(&t);
    return out;
}

// The environment is read once, on the first call without a root set; later changes to it are not
// seen. An empty variable counts as unset.
const fs::path& Assets::root() {
    State& s = state();
    if (!s.root) {
        const char* env = std::getenv("ZELK_CONTENT");
        s.root = env && *env ? fs::path(env) : fs::path("content");
    }
    return *s.root;
}

void Assets::set_root(fs::path root) {
    state().root = std::move(root);
    clear_cache();
}

// Drops only the cache's share: assets held elsewhere live on, and loading the same file again
// makes a new object that compares unequal to the old one.
void Assets::clear_cache() {
    state().cache.clear();
    state().failures.clear();
}

// The asset must not be null. A name that was already loaded or has failed keeps that result until
// clear_cache().
void Assets::add_builtin(std::string_view type, std::string name, std::shared_ptr<Asset> asset) {
    asset->set_name(name);
    state().builtins[key(type, name)] = std::move(asset);
}

fs::path Assets::find_file(std::string_view type_name, std::string_view name) {
    const AssetType* t = type(type_name);
    if (!t || !safe_name(name)) return {};
    // The first extension with a file wins: with {".wav", ".json"}, boom.wav hides boom.json.
    for (const std::string& ext : t->extensions) {
        fs::path p = root() / t->folder / (std::string(name) + ext);
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return {};
}

std::shared_ptr<const Asset> Assets::load(std::string_view type_name, std::string_view name, std::string* error) {
    State& s = state();
    std::string k = key(type_name, name);
    if (auto it = s.cache.find(k); it != s.cache.end()) return it->second;
    if (auto it = s.failures.find(k); it != s.failures.end()) {
        if (error) *error = it->second;
        return nullptr;
    }
    // Every failure is recorded, even when `error` took the message, so a later call can hand out
    // the same text. The move comes last because the message is still read before it.
    auto fail = [&](std::string message) -> std::shared_ptr<const Asset> {
        if (error)
            *error = message;
        else
            Log::error(message);
        s.failures.emplace(k, std::move(message));
        return nullptr;
    };
    const AssetType* t = type(type_name);
    if (!t) return fail("unknown asset type " + std::string(type_name));
    if (!safe_name(name)) return fail(std::string(type_name) + " name \"" + std::string(name) + "\" is not allowed");
    fs::path file = find_file(type_name, name);
    if (file.empty()) {
        // Caching the built-in also means that a file added later under this name goes unnoticed
        // until clear_cache().
        if (auto it = s.builtins.find(k); it != s.builtins.end()) return s.cache[k] = it->second;
        return fail((root() / t->folder / std::string(name)).string() + ": no such " + std::string(type_name));
    }
    // The name cannot climb out, but a link in the folder can lead anywhere.
    if (std::string refused; !resolve_content_path(root(), file.lexically_relative(root()).generic_string(), &refused))
        return fail(file.string() + ": " + refused);
    std::string why;
    std::shared_ptr<Asset> asset;
    // A loader may throw or return null; after a throw `asset` is still null, so both end in the
    // same failure below.
    try {
        asset = t->load(AssetFile{std::string(name), file}, why);
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (!asset) return fail(file.string() + ": " + (why.empty() ? "could not be read" : why));
    // Replaces whatever name the loader gave, such as the empty one from decode_wav.
    asset->set_name(std::string(name));
    return s.cache[k] = std::move(asset);
}

std::vector<std::string> Assets::names(std::string_view type_name) {
    std::vector<std::string> out;
    const AssetType* t = type(type_name);
    if (!t) return out;
    fs::path dir = root() / t->folder;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        fs::path rel = fs::relative(it->path(), dir, ec);
        // Forward slashes on every platform, so the results have the form that load() accepts.
        std::string file = rel.generic_string();
        for (const std::string& ext : t->extensions)
            if (file.size() > ext.size() && file.ends_with(ext)) {
                out.push_back(file.substr(0, file.size() - ext.size()));
                break;
            }
    }
    std::sort(out.begin(), out.end());
    // brick.wav and brick.json both give "brick"; unique removes only neighbours, so the sort must
    // come first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace engine
