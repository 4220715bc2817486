#pragma once
// A scene of the shipped content played headless the way the executable plays it, with the
// script dir/script.txt and the data folder dir/data.
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Runner.h"
#include "engine/assets/Assets.h"
#include "engine/services/App.h"
#include "tests/support/TempDir.h"

namespace zelk::test {

// Plays `scene` (a path inside the content folder) with the script already in dir/script.txt;
// the run's exit status.
inline int play_script_file(const engine::test::TempDir& dir, const std::string& scene) {
    Options o;
    o.headless = true;
    o.data_dir = dir / "data";
    o.content = std::filesystem::path(ZELK_SOURCE_DIR) / "content";
    o.scene = *o.content / scene;
    o.script = dir / "script.txt";
    o.quit_after_script = true;
    const int status = run(o);
    engine::App::reset_for_tests();
    engine::Assets::set_root("content");
    return status;
}

inline int play_script(const engine::test::TempDir& dir, const std::string& scene, const std::string& script) {
    std::ofstream(dir / "script.txt") << script;
    return play_script_file(dir, scene);
}

}  // namespace zelk::test
