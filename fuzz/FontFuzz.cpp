// Font files, through the same face the glyph atlas draws with: checked, then glyphs looked up,
// measured and rasterised.
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/gl/GlyphsFace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelk::fuzz::scratch();  // a quiet log
    zelk::gl::FontFace face;
    if (!face.load(std::vector<unsigned char>(data, data + size)).empty()) return 0;
    std::vector<char32_t> text = {U'A', U'g', U' ', U'中', U'加', 0x1F600};
    for (size_t i = 0; i + 1 < size && i < 32; i += 2) text.push_back(static_cast<char32_t>(data[i] << 8 | data[i + 1]));
    const float scale = face.scale_for_pixel_height(32);
    for (char32_t cp : text) {
        const int glyph = face.glyph_for(cp);
        if (glyph == 0) continue;
        int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        face.metrics(glyph, advance, bearing);
        face.bitmap_box(glyph, scale, x0, y0, x1, y1);
        const int w = x1 - x0, h = y1 - y0;
        if (w <= 0 || h <= 0 || w > 2048 || h > 2048) continue;  // as the atlas: larger glyphs are not drawn
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        face.rasterise(glyph, scale, pixels.data(), w, h);
    }
    return 0;
}
