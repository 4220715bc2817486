#pragma once
// The renderer's two shader programs, built once per context, and where their uniforms sit.
#include "platform/gl/GlApi.h"

#include <string>

namespace zelk::gl {

// Lit surfaces; everything per surface (matrices, colour, fill) comes per instance.
struct LitProgram {
    GLuint id = 0;
    GLint view_proj, tex_st, outline_px, viewport, tex, has_tex, light_dir, light_color, ambient, camera_pos,
        outline_color, scanner, scanner_rect;
};

// Flat triangles with colour per vertex: particles, lines, texts, the interface.
struct FlatProgram {
    GLuint id = 0;
    GLint mvp, tex, scanner, scanner_rect, viewport;
};

struct Programs {
    LitProgram lit;
    // The same without the scanner's clipping: no fragment is discarded, so the rasteriser can
    // test depth before shading (surfaces that lie wholly on their side of the scanner's frame).
    LitProgram lit_unclipped;
    FlatProgram flat;

    Programs() = default;
    Programs(const Programs&) = delete;
    Programs& operator=(const Programs&) = delete;
    ~Programs();
    // False with `error` set when a shader does not build on the current context.
    bool build(std::string* error);
};

}  // namespace zelk::gl
