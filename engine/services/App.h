#pragma once
// Application services the game asks of its host: where data lives, version, links, quitting.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class App {
public:
    // Default: $ZELK_DATA_DIR, else $XDG_DATA_HOME/zelk (if absolute), else $HOME/.local/share/zelk.
    static std::filesystem::path data_directory();
    static void set_data_directory(std::filesystem::path dir);
    static bool ensure_data_directory(std::string* error = nullptr);  // creates it if missing
    // Whether a file can be made in it now (it is left as it was); logs nothing.
    static bool data_directory_writable(std::string* error = nullptr);

    static std::string_view version();

    // Every request is recorded; the handler does the opening. The default handler only logs.
    static void open_url(std::string_view url);
    static void set_open_url_handler(std::function<void(std::string_view)> handler);  // empty: default
    static std::vector<std::string> opened_urls();
    static void clear_opened_urls();

    static void quit();
    static bool quit_requested();
    static void reset_quit();

    static bool is_development_host();  // default false
    static void set_development_host(bool development);

    static void reset_for_tests();  // every setting back to its default
};

}  // namespace engine
