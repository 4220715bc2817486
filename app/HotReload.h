#pragma once
// Reloading the level in play from its file while the main scene stays (F5, and --watch).
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace zelk {

struct ReloadDecision {
    bool reload = false;
    std::string message;  // why the old level stays: the content check's first problem
};

// Loads the scene file into a dormant world of its own (no game code runs): a file the content
// check would fault keeps the old level.
ReloadDecision decide_reload(const std::filesystem::path& scene_file);

// The level scene file in play (the loaded scene that is neither the splash nor the main scene).
std::filesystem::path current_level_file(engine::World& world);

// The scene file and every template it places, templates inside templates too.
std::vector<std::filesystem::path> level_files(const std::filesystem::path& scene_file,
                                               const std::filesystem::path& content);

// Modification times of a set of files; changed() tells whether any moved since the last call.
class FileWatch {
public:
    void watch(std::vector<std::filesystem::path> files);
    bool changed();
    const std::vector<std::filesystem::path>& files() const { return files_; }

private:
    std::vector<std::filesystem::path> files_;
    std::map<std::filesystem::path, std::filesystem::file_time_type> times_;
};

// Reloads the current level the way a retry does, or keeps it and logs why. Returns the decision.
ReloadDecision hot_reload(engine::World& world);

}  // namespace zelk
