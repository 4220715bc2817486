// zelk-content check [folder]: loads every scene, template and asset and reports each problem as
// "file: object path: field: what is wrong". Exit status 1 when anything is wrong.
// zelk-content levels [folder]: one line per level of each funnel of the main scene.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/AppTypes.h"
#include "app/LevelList.h"
#include "engine/content/ContentCheck.h"
#include "engine/services/Log.h"

namespace {

int list(const std::string& folder) {
    zelk::LevelList levels = zelk::list_levels(zelk::read_from_folder(folder));
    for (const std::string& e : levels.errors) std::printf("%s\n", e.c_str());
    for (const zelk::LevelRow& r : levels.rows) std::printf("%s\n", r.text().c_str());
    return levels.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view command = argc > 1 ? argv[1] : "";
    if ((command != "check" && command != "levels") || argc > 3) {
        std::fprintf(stderr,
                     "usage: zelk-content check [folder]    every problem of the content\n"
                     "       zelk-content levels [folder]   one line per level of each funnel\n"
                     "(default folder: content)\n");
        return 2;
    }
    std::string folder = argc > 2 ? argv[2] : "content";
    if (command == "levels") return list(folder);
    zelk::register_types();
    engine::Log::set_console_enabled(false);  // every problem is printed below, once
    engine::ContentCheckResult r = engine::check_content(folder);
    for (const auto& p : r.problems.all()) std::printf("%s\n", p.text().c_str());
    std::printf("%s: %d scene(s), %d template(s), %d other asset(s): %zu problem(s)\n", folder.c_str(), r.scenes,
                r.templates, r.assets, r.problems.size());
    return r.problems.empty() ? 0 : 1;
}
