#include "engine/content/ContentCheck.h"

#include <algorithm>
#include <set>

#include "engine/assets/Assets.h"
#include "engine/content/ContentPath.h"
#include "engine/content/SceneManager.h"
#include "engine/content/Template.h"
#include "engine/core/World.h"
#include "engine/services/Log.h"

namespace engine {

namespace fs = std::filesystem;

ContentCheckResult check_content(const fs::path& folder) {
    ContentCheckResult result;
    ContentProblems& problems = result.problems;
    Assets::set_root(folder);
    if (!fs::is_directory(folder)) {
        problems.add({folder.string(), "", "", "no such content folder"});
        return result;
    }

    // Scenes load side by side in a dormant world: references resolve, but no game code runs.
    World world;
    world.set_dormant(true);
    SceneManager& scenes = world.extension<SceneManager>();
    scenes.load_build_list(&problems);
    std::set<fs::path> seen;
    auto check_scene = [&](const fs::path& file) {
        std::error_code ec;
        fs::path canonical = fs::weakly_canonical(file, ec);
        if (!seen.insert(canonical).second) return;
        scenes.load_file(file, LoadMode::Additive, &problems);
        ++result.scenes;
    };
    // Entries that leave the folder were reported by the build list's own check.
    for (const std::string& f : scenes.build_list())
        if (auto path = resolve_content_path(folder, f); path && fs::is_regular_file(*path)) check_scene(*path);
    // Scene files the build list does not name are still checked, after the listed ones.
    std::vector<fs::path> others;
    std::error_code ec;
    if (fs::is_directory(folder / "scenes"))
        for (auto it = fs::recursive_directory_iterator(folder / "scenes", ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json") others.push_back(it->path());
    std::sort(others.begin(), others.end());
    for (const fs::path& f : others) {
        std::string refused;
        if (resolve_content_path(folder, f.lexically_relative(folder).generic_string(), &refused))
            check_scene(f);
        else
            problems.add({f.string(), "", "", refused});
    }

    for (const AssetType* type : Assets::types()) {
        for (const std::string& name : Assets::names(type->type)) {
            std::string error;
            // Loaders log the fields they could not read and load the rest: those are problems too.
            LogCapture log;
            auto asset = Assets::load(type->type, name, &error);
            for (const auto& entry : log.entries())
                if (entry.level >= LogLevel::Error) problems.add({"", "", "", entry.text});
            if (!asset) {
                problems.add({"", "", "", error});
                continue;
            }
            if (auto* t = dynamic_cast<const Template*>(asset.get())) {
                ++result.templates;
                for (const ContentProblem& p : t->problems().all()) problems.add(p);
            } else {
                ++result.assets;
            }
        }
    }
    Assets::clear_cache();
    return result;
}

}  // namespace engine
