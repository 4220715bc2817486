#pragma once
// One font face for the glyph atlas: a checked font file handed to the rasteriser (stb_truetype),
// which is kept out of this header. No GL here, so the fuzz targets drive the same code.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/FontFile.h"

namespace zelk::gl {

class FontFace {
public:
    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // An empty string once the face can be drawn, else what is wrong with the file.
    std::string load(const std::filesystem::path& path);
    std::string load(std::vector<unsigned char> bytes);

    // 0 for a character the face lacks or cannot draw.
    int glyph_for(char32_t cp) const;
    float scale_for_pixel_height(float pixels) const;
    // For glyphs from glyph_for() only.
    void metrics(int glyph, int& advance, int& bearing) const;
    void bitmap_box(int glyph, float scale, int& x0, int& y0, int& x1, int& y1) const;
    void rasterise(int glyph, float scale, unsigned char* pixels, int width, int height) const;

    int ascent = 0, descent = 0, line_gap = 0;

private:
    std::string start();
    struct Info;
    engine::FontFile file_;
    std::unique_ptr<Info> info_;
};

}  // namespace zelk::gl
