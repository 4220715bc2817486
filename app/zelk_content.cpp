// zelk-content check [folder]: loads every scene, template and asset and reports each problem as
// "file: object path: field: what is wrong". Exit status 1 when anything is wrong.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/AppTypes.h"
#include "engine/content/ContentCheck.h"
#include "engine/services/Log.h"

int main(int argc, char** argv) {
    zelk::register_types();
    std::string_view command = argc > 1 ? argv[1] : "";
    if (command != "check" || argc > 3) {
        std::fprintf(stderr, "usage: zelk-content check [folder]   (default folder: content)\n");
        return 2;
    }
    std::string folder = argc > 2 ? argv[2] : "content";
    engine::Log::set_console_enabled(false);  // every problem is printed below, once
    engine::ContentCheckResult r = engine::check_content(folder);
    for (const auto& p : r.problems.all()) std::printf("%s\n", p.text().c_str());
    std::printf("%s: %d scene(s), %d template(s), %d other asset(s): %zu problem(s)\n", folder.c_str(), r.scenes,
                r.templates, r.assets, r.problems.size());
    return r.problems.empty() ? 0 : 1;
}
