#pragma once
// What each level of each funnel of the main scene holds, read from the content files alone (no
// game code runs), so an author can read the campaign's curve at a glance.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelk {

// The text of a file of the content folder ("scenes/level-01.json"), or nullopt when unreadable.
using ReadContentFile = std::function<std::optional<std::string>(const std::string& relative)>;

struct LevelRow {
    std::string funnel;  // its configValue
    int position = 0;    // the level number, 0 for the first
    std::string scene;   // file, relative to the content folder
    std::string kind;    // ordinary, boss, action, special
    int people = 0, aliens = 0, infected = 0, jammers = 0, scripted = 0;
    bool timer = false;
    std::string error;  // set when the scene could not be read: "file: what"

    std::string text() const;
};

struct LevelList {
    std::vector<LevelRow> rows;
    std::vector<std::string> errors;  // what kept a funnel or the main scene from being read
    bool ok() const;
};

LevelList list_levels(const ReadContentFile& read);
// Reads from a folder on disk.
ReadContentFile read_from_folder(const std::string& folder);

}  // namespace zelk
