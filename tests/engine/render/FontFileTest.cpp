/*
 * Checks which font files FontFile accepts and which glyphs it then calls readable. Faults come in
 * two grades: one in the tables makes check() return a reason and refuse the font, while one
 * inside a glyph's outline leaves the font accepted and only makes glyph_readable() false. Both
 * grades are tables of small edits, each made to a fresh TinyFont that is well formed before the
 * edit. An empty string from check() or read() means the font was accepted.
 */
#include "engine/render/FontFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "tests/support/TinyFont.h"

namespace engine::test {
namespace {

TEST(FontFiles, AcceptAWellFormedFontAndItsGlyphs) {
    TinyFont tiny;
    FontFile font;
    ASSERT_EQ(font.check(tiny.bytes), "");
    EXPECT_EQ(font.glyph_count(), 3);
    for (int g : {0, 1, 2}) EXPECT_TRUE(font.glyph_readable(g)) << g;
    // The font has glyphs 0 to 2, so -1 and 3 are the nearest numbers outside.
    for (int g : {-1, 3, 0xFFFF}) EXPECT_FALSE(font.glyph_readable(g)) << g;
    // A composite's part past the last glyph is drawn as nothing, as the rasteriser does.
    tiny.put16(tiny.glyph(2) + 12, 0xFFFE);
    // The bytes have changed since the last check, so the same FontFile has to check them again
    // before its answers count.
    ASSERT_EQ(font.check(tiny.bytes), "");
    EXPECT_TRUE(font.glyph_readable(2));
}

TEST(FontFiles, AcceptTheSystemFont) {
    const std::filesystem::path system = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    // A machine without the font skips the test and does not fail it.
    if (!std::filesystem::exists(system)) GTEST_SKIP() << "scripts/setup installs " << system;
    FontFile font;
    ASSERT_EQ(font.read(system), "");
    // A collection starts with its own header, so its first face cannot lie at offset 0.
    EXPECT_GT(font.face_offset(), 0);  // a collection
    int unreadable = 0;
    // Adds 1 for each unreadable glyph, so a failure is one line with a count and not one line per
    // glyph.
    for (int g = 0; g < font.glyph_count(); ++g) unreadable += !font.glyph_readable(g);
    EXPECT_EQ(unreadable, 0);
}

// `damage` edits the font in place, and `says` is a piece of the reason check() must give.
struct BadFont {
    const char* what;
    std::function<void(TinyFont&)> damage;
    const char* says;
};

void PrintTo(const BadFont& c, std::ostream* os) { *os << c.what; }

// Offsets follow the TrueType layout. In a table's 16-byte directory record the table's offset is
// at 8 and its length at 12. The wrapping length, 0xFFFFFFF0, gives a small sum when added to an
// offset in 32 bits, so a plain test of offset plus length would let it through.
const BadFont kBadFonts[] = {
    {"empty", [](TinyFont& f) { f.bytes.clear(); }, "empty file"},
    {"ten bytes", [](TinyFont& f) { f.bytes.resize(10); }, "too short"},
    {"thousands of tables in a short file", [](TinyFont& f) {
         // Twelve bytes are the header alone; a directory of 5000 records would need 80000 more.
         f.bytes.resize(12);
         f.put16(4, 5000);
     }, "claims 5000 tables"},
    {"a table past the end", [](TinyFont& f) { f.put32(f.record("glyf") + 8, 1u << 30); }, "\"glyf\" lies outside"},
    {"a length that wraps", [](TinyFont& f) { f.put32(f.record("cmap") + 12, 0xFFFFFFF0u); }, "\"cmap\" lies outside"},
    {"no glyph outlines", [](TinyFont& f) { f.bytes[f.record("glyf")] = 'x'; }, "no \"glyf\" table"},
    {"a table at offset 0", [](TinyFont& f) { f.put32(f.record("hmtx") + 8, 0); }, "\"hmtx\" starts inside the header"},
    {"a short head", [](TinyFont& f) { f.put32(f.record("head") + 12, 20); }, "\"head\" is too short"},
    {"PostScript outlines", [](TinyFont& f) { f.put32(0, 0x4F54544F); }, "not supported"},
    {"an unknown kind", [](TinyFont& f) { f.put32(0, 0x12345678); }, "not a TrueType font"},
    {"a collection whose face is outside", [](TinyFont& f) {
         f.bytes.assign(16, 0);
         f.put32(0, 0x74746366);
         f.put32(4, 0x00010000);
         f.put32(8, 1);
         // The header says there is one face, at offset 4000 of a 16-byte file.
         f.put32(12, 4000);
     }, "first face lies outside"},
    {"an empty collection", [](TinyFont& f) {
         f.put32(0, 0x74746366);
         f.put32(4, 0x00010000);
         f.put32(8, 0);
     }, "no face"},
    {"more glyphs than metrics", [](TinyFont& f) { f.put16(f.table["maxp"] + 4, 0xFFFF); }, "hmtx:"},
    {"more glyphs than locations", [](TinyFont& f) {
         // Five glyphs need six locations, one more than the count, because each glyph ends where
         // the next begins.
         f.put16(f.table["maxp"] + 4, 5);
         // With a single full metric the other glyphs need less room in hmtx, so the locations are
         // what runs out, not the metrics as in the row above.
         f.put16(f.table["hhea"] + 34, 1);
     }, "loca:"},
    {"no glyphs", [](TinyFont& f) { f.put16(f.table["maxp"] + 4, 0); }, "no glyphs"},
    {"an unknown location format", [](TinyFont& f) { f.put16(f.table["head"] + 50, 7); }, "location format 7"},
    {"no height", [](TinyFont& f) { f.put16(f.table["hhea"] + 6, 800); }, "ascent"},
    {"no metrics", [](TinyFont& f) { f.put16(f.table["hhea"] + 34, 0); }, "no horizontal metrics"},
    {"encodings past the table", [](TinyFont& f) { f.put16(f.table["cmap"] + 2, 900); }, "encoding list"},
    {"no Unicode map", [](TinyFont& f) { f.put16(f.table["cmap"] + 4, 1); }, "no Unicode character map"},
    {"a map outside the table", [](TinyFont& f) { f.put32(f.table["cmap"] + 8, 5000); }, "outside the table"},
    {"an unsupported map format", [](TinyFont& f) { f.put16(f.table["cmap"] + 12, 2); }, "format 2"},
    {"segments past the table", [](TinyFont& f) { f.put16(f.table["cmap"] + 12 + 6, 200); }, "cut short"},
    {"a search header that leaves the segments", [](TinyFont& f) { f.put16(f.table["cmap"] + 12 + 12, 40); },
     "search header"},
    {"a glyph range outside the table", [](TinyFont& f) { f.put16(f.table["cmap"] + 12 + 28, 400); },
     "segment 0 maps outside"},
};

class BadFonts : public ::testing::TestWithParam<BadFont> {};

TEST_P(BadFonts, AreRefusedWithTheReason) {
    TinyFont tiny;
    GetParam().damage(tiny);
    FontFile font;
    EXPECT_THAT(font.check(tiny.bytes), ::testing::HasSubstr(GetParam().says));
    // After a refusal not even glyph 0 may be used.
    EXPECT_FALSE(font.glyph_readable(0));
}

INSTANTIATE_TEST_SUITE_P(Table, BadFonts, ::testing::ValuesIn(kBadFonts));

// `glyph` is the one the edit spoils; the font as a whole must still pass check().
struct BadGlyph {
    const char* what;
    std::function<void(TinyFont&)> damage;
    int glyph;
};

void PrintTo(const BadGlyph& c, std::ostream* os) { *os << c.what; }

// A glyph starts with 10 bytes of contour count and bounds. Then a simple outline has its contour
// ends, and a composite has flags at 10, the part's glyph at 12 and its offsets from 14. Locations
// are two bytes each and hold half the byte offset, so the one at 6 ends glyph 2: a value of 10
// means byte 20, before the glyph's start at 34.
const BadGlyph kBadGlyphs[] = {
    {"points past the outline", [](TinyFont& f) { f.put16(f.glyph(1) + 10, 40); }, 1},
    {"instructions past the outline", [](TinyFont& f) { f.put16(f.glyph(1) + 12, 900); }, 1},
    {"contour ends that fall back", [](TinyFont& f) {
         f.put16(f.glyph(1), 2);  // a second contour whose end reads the instruction length
     }, 1},
    {"an outline shorter than its header", [](TinyFont& f) { f.put16(f.table["loca"] + 4, 4); }, 1},
    {"an outline past the glyph table", [](TinyFont& f) { f.put16(f.table["loca"] + 6, 4000); }, 2},
    {"locations that run backwards", [](TinyFont& f) { f.put16(f.table["loca"] + 6, 10); }, 2},
    {"a lone point off the curve", [](TinyFont& f) {
         // The last point is number 0, so the outline has one point. Its flag byte at 14 comes
         // after the contour end and the instruction length, and 0 clears the on-curve bit.
         f.put16(f.glyph(1) + 10, 0);
         f.bytes[f.glyph(1) + 14] = 0x00;
     }, 1},
    {"a composite moved out of range", [](TinyFont& f) { f.put16(f.glyph(2) + 14, 0x7F00); }, 2},
    {"a composite scaled out of range", [](TinyFont& f) {
         f.put16(f.glyph(2) + 10, 0x0083);  // a two-by-two matrix after the offsets
         // 30000 still fits a signed 16-bit coordinate; doubled it does not.
         f.put16(f.glyph(2) + 14, 30000);
         // Glyph 2 starts at byte 34 and grows from 18 to 26 bytes, so it ends at 60, stored as
         // 30. This is written before the insertion, while the recorded place of loca is still
         // right.
         f.put16(f.table["loca"] + 6, (34 + 26) / 2);
         f.bytes.insert(f.bytes.begin() + f.glyph(2) + 18, 8, 0x7F);  // all about 2
         f.put32(f.record("glyf") + 12, 60);
         // These tables lie behind the inserted bytes, so their records and the remembered
         // positions both move on by 8.
         for (const char* later : {"head", "hhea", "hmtx", "loca", "maxp"})
             f.put32(f.record(later) + 8, f.table[later] += 8);
     }, 2},
    {"a composite of itself", [](TinyFont& f) { f.put16(f.glyph(2) + 12, 2); }, 2},
    {"a composite placed by points", [](TinyFont& f) { f.put16(f.glyph(2) + 10, 0x0001); }, 2},
    {"a composite whose scale runs past it", [](TinyFont& f) { f.put16(f.glyph(2) + 10, 0x0083); }, 2},
};

class BadGlyphs : public ::testing::TestWithParam<BadGlyph> {};

TEST_P(BadGlyphs, AreNotReadableWhileTheRestAre) {
    TinyFont tiny;
    GetParam().damage(tiny);
    FontFile font;
    ASSERT_EQ(font.check(tiny.bytes), "");
    EXPECT_FALSE(font.glyph_readable(GetParam().glyph));
    // Glyph 0 is untouched in these rows, so one bad outline must not cost the others.
    EXPECT_TRUE(font.glyph_readable(0));
}

INSTANTIATE_TEST_SUITE_P(Table, BadGlyphs, ::testing::ValuesIn(kBadGlyphs));

}  // namespace
}  // namespace engine::test
