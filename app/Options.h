#pragma once
// The game executable's command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelk {

struct Options {
    std::optional<std::filesystem::path> scene;         // run this scene file instead of the build list
    std::optional<int> level;                           // a scene run on its own plays as this level number
    bool headless = false;                              // no window; fixed frame time
    std::optional<double> fixed_dt;                     // seconds per frame
    int screen_width = 1080, screen_height = 2400;      // headless screen; the window's size otherwise
    std::optional<uint64_t> seed;
    std::optional<std::filesystem::path> data_dir;
    std::optional<std::filesystem::path> content;       // content folder
    std::optional<std::filesystem::path> script;
    bool quit_after_script = false;
    std::optional<double> max_seconds;                  // real (unscaled) seconds of game frames
    std::optional<std::filesystem::path> dump_state;    // written at exit
    std::optional<std::filesystem::path> record;        // the session's input as a script
    std::optional<std::filesystem::path> remote_config;
    std::optional<std::filesystem::path> publisher;     // the publisher simulator's settings
    std::optional<std::string> channel;                 // overrides the simulator's channel
    std::optional<double> screenshot_at;                // with screenshot_file
    std::optional<std::filesystem::path> screenshot_file;
    bool list_objects = false;                          // print the object paths a script can name, then quit
    bool autoplay = false;                              // the game plays itself (app/Autoplayer.h)
    std::optional<int> autoplay_levels;                 // levels it plays; default one pass over the funnel
    bool autoplay_accept = false;                       // it accepts the offers (videos, skins, special levels)
    bool watch = false;                                 // the window reloads the level when its files change
    bool help = false;
    bool version = false;
};

// Options, or one line saying what is wrong.
struct ParsedOptions {
    Options options;
    std::string error;
    bool ok() const { return error.empty(); }
};

ParsedOptions parse_options(const std::vector<std::string>& args);
const char* usage_text();

}  // namespace zelk
