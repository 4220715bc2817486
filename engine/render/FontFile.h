#pragma once
// The bytes of a TrueType font (or the first face of a collection), checked before a rasteriser
// reads them: rasterisers follow the offsets in a font without looking where they lead, so a face
// is accepted only when every table they read lies inside the file, and a glyph only when its
// outline (every part of a composite included) does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine {

class FontFile {
public:
    // Larger files are refused unread; the CJK system font is about 5 MB.
    static constexpr size_t kMaxBytes = 64u << 20;
    // Composite glyphs nest no deeper than this, and one glyph brings at most kMaxGlyphPoints points.
    static constexpr int kMaxCompositeDepth = 8;
    static constexpr uint32_t kMaxGlyphPoints = 1u << 16;

    // Reads and checks the file; an empty string when its first face can be drawn, else why not.
    std::string read(const std::filesystem::path& path);
    // Checks bytes already in memory (kept by this object).
    std::string check(std::vector<unsigned char> bytes);

    const std::vector<unsigned char>& bytes() const { return bytes_; }
    // Where the face starts within bytes() (non-zero inside a collection).
    int face_offset() const { return static_cast<int>(face_); }
    int glyph_count() const { return glyphs_; }
    // Whether a glyph index (from the character map, so anything) names a glyph whose metrics and
    // outline read inside the file. Remembered per glyph.
    bool glyph_readable(int glyph) const;

private:
    struct Table {
        uint32_t offset = 0, length = 0;
    };
    std::string check_face();
    std::string check_char_map();
    struct Box {  // of a glyph's points, per axis; empty when it has none
        int lo[2] = {1, 1}, hi[2] = {0, 0};
        bool empty() const { return lo[0] > hi[0] || lo[1] > hi[1]; }
        void add(int axis, int v) {
            if (lo[axis] > hi[axis]) lo[axis] = hi[axis] = v;
            lo[axis] = std::min(lo[axis], v), hi[axis] = std::max(hi[axis], v);
        }
    };
    bool outline_ok(int glyph, int depth, uint32_t& points, Box& box) const;

    std::vector<unsigned char> bytes_;
    uint32_t face_ = 0;
    uint32_t map_ = 0;       // the Unicode character map the rasteriser will use
    uint64_t map_end_ = 0;   // the end of the table holding it
    Table glyf_, loca_, hmtx_;
    int glyphs_ = 0, long_metrics_ = 0;
    bool long_loca_ = false, ok_ = false;
    mutable std::vector<int8_t> readable_;  // per glyph: 0 not yet looked at, 1 readable, -1 not
};

}  // namespace engine
