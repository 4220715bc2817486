/*
 * Turns UTF-8 text into positioned glyph quads and keeps the glyph pictures they refer to in one
 * single-channel texture. layout() decodes the text and looks up each character in the face, then
 * in the default face; glyph() rasterises on first use into a spot that reserve() finds. Faces are
 * cached by path, slots by face, glyph and pixel size. When the texture fills up the slots are
 * dropped and the space is reused, so atlas coordinates hold only until that restart.
 */
#include "platform/gl/Glyphs.h"

#include "platform/gl/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>

#include "engine/render/FontFile.h"
#include "engine/services/Log.h"
#include "platform/gl/GlyphsFace.h"

namespace zelk::gl {

namespace {
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}

// The search runs once per process, on the first call, so later changes to the environment have no
// effect. The reason for a failure is kept in a static too, so that later callers passing `error`
// also get it.
const std::filesystem::path& default_font_file(std::string* error) {
    static std::string why;
    static const std::filesystem::path font = [] {
        engine::FontFile check;
        const char* env = std::getenv("ZELK_FONT");
        if (env && *env) {
            const std::string problem = check.read(env);
            if (problem.empty()) return std::filesystem::path(env);
            engine::Log::warning("text: $ZELK_FONT names ", env, ": ", problem, "; using ", kSystemFont);
        }
        const std::string problem = check.read(kSystemFont);
        if (problem.empty()) return std::filesystem::path(kSystemFont);
        why = std::string("no font to draw text with: ") + kSystemFont + ": " + problem +
              " (scripts/setup installs it; $ZELK_FONT can name another TrueType font)";
        return std::filesystem::path();
    }();
    if (error && font.empty()) *error = why;
    return font;
}

std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
            ++i;
            continue;
        }
        // The mask strips the length bits: for E4 B8 AD two bytes follow, 0x3F >> 2 is 0x0F and
        // leaves 4, and appending 0x38 and 0x2D six bits at a time gives 0x4E2D.
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            // Only the lead byte is dropped, so in E4 41 42 the letters A and B survive.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

GlyphAtlas::GlyphAtlas() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Uninitialised texels would show as noise around glyphs.
    std::vector<unsigned char> zero(static_cast<size_t>(kSize) * kSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RED, GL_UNSIGNED_BYTE, zero.data());
}

GlyphAtlas::~GlyphAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

FontFace* GlyphAtlas::face(const std::filesystem::path& file) {
    const std::filesystem::path& fallback = default_font_file();
    const std::filesystem::path& key = file.empty() ? fallback : file;  // no copy: asked for by every text each frame
    if (key.empty()) {
        if (!warned_no_font_) engine::Log::warning("text: no font can be read; text is not drawn");
        warned_no_font_ = true;
        return nullptr;
    }
    if (auto it = faces_.find(key); it != faces_.end()) {
        if (it->second) return it->second.get();
        // An empty path resolves to the fallback itself, so this goes only one call deep.
        return key == fallback ? nullptr : face({});
    }
    auto made = std::make_unique<FontFace>();
    if (const std::string why = made->load(key); !why.empty()) {
        engine::Log::warning("text: the font ", key.string(), " ", why,
                             key == fallback ? "; text is not drawn" : "; using the default font");
        // The failure is remembered, so the file is neither read nor warned about again.
        faces_[key] = nullptr;
        return key == fallback ? nullptr : face({});
    }
    // Entries of faces_ are never removed, so the pointer stays valid as long as the atlas does
    // and can serve in the slot keys.
    FontFace* out = made.get();
    faces_[key] = std::move(made);
    return out;
}

// Packs glyphs left to right on shelves, each as tall as its tallest glyph. With shelf_x_ at 2030
// a glyph 20 wide would pass 2048, so a shelf 40 high is closed and the next begins 41 rows
// further on. False comes only for a glyph larger than the whole atlas.
bool GlyphAtlas::reserve(int w, int h, int& x, int& y) {
    if (w > kSize || h > kSize) return false;
    if (shelf_x_ + w > kSize) {
        shelf_y_ += shelf_h_ + 1;
        shelf_x_ = 0;
        shelf_h_ = 0;
    }
    if (shelf_y_ + h > kSize) {
        // Start afresh: the glyphs still in use are drawn again next time they are asked for.
        if (!warned_full_) engine::Log::warning("text: the glyph atlas is full; starting it afresh");
        warned_full_ = true;
        // Has to run before the space is reused: queued quads still point at texels that new
        // glyphs will overwrite.
        if (before_restart) before_restart();
        slots_.clear();
        shelf_x_ = shelf_y_ = shelf_h_ = 0;
    }
    x = shelf_x_;
    y = shelf_y_;
    // The spare texel keeps linear filtering at a glyph's edge from reaching its neighbour.
    shelf_x_ += w + 1;
    shelf_h_ = std::max(shelf_h_, h);
    return true;
}

const GlyphAtlas::Slot* GlyphAtlas::glyph(FontFace* f, int index, int px) {
    const auto key = std::make_tuple(f, index, px);
    if (auto it = slots_.find(key); it != slots_.end()) return &it->second;
    const float scale = f->scale_for_pixel_height(static_cast<float>(px));
    int advance = 0, bearing = 0;
    f->metrics(index, advance, bearing);
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    f->bitmap_box(index, scale, ix0, iy0, ix1, iy1);
    Slot s{};
    s.advance = static_cast<float>(advance) * scale;
    const int w = ix1 - ix0, h = iy1 - iy0;
    int x = 0, y = 0;
    if (w > 0 && h > 0 && reserve(w, h, x, y)) {
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        f->rasterise(index, scale, pixels.data(), w, h);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
        s.drawn = true;
        // Bitmap rows run top down, so the glyph's top sits at the atlas row y.
        s.x0 = static_cast<float>(ix0);
        s.x1 = static_cast<float>(ix1);
        // The box has y down from the baseline: iy0 -30 and iy1 5 become a top of 30 and a bottom
        // of -5.
        s.y0 = static_cast<float>(-iy1);
        s.y1 = static_cast<float>(-iy0);
        const float inv = 1.0f / kSize;
        s.u0 = static_cast<float>(x) * inv;
        s.u1 = static_cast<float>(x + w) * inv;
        s.v0 = static_cast<float>(y + h) * inv;
        s.v1 = static_cast<float>(y) * inv;
    }
    // Glyphs without pixels or too big for the atlas are stored too, for their advance.
    return &(slots_[key] = s);
}

TextLayout GlyphAtlas::layout(FontFace* f, std::string_view text, float pixel_height, float raster_height) {
    TextLayout out;
    // NaN fails this test as well. No lines come back here, while an empty text gets one empty
    // line.
    if (!f || !(pixel_height > 0)) return out;
    const float raster = raster_height > 0 ? raster_height : pixel_height;
    // Height 20 with raster height 64 gives a k of 0.3125; height 600 alone is rasterised at 512
    // and stretched by a k of about 1.17.
    const int px = std::clamp(static_cast<int>(std::lround(raster)), 1, 512);
    const float scale = f->scale_for_pixel_height(static_cast<float>(px));
    // Quads come out at the raster size; this maps them to the size asked for.
    const float k = pixel_height / static_cast<float>(px);
    // descent is negative, so subtracting it adds its depth. The scale fits ascent minus descent
    // to the pixel height: 800, -200 and a gap of 100 at 20 pixels give a line height of 22.
    out.line_height = static_cast<float>(f->ascent - f->descent + f->line_gap) * scale * k;
    out.ascent = static_cast<float>(f->ascent) * scale * k;
    FontFace* fallback = face({});
    out.lines.emplace_back();
    float pen = 0;
    for (char32_t cp : decode_utf8(text)) {
        if (cp == U'\n') {
            out.lines.back().width = pen;
            out.lines.emplace_back();
            pen = 0;
            continue;
        }
        if (cp == U'\r') continue;
        FontFace* used = f;
        int index = f->glyph_for(cp);
        if (index == 0 && fallback && fallback != f) {
            used = fallback;
            index = fallback->glyph_for(cp);
        }
        if (index == 0) {
            if (!warned_missing_) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(cp));
                engine::Log::warning("text: no glyph for U+", hex, " (and maybe others); skipped");
            }
            warned_missing_ = true;
            continue;
        }
        // The slot is used up before the next glyph() call, which may clear slots_.
        const Slot* s = glyph(used, index, px);
        if (s->drawn)
            out.lines.back().quads.push_back(
                {pen + s->x0 * k, s->y0 * k, pen + s->x1 * k, s->y1 * k, s->u0, s->v0, s->u1, s->v1});
        pen += s->advance * k;
    }
    out.lines.back().width = pen;
    return out;
}

}  // namespace zelk::gl
