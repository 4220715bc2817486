/*
 * Loads a font, has FontFile check it, then passes glyph queries and rasterising on to
 * stb_truetype. A load() has to succeed before the other calls, and glyph numbers should come from
 * glyph_for(), which filters out those FontFile finds unreadable.
 */
#include "platform/gl/GlyphsFace.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace zelk::gl {

struct FontFace::Info {
    stbtt_fontinfo font{};
};

FontFace::FontFace() : info_(std::make_unique<Info>()) {}
// Defined here because the unique_ptr's deleter needs Info to be complete.
FontFace::~FontFace() = default;

std::string FontFace::load(const std::filesystem::path& path) {
    if (std::string why = file_.read(path); !why.empty()) return why;
    return start();
}

std::string FontFace::load(std::vector<unsigned char> bytes) {
    if (std::string why = file_.check(std::move(bytes)); !why.empty()) return why;
    return start();
}

// Only after the file passed its checks: the rasteriser trusts every offset in it.
std::string FontFace::start() {
    // stb_truetype keeps a pointer to these bytes, not a copy, so file_ must hold them unchanged
    // for as long as the face is used.
    if (!stbtt_InitFont(&info_->font, file_.bytes().data(), file_.face_offset())) return "cannot be read as a font";
    stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &line_gap);
    return {};
}

int FontFace::glyph_for(char32_t cp) const {
    if (cp > 0x10FFFF) return 0;
    const int index = stbtt_FindGlyphIndex(&info_->font, static_cast<int>(cp));
    // An unreadable glyph counts as missing, which lets the atlas try its default face.
    return file_.glyph_readable(index) ? index : 0;
}

float FontFace::scale_for_pixel_height(float pixels) const { return stbtt_ScaleForPixelHeight(&info_->font, pixels); }

void FontFace::metrics(int glyph, int& advance, int& bearing) const {
    stbtt_GetGlyphHMetrics(&info_->font, glyph, &advance, &bearing);
}

void FontFace::bitmap_box(int glyph, float scale, int& x0, int& y0, int& x1, int& y1) const {
    stbtt_GetGlyphBitmapBox(&info_->font, glyph, scale, scale, &x0, &y0, &x1, &y1);
}

// Writes one coverage byte per pixel; the stride equals the width, so `pixels` needs width *
// height bytes with no row padding.
void FontFace::rasterise(int glyph, float scale, unsigned char* pixels, int width, int height) const {
    stbtt_MakeGlyphBitmap(&info_->font, pixels, width, height, width, scale, scale, glyph);
}

}  // namespace zelk::gl
