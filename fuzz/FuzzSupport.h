#pragma once
// What every fuzz target shares: a scratch content folder of its own (fuzz inputs reach the readers
// as the files they read), a quiet log and the asset cache emptied between inputs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/assets/Assets.h"
#include "engine/services/Log.h"

namespace zelk::fuzz {

inline const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("zelk-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        engine::Log::set_console_enabled(false);
        engine::Assets::set_root(d);
        return d;
    }();
    return dir;
}

// Writes the input as `relative` below the scratch folder, after emptying it and the asset cache.
inline std::filesystem::path put(const std::string& relative, const uint8_t* data, size_t size) {
    const std::filesystem::path& dir = scratch();
    engine::Assets::clear_cache();
    for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
    const std::filesystem::path file = dir / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace zelk::fuzz
