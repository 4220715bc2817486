/*
 * Loads a tiny in-memory font three ways: intact, with one outline damaged, and as bytes that are
 * no font. An empty string from load() means success, and glyph 0 means that nothing can be drawn
 * for a character.
 */
#include "platform/gl/GlyphsFace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/TinyFont.h"

namespace zelk::gl {
namespace {

TEST(GlyphsFace, DrawsTheGlyphsOfACheckedFont) {
    engine::test::TinyFont tiny;
    FontFace face;
    ASSERT_EQ(face.load(tiny.bytes), "");
    EXPECT_EQ(face.ascent, 800);
    EXPECT_EQ(face.glyph_for(U'A'), 1);
    EXPECT_EQ(face.glyph_for(U'B'), 2);
    EXPECT_EQ(face.glyph_for(U'Z'), 0);
    // Far beyond U+10FFFF, the last Unicode code point, so the lookup must cope with values that
    // no font can map.
    EXPECT_EQ(face.glyph_for(char32_t{0x7FFFFFFF}), 0);
    const float scale = face.scale_for_pixel_height(20);
    for (int glyph : {1, 2}) {  // the square and the composite of it
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        face.bitmap_box(glyph, scale, x0, y0, x1, y1);
        ASSERT_GT(x1 - x0, 0);
        ASSERT_GT(y1 - y0, 0);
        // One byte per pixel for exactly the box just measured, which rasterise() is then told to
        // fill.
        std::vector<unsigned char> pixels(static_cast<size_t>((x1 - x0) * (y1 - y0)));
        face.rasterise(glyph, scale, pixels.data(), x1 - x0, y1 - y0);
        EXPECT_EQ(*std::max_element(pixels.begin(), pixels.end()), 255) << glyph;
    }
}

TEST(GlyphsFace, LeavesOutGlyphsWhoseOutlineIsBroken) {
    engine::test::TinyFont tiny;
    // Both letters fall back to glyph 0, while the file itself still loads.
    tiny.put16(tiny.glyph(1) + 10, 40);  // more points than the outline holds; 'B' is made of it
    FontFace face;
    ASSERT_EQ(face.load(tiny.bytes), "");
    EXPECT_EQ(face.glyph_for(U'A'), 0);
    EXPECT_EQ(face.glyph_for(U'B'), 0);
}

TEST(GlyphsFace, RefusesABrokenFileWithItsReason) {
    FontFace face;
    EXPECT_EQ(face.load(std::vector<unsigned char>{}), "empty file, expected a TrueType font");
    EXPECT_NE(face.load(std::vector<unsigned char>(10, 0xFF)), "");
}

}  // namespace
}  // namespace zelk::gl
