/*
 * Copies the bound framebuffer into memory and writes such pixels out as a PNG. Both functions use
 * tightly packed RGBA8 rows from the bottom up, so the result of one feeds the other directly, and
 * the flip happens only on writing.
 */
#include "platform/gl/Screenshot.h"

#include "platform/gl/GlApi.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace zelk::gl {

std::vector<uint8_t> read_framebuffer(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // Widened before multiplying, so a large frame does not overflow int.
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

bool write_png(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int width, int height,
               std::string* error) {
    // A negative width counts as 0, so the cast cannot wrap to a huge size.
    const size_t row = static_cast<size_t>(width > 0 ? width : 0) * 4;
    if (width <= 0 || height <= 0 || rgba.size() != row * static_cast<size_t>(height)) {
        if (error) *error = "screenshot " + path.string() + ": pixel data does not match " + std::to_string(width) +
                            "x" + std::to_string(height);
        return false;
    }
    // Handing stb the last row with a negative stride flips without a copy.
    const uint8_t* last = rgba.data() + row * static_cast<size_t>(height - 1);
    // For 2 x 3 pixels a row is 8 bytes: stb starts at byte 16 and steps back to 8, then 0.
    if (!stbi_write_png(path.c_str(), width, height, 4, last, -static_cast<int>(row))) {
        if (error) *error = "screenshot " + path.string() + ": cannot write the file";
        return false;
    }
    return true;
}

}  // namespace zelk::gl
