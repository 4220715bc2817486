// The game's executable. For now it starts the engine headless and says what is still missing.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/services/App.h"
#include "engine/services/Log.h"

namespace {

void usage() {
    std::puts(
        "usage: zelk [options]\n"
        "  --data-dir DIR     where the save file and preferences live\n"
        "  --seed N           repeatable random numbers\n"
        "  --frame-time S     fixed frame time in seconds (headless runs)\n"
        "  --frames N         run N frames and quit\n"
        "  --version          print the version\n");
}

template <class T>
bool parse_number(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    engine::EngineSettings settings;
    int frames = 1;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zelk: %s needs a value\n", argv[i]);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (arg == "--version") {
            std::printf("zelk %s\n", std::string(engine::App::version()).c_str());
            return 0;
        } else if (arg == "--data-dir") {
            settings.data_directory = std::string(value());
        } else if (arg == "--seed") {
            uint64_t seed = 0;
            if (!parse_number(value(), seed)) return std::fprintf(stderr, "zelk: --seed needs a whole number\n"), 2;
            settings.seed = seed;
        } else if (arg == "--frame-time") {
            std::string text(value());
            char* end = nullptr;
            double s = std::strtod(text.c_str(), &end);
            if (*end != '\0' || !(s > 0)) return std::fprintf(stderr, "zelk: --frame-time needs seconds > 0\n"), 2;
            settings.fixed_frame_time = s;
        } else if (arg == "--frames") {
            if (!parse_number(value(), frames) || frames < 0)
                return std::fprintf(stderr, "zelk: --frames needs a whole number\n"), 2;
        } else {
            std::fprintf(stderr, "zelk: unknown option %s\n", argv[i]);
            usage();
            return 2;
        }
    }
    if (!settings.fixed_frame_time) settings.fixed_frame_time = 1.0 / 60.0;

    engine::Engine engine(settings);
    engine.run_frames(frames);
    std::printf(
        "zelk %s: the engine core runs (%d frame(s), data in %s).\n"
        "Not there yet: content loading, the window, drawing, sound and the game itself.\n",
        std::string(engine::App::version()).c_str(), frames, engine::App::data_directory().string().c_str());
    return 0;
}
