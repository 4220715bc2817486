#pragma once
// Text for the GL renderer: font faces read with stb_truetype and a glyph atlas texture that
// rasterises glyphs on first use, per face and pixel size.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace zelk::gl {

class FontFace;

// A laid-out glyph: a quad in pixels relative to the pen on the baseline (y up) and its atlas uvs.
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

struct TextLine {
    std::vector<GlyphQuad> quads;  // x relative to the line's start
    float width = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float line_height = 0;
    float ascent = 0;  // baseline below the top of a line
};

// The font text falls back on: the TrueType font $ZELK_FONT names when it can be used (warned
// once when it cannot), else the CJK system font. Empty, with `error` set, when neither can be read.
const std::filesystem::path& default_font_file(std::string* error = nullptr);

// Code points of UTF-8 text; malformed bytes are skipped.
std::vector<char32_t> decode_utf8(std::string_view text);

class GlyphAtlas {
public:
    // Called just before the full atlas starts afresh, so quads still queued against it get drawn.
    std::function<void()> before_restart;
    static constexpr int kSize = 2048;
    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The face of a font file, or the system's default (CJK) face for an empty path or a file that
    // cannot be read (warned once). Null only when no face at all can be read.
    FontFace* face(const std::filesystem::path& file);
    // Lines split at '\n'. Glyphs the face lacks come from the default face, else are skipped.
    // `raster_height`, when given, is the size glyphs are rasterised at and scaled from, so a text
    // whose size animates reuses one set of glyphs.
    TextLayout layout(FontFace* face, std::string_view text, float pixel_height, float raster_height = 0);
    unsigned texture() const { return texture_; }

private:
    struct Slot {
        bool drawn = false;  // has pixels (spaces have none)
        float x0, y0, x1, y1, advance;
        float u0, v0, u1, v1;
    };
    const Slot* glyph(FontFace* face, int glyph_index, int pixel_height);
    bool reserve(int w, int h, int& x, int& y);

    std::map<std::filesystem::path, std::unique_ptr<FontFace>> faces_;
    std::map<std::tuple<FontFace*, int, int>, Slot> slots_;
    unsigned texture_ = 0;
    int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
    bool warned_full_ = false, warned_missing_ = false, warned_no_font_ = false;
};

}  // namespace zelk::gl
