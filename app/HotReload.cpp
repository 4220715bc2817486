#include "app/HotReload.h"

#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/assets/Assets.h"
#include "engine/content/SceneManager.h"
#include "engine/content/Template.h"
#include "engine/core/World.h"
#include "engine/services/JsonParse.h"
#include "engine/services/Log.h"
#include "game/GameControl.h"
#include "game/LevelManager.h"

namespace zelk {

namespace fs = std::filesystem;
using engine::Log;

ReloadDecision decide_reload(const fs::path& scene_file) {
    ReloadDecision d;
    // Templates are cached; an edited one must be read again, both here and by the reload.
    engine::Assets::clear_cache();
    engine::ContentProblems problems;
    {
        engine::World check(false);
        check.set_dormant(true);
        engine::LogCapture log;  // the loader logs what it reports; the decision says it once
        engine::Scene s = check.extension<engine::SceneManager>().load_file(scene_file, engine::LoadMode::Additive, &problems);
        for (const auto& entry : log.entries())
            if (entry.level >= engine::LogLevel::Error) problems.add({"", "", "", entry.text});
        if (!s.valid() && problems.empty()) problems.add({scene_file.string(), "", "", "could not be loaded"});
    }
    if (problems.empty()) {
        d.reload = true;
        return d;
    }
    d.message = problems.all().front().text();
    if (problems.size() > 1) d.message += " (and " + std::to_string(problems.size() - 1) + " more)";
    return d;
}

fs::path current_level_file(engine::World& world) {
    engine::SceneManager& scenes = world.extension<engine::SceneManager>();
    for (int i = scenes.scene_count() - 1; i >= 0; --i) {
        engine::Scene s = scenes.scene_at(i);
        if (s.is_loaded() && s.build_index() != 0 && s.build_index() != 1 && !s.file().empty()) return s.file();
    }
    return {};
}

namespace {

std::optional<nlohmann::json> read_json(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json value;
    if (engine::parse_json_text(text.str(), value)) return std::nullopt;
    return value;
}

// Every template name a file places, at any depth; an explicit stack keeps deep files off the call stack.
void template_names(const nlohmann::json& root, std::vector<std::string>& out) {
    std::vector<const nlohmann::json*> pending{&root};
    while (!pending.empty()) {
        const nlohmann::json* v = pending.back();
        pending.pop_back();
        if (v->is_object()) {
            for (auto it = v->begin(); it != v->end(); ++it) {
                if (it.key() == "template" && it->is_string())
                    out.push_back(it->get<std::string>());
                else
                    pending.push_back(&*it);
            }
        } else if (v->is_array()) {
            for (const auto& e : *v) pending.push_back(&e);
        }
    }
}

}  // namespace

std::vector<fs::path> level_files(const fs::path& scene_file, const fs::path& content) {
    std::vector<fs::path> files{scene_file};
    std::set<std::string> seen;
    std::vector<std::string> names;
    if (auto scene = read_json(scene_file)) template_names(*scene, names);
    while (!names.empty()) {
        std::string name = names.back();
        names.pop_back();
        if (!seen.insert(name).second) continue;  // also ends templates that place each other
        fs::path file = content / "templates" / (name + ".json");
        files.push_back(file);
        if (auto t = read_json(file)) template_names(*t, names);
    }
    return files;
}

void FileWatch::watch(std::vector<fs::path> files) {
    files_ = std::move(files);
    times_.clear();
    for (const fs::path& f : files_) {
        std::error_code ec;
        auto t = fs::last_write_time(f, ec);
        times_[f] = ec ? fs::file_time_type{} : t;  // a missing file has no time; appearing counts as a change
    }
}

bool FileWatch::changed() {
    bool any = false;
    for (const fs::path& f : files_) {
        std::error_code ec;
        auto t = fs::last_write_time(f, ec);
        if (ec) t = {};
        if (t != times_[f]) {
            times_[f] = t;
            any = true;
        }
    }
    return any;
}

ReloadDecision hot_reload(engine::World& world) {
    const fs::path file = current_level_file(world);
    GameControl* game = GameControl::inst.get();
    if (file.empty() || !game || !game->levelManager) {
        ReloadDecision d{false, "hot reload: no level in play"};
        Log::warning(d.message);
        return d;
    }
    if (!game->levelManager->sceneLoaded) {  // a second load on top of one under way would leave two levels
        ReloadDecision d{false, "hot reload: the level is still loading"};
        Log::warning(d.message);
        return d;
    }
    ReloadDecision d = decide_reload(file);
    if (!d.reload) {
        Log::error("hot reload: ", file.string(), " kept the old level: ", d.message);
        return d;
    }
    Log::info("hot reload: ", file.string());
    // As a retry does: the level scene goes and comes back; the main scene, progress and interface stay.
    game->levelManager->ReloadScene(game->mainToSpecial, false);
    return d;
}

}  // namespace zelk
