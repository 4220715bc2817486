#pragma once
// Reading back what was drawn and saving it as a PNG.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zelk::gl {

// RGBA8 pixels of the bound framebuffer's lower-left width x height, rows bottom to top.
std::vector<uint8_t> read_framebuffer(int width, int height);

// Writes bottom-to-top RGBA8 rows as a top-to-bottom PNG; false with `error` set on failure.
bool write_png(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int width, int height,
               std::string* error);

}  // namespace zelk::gl
