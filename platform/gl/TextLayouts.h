#pragma once
// Text layouts kept per text component from frame to frame: laid out again only when the text,
// its face or its sizes change, or when the glyph atlas started afresh (their quads' places in it
// are gone). Owners unused for a while are forgotten.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gl/Glyphs.h"

namespace zelk::gl {

class TextLayouts {
public:
    explicit TextLayouts(GlyphAtlas& atlas) : atlas_(atlas) {}

    // `owner`'s layout of `text` (arguments as GlyphAtlas::layout takes them).
    const TextLayout& get(const void* owner, FontFace* face, std::string_view text, float pixel_height,
                          float raster_height = 0);
    // The atlas restarted: every layout made before is stale.
    void invalidate() { ++generation_; }
    // Once a frame: drops the layouts of owners not asked for in the last few hundred frames.
    void end_frame();
    // Layouts made so far (the misses).
    long long made() const { return made_; }

private:
    struct Entry {
        std::string text;
        FontFace* face = nullptr;
        float pixel_height = 0, raster_height = 0;
        uint64_t generation = 0;
        uint64_t used = 0;  // frame last asked for
        TextLayout layout;
    };
    static constexpr uint64_t kForgetAfter = 300;

    GlyphAtlas& atlas_;
    std::unordered_map<const void*, Entry> entries_;
    uint64_t generation_ = 1;
    uint64_t frame_ = 0;
    long long made_ = 0;
};

}  // namespace zelk::gl
