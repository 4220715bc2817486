#include "platform/gl/TextLayouts.h"

namespace zelk::gl {

const TextLayout& TextLayouts::get(const void* owner, FontFace* face, std::string_view text, float pixel_height,
                                   float raster_height) {
    Entry& e = entries_[owner];
    e.used = frame_;
    // Exact comparison: a size that moves at all is laid out at the new size.
    if (e.generation == generation_ && e.face == face && e.pixel_height == pixel_height &&
        e.raster_height == raster_height && e.text == text)
        return e.layout;
    // Taken before laying out: an atlas restart on the way leaves this one stale too.
    const uint64_t generation = generation_;
    e.layout = atlas_.layout(face, text, pixel_height, raster_height);
    e.text.assign(text);
    e.face = face;
    e.pixel_height = pixel_height;
    e.raster_height = raster_height;
    e.generation = generation;
    ++made_;
    return e.layout;
}

void TextLayouts::end_frame() {
    ++frame_;
    if (frame_ % kForgetAfter != 0) return;
    std::erase_if(entries_, [&](const auto& kv) { return frame_ - kv.second.used > kForgetAfter; });
}

}  // namespace zelk::gl
