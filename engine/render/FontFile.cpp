/*
 * Checks a TrueType file so that a rasteriser reading the same bytes stays inside them. read()
 * loads the file and passes it to check(), which clears earlier results and runs check_face() over
 * the header, the table directory, the table sizes and, through check_char_map(), the character
 * map. Outlines wait until glyph_readable() asks for one; outline_ok() then walks it and the
 * answer is kept per glyph. The file checks return a message, empty on success, and
 * glyph_readable() refuses everything until they have passed.
 */
#include "engine/render/FontFile.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <system_error>

namespace engine {

namespace {

// Font numbers are big-endian. These readers test no bounds, so the caller must have proved that
// the bytes exist.
uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
int16_t s16(const unsigned char* p) { return static_cast<int16_t>(u16(p)); }
uint32_t u32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
// Takes four letters plus the terminator and packs them in the order u32() reads them, so a tag in
// the file compares as one integer.
constexpr uint32_t tag(const char (&t)[5]) {
    return static_cast<uint32_t>(static_cast<unsigned char>(t[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(t[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(t[2])) << 8 | static_cast<unsigned char>(t[3]);
}

// The tag comes from the file and may hold any bytes; unprintable ones become '?' to keep the
// message readable.
std::string table_name(uint32_t t) {
    std::string out = "\"";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((t >> shift) & 0xFF);
        out += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return out + "\"";
}

}  // namespace

std::string FontFile::read(const std::filesystem::path& path) {
    std::error_code ec;
    // The size is tested before the buffer is allocated, so an oversized file costs no memory.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return "cannot be read (" + ec.message() + ")";
    if (size > kMaxBytes)
        return "too large for a font (" + std::to_string(size) + " bytes, at most " + std::to_string(kMaxBytes) + ")";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot be opened";
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a file that shrank or failed between the size query and the read.
    if (static_cast<uint64_t>(in.gcount()) != size) return "cannot be read to its end";
    return check(std::move(bytes));
}

std::string FontFile::check(std::vector<unsigned char> bytes) {
    *this = FontFile();
    bytes_ = std::move(bytes);
    std::string why = check_face();
    ok_ = why.empty();
    // One zero per glyph means not examined yet. After a failure the list stays unfilled, and
    // glyph_readable() returns before indexing it.
    if (ok_) readable_.assign(static_cast<size_t>(glyphs_), 0);
    return why;
}

// The order matters: each step proves the range that the next one reads. Sums are made in 64 bits,
// since a 32-bit offset of 0xFFFFFFFC plus 12 would wrap to 8 and pass.
std::string FontFile::check_face() {
    const uint64_t size = bytes_.size();
    const unsigned char* p = bytes_.data();
    if (size == 0) return "empty file, expected a TrueType font";
    if (size > kMaxBytes) return "too large for a font";
    if (size < 12) return "too short for a font (" + std::to_string(size) + " bytes)";
    // A collection puts its own header in front of the faces; only the first face is used, its
    // offset being the four bytes at 12. The face count is read as signed, so a huge one is
    // refused as negative.
    if (u32(p) == tag("ttcf")) {
        if (size < 16) return "font collection header cut short";
        const uint32_t version = u32(p + 4);
        if (version != 0x00010000 && version != 0x00020000) return "font collection of an unknown version";
        if (static_cast<int32_t>(u32(p + 8)) < 1) return "font collection holds no face";
        face_ = u32(p + 12);
        if (uint64_t{face_} + 12 > size) return "font collection: its first face lies outside the file";
    }
    const unsigned char* face = p + face_;
    const uint32_t kind = u32(face);
    if (kind == tag("OTTO")) return "PostScript (CFF) outlines are not supported; use a TrueType font";
    if (kind != 0x00010000 && kind != tag("true")) return "not a TrueType font (its first bytes are wrong)";
    const uint32_t count = u16(face + 4);
    // A 12-byte header is followed by 16 bytes per table: 10 tables need 172 bytes from the start
    // of the face.
    if (uint64_t{face_} + 12 + uint64_t{count} * 16 > size)
        return "the table directory claims " + std::to_string(count) + " tables, more than the file holds";

    Table cmap, head, hhea, maxp;
    // The minimum lengths cover the fixed fields read further down, such as the two bytes at 34 in
    // hhea, which need 36. glyf may be empty, as in a font whose glyphs have no outlines.
    struct Wanted {
        uint32_t tag;
        Table* table;
        uint32_t min_length;
    } wanted[] = {{tag("cmap"), &cmap, 4},   {tag("head"), &head, 54},  {tag("hhea"), &hhea, 36},
                  {tag("maxp"), &maxp, 6},   {tag("hmtx"), &hmtx_, 4},  {tag("loca"), &loca_, 4},
                  {tag("glyf"), &glyf_, 0}};
    bool seen[std::size(wanted)] = {};
    for (uint32_t i = 0; i < count; ++i) {
        // Table offsets count from the start of the file, not of the face. Tables that are not
        // wanted must lie inside the file as well.
        const unsigned char* record = face + 12 + 16 * i;
        const uint32_t t = u32(record), offset = u32(record + 8), length = u32(record + 12);
        if (uint64_t{offset} + length > size)
            return "table " + table_name(t) + " lies outside the file (" + std::to_string(offset) + " + " +
                   std::to_string(length) + " bytes of " + std::to_string(size) + ")";
        for (size_t w = 0; w < std::size(wanted); ++w)
            if (wanted[w].tag == t && !seen[w]) {  // the first of a tag is the one a reader finds
                seen[w] = true;
                *wanted[w].table = {offset, length};
            }
    }
    for (size_t w = 0; w < std::size(wanted); ++w) {
        if (!seen[w]) return "has no " + table_name(wanted[w].tag) + " table";
        if (wanted[w].table->offset < 12) return "table " + table_name(wanted[w].tag) + " starts inside the header";
        if (wanted[w].table->length < wanted[w].min_length)
            return "table " + table_name(wanted[w].tag) + " is too short (" +
                   std::to_string(wanted[w].table->length) + " bytes)";
    }

    // Format 0 stores glyph locations as 16-bit halves of the offset, format 1 as full 32-bit
    // offsets.
    const int loca_format = u16(p + head.offset + 50);
    if (loca_format > 1) return "head: unknown glyph location format " + std::to_string(loca_format);
    long_loca_ = loca_format == 1;
    const int ascent = s16(p + hhea.offset + 4), descent = s16(p + hhea.offset + 6);
    if (ascent - descent <= 0)
        return "hhea: the ascent (" + std::to_string(ascent) + ") must lie above the descent (" +
               std::to_string(descent) + ")";
    glyphs_ = u16(p + maxp.offset + 4);
    if (glyphs_ == 0) return "maxp: the font has no glyphs";
    long_metrics_ = u16(p + hhea.offset + 34);
    if (long_metrics_ == 0) return "hhea: no horizontal metrics";
    // The first long_metrics_ glyphs take 4 bytes each and the remaining ones 2, sharing the last
    // advance: 100 glyphs with 10 long metrics need 40 + 180 = 220 bytes.
    uint64_t metrics_bytes = uint64_t{4} * static_cast<uint64_t>(long_metrics_);
    if (glyphs_ > long_metrics_) metrics_bytes += uint64_t{2} * static_cast<uint64_t>(glyphs_ - long_metrics_);
    if (metrics_bytes > hmtx_.length)
        return "hmtx: " + std::to_string(hmtx_.length) + " bytes, its metrics need " + std::to_string(metrics_bytes);
    // One entry more than there are glyphs, because a glyph ends where the next begins: 100 glyphs
    // need 202 bytes short or 404 long.
    const uint64_t loca_bytes = (static_cast<uint64_t>(glyphs_) + 1) * (long_loca_ ? 4 : 2);
    if (loca_bytes > loca_.length)
        return "loca: " + std::to_string(loca_.length) + " bytes, " + std::to_string(glyphs_) + " glyphs need " +
               std::to_string(loca_bytes);

    const std::string map = [&] {
        // Same choice as the rasteriser: the last Unicode encoding listed wins.
        const unsigned char* c = p + cmap.offset;
        const uint32_t maps = u16(c + 2);
        if (4 + uint64_t{maps} * 8 > cmap.length) return std::string("cmap: its encoding list runs past the table");
        // Zero can stand for none found, since a map at offset 0 would overlap the table's own
        // header.
        uint64_t chosen = 0;
        for (uint32_t i = 0; i < maps; ++i) {
            const unsigned char* e = c + 4 + 8 * i;
            const uint16_t platform = u16(e), encoding = u16(e + 2);
            if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) chosen = u32(e + 4);
        }
        if (chosen == 0) return std::string("cmap: no Unicode character map");
        if (chosen + 4 > cmap.length) return std::string("cmap: the Unicode character map lies outside the table");
        // Both are offsets into the file. The limit is the end of the whole cmap table, not the
        // length the map states for itself.
        map_ = static_cast<uint32_t>(cmap.offset + chosen);
        map_end_ = cmap.offset + cmap.length;
        return check_char_map();
    }();
    return map;
}

// The caller has proved only the first 4 bytes of the map, so each format tests its header length
// before reading a count beyond them.
std::string FontFile::check_char_map() {
    const unsigned char* m = bytes_.data() + map_;
    const uint64_t avail = map_end_ - map_;
    const int format = u16(m);
    const auto too_short = [&] { return "cmap: the format " + std::to_string(format) + " character map is cut short"; };
    switch (format) {
        case 0:
            if (u16(m + 2) > avail) return too_short();
            return {};
        // A 10-byte header and 2 bytes per character: 50 characters need 110 bytes.
        case 6:
            if (avail < 10 || 10 + uint64_t{2} * u16(m + 8) > avail) return too_short();
            return {};
        // Both formats have a 16-byte header and 12 bytes per group; they differ in what a group
        // means, not in size.
        case 12:
        case 13:
            if (avail < 16 || 16 + uint64_t{12} * u32(m + 12) > avail) return too_short();
            return {};
        case 4: {
            if (avail < 14) return too_short();
            // The header stores these three doubled, as byte counts; halved, they count segments.
            const uint32_t segments = u16(m + 6) >> 1, range = u16(m + 8) >> 1, selector = u16(m + 10),
                           shift = u16(m + 12) >> 1;
            if (segments == 0) return "cmap: the character map has no segments";
            if (16 + uint64_t{8} * segments > avail) return too_short();
            // The lookup's binary search steps by the header's own numbers: they must keep it
            // within the segments.
            if (selector > 16) return "cmap: the character map's search header is wrong";
            // The furthest segment the search can reach if it steps forward each time. For 6
            // segments with range 4, selector 2 and shift 2 that is 2 + 2 + 1 = 5, the last one.
            uint64_t furthest = shift;
            for (uint32_t k = 1; k <= selector; ++k) furthest += range >> k;
            if (furthest >= segments) return "cmap: the character map's search header is wrong";
            // Four arrays of 2 bytes per segment follow the header, with 2 spare bytes after the
            // first. For 6 segments the ends begin at 14, the starts at 28 and the range offsets
            // at 52.
            const uint64_t ends = 14, starts = ends + 2 * uint64_t{segments} + 2,
                           range_offsets = starts + 4 * uint64_t{segments};
            for (uint32_t s = 0; s < segments; ++s) {
                const uint32_t start = u16(m + starts + 2 * s), last = u16(m + ends + 2 * s),
                               offset = u16(m + range_offsets + 2 * s);
                // With offset 0 the glyph is computed from a delta, so nothing further is read; an
                // inverted segment holds no characters.
                if (offset == 0 || start > last) continue;
                // The offset counts from its own position. For segment 2 of 6, offset 8 and
                // characters 65 to 90, this is 52 + 4 + 8 + 50 = 114, so the map needs 116 bytes.
                const uint64_t highest = range_offsets + 2 * uint64_t{s} + offset + 2 * uint64_t{last - start};
                if (highest + 2 > avail) return "cmap: segment " + std::to_string(s) + " maps outside the table";
            }
            return {};
        }
        default: return "cmap: character map format " + std::to_string(format) + " is not supported";
    }
}

bool FontFile::glyph_readable(int glyph) const {
    if (!ok_ || glyph < 0 || glyph >= glyphs_) return false;  // its metrics would be read past the table
    int8_t& known = readable_[static_cast<size_t>(glyph)];
    // 1 is readable and -1 is not, so a refused glyph is not walked again either.
    if (known == 0) {
        uint32_t points = 0;
        Box box;
        known = outline_ok(glyph, 0, points, box) ? 1 : -1;
    }
    return known > 0;
}

// points is one running total for the glyph and its nested parts, so a composite cannot multiply
// its way past kMaxGlyphPoints. box gathers the extent of this glyph alone, for the composite that
// places it.
bool FontFile::outline_ok(int glyph, int depth, uint32_t& points, Box& box) const {
    if (glyph < 0 || glyph >= glyphs_) return true;  // a composite's missing part: the rasteriser skips it
    const unsigned char* loca = bytes_.data() + loca_.offset;
    const auto g = static_cast<uint64_t>(glyph);
    // A short entry of 600 means byte 1200.
    const uint64_t start = long_loca_ ? u32(loca + 4 * g) : uint64_t{u16(loca + 2 * g)} * 2;
    const uint64_t end = long_loca_ ? u32(loca + 4 * g + 4) : uint64_t{u16(loca + 2 * g + 2)} * 2;
    if (start == end) return true;  // no outline, as a space
    // 10 bytes is the glyph header: the contour count and four bounds.
    if (start > end || end > glyf_.length || end - start < 10) return false;
    const unsigned char* at = bytes_.data() + glyf_.offset + start;
    const uint64_t length = end - start;
    const int contours = s16(at);
    if (contours == 0) return true;
    if (contours > 0) {
        const uint64_t c = static_cast<uint64_t>(contours);
        if (10 + 2 * c + 2 > length) return false;
        // Each entry is the index of a contour's last point. Strict rise gives each contour at
        // least one point and makes the final entry the largest: ends 3 and 7 mean 8 points.
        for (uint64_t k = 1; k < c; ++k)
            if (u16(at + 10 + 2 * k) <= u16(at + 10 + 2 * (k - 1))) return false;
        const uint32_t n = 1u + u16(at + 10 + 2 * c - 2);
        points += n;
        if (points > kMaxGlyphPoints) return false;
        // Skips the instructions, whose length comes from the file. The result may lie past the
        // end; the flag loop tests it before its first read.
        uint64_t pos = 10 + 2 * c + 2 + u16(at + 10 + 2 * c);
        std::vector<uint8_t> flags(n);
        uint32_t repeat = 0;
        uint8_t flag = 0;
        for (uint32_t i = 0; i < n; ++i) {
            if (repeat == 0) {
                if (pos >= length) return false;
                flag = at[pos++];
                // Bit 8 says that a repeat count follows: a count of 3 makes the flag serve 4
                // points.
                if (flag & 8) {
                    if (pos >= length) return false;
                    repeat = at[pos++];
                }
            } else {
                --repeat;
            }
            flags[i] = flag;
        }
        // A contour starting off the curve makes the rasteriser look at the point after its first:
        // there must be one.
        if (!(flags[n - 1] & 1) && (c == 1 ? n == 1 : u16(at + 10 + 2 * c - 4) + 2u == n)) return false;
        // Adding up the coordinate bytes first lets the loops below read without further tests.
        // Per axis a point takes 1 byte, 2 bytes, or none when it repeats the previous value.
        uint64_t coordinates = 0;
        for (uint8_t f : flags) coordinates += ((f & 2) ? 1 : (f & 16) ? 0 : 2) + ((f & 4) ? 1 : (f & 32) ? 0 : 2);
        if (pos + coordinates > length) return false;
        // The points as the rasteriser keeps them (16 bits), for the composites placing this glyph.
        for (int axis = 0; axis < 2; ++axis) {
            // The second bit has two meanings: the sign of a one-byte step, or, without the
            // one-byte bit, no step at all. All x values precede all y values.
            const uint8_t one_byte = axis ? 4 : 2, same_or_plus = axis ? 32 : 16;
            int v = 0;
            for (uint8_t f : flags) {
                if (f & one_byte) {
                    const int d = at[pos++];
                    v += (f & same_or_plus) ? d : -d;
                } else if (!(f & same_or_plus)) {
                    v += s16(at + pos);
                    pos += 2;
                }
                box.add(axis, static_cast<int16_t>(v));
            }
        }
        return true;
    }
    // The depth limit also ends a composite that contains itself, directly or through its parts.
    if (depth >= kMaxCompositeDepth) return false;
    uint64_t pos = 10;
    for (bool more = true; more;) {
        if (pos + 4 > length) return false;
        const uint16_t flags = u16(at + pos);
        const int part = u16(at + pos + 2);
        pos += 4;
        if (!(flags & 2)) return false;  // parts placed by matching points are not drawn
        // The identity, kept for the parts that carry no scale.
        double e = 0, f = 0, a = 1, b = 0, c = 0, d = 1;
        const size_t args = (flags & 1) ? 4 : 2;
        const size_t scales = (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
        if (pos + args + scales > length) return false;
        if (flags & 1) {
            e = s16(at + pos), f = s16(at + pos + 2);
        } else {
            e = static_cast<int8_t>(at[pos]), f = static_cast<int8_t>(at[pos + 1]);
        }
        pos += args;
        // Signed fixed point with 14 fraction bits: 0x4000 is 1.0 and 0xC000 is -1.0.
        const auto f2dot14 = [&](size_t k) { return s16(at + pos + k) / 16384.0; };
        if (flags & 8) {
            a = d = f2dot14(0);
        } else if (flags & 64) {
            a = f2dot14(0), d = f2dot14(2);
        } else if (flags & 128) {
            a = f2dot14(0), b = f2dot14(2), c = f2dot14(4), d = f2dot14(6);
        }
        pos += scales;
        // A part counts as a point itself, so long lists of empty parts reach the limit too.
        if (++points > kMaxGlyphPoints) return false;
        Box inner;
        if (!outline_ok(part, depth + 1, points, inner)) return false;
        if (!inner.empty()) {
            // The rasteriser moves the part's points in floats and keeps them in 16 bits again:
            // a part placed past that range is undefined behaviour there.
            const double m = std::sqrt(a * a + b * b), n = std::sqrt(c * c + d * d);
            // The four corners are enough, since a linear map plus an offset has its extremes
            // there.
            for (int x : {inner.lo[0], inner.hi[0]})
                for (int y : {inner.lo[1], inner.hi[1]}) {
                    // m and n scale the offset as well: with a = d = 0.5, b = c = 0, x = 100 and e
                    // = 20, px is 0.5 * (50 + 20) = 35.
                    const double px = m * (a * x + c * y + e), py = n * (b * x + d * y + f);
                    // Written as a negated comparison so that a NaN would be refused too.
                    if (!(std::fabs(px) <= 32766) || !(std::fabs(py) <= 32766)) return false;
                    box.add(0, static_cast<int>(px));
                    box.add(1, static_cast<int>(py));
                }
        }
        more = flags & 32;
    }
    return true;
}

}  // namespace engine
