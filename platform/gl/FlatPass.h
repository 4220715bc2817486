#pragma once
// Flat triangles with colour per vertex: a camera's particles, lines and world texts, and the
// interface's pictures and texts. Triangles queue up while texture and scanner state agree
// (untextured ones take any texture), then go as one call: the same triangles in the same order,
// so the same blending.
#include "platform/gl/GlApi.h"

#include <vector>

#include "engine/math/Mat4.h"
#include "platform/gl/GpuResources.h"
#include "platform/gl/Glyphs.h"
#include "platform/gl/Programs.h"
#include "platform/gl/Renderer.h"
#include "platform/gl/TextLayouts.h"
#include "platform/gl/View.h"

namespace engine {
class Drawables;
class ParticleSystem;
class LineRenderer;
class WorldText;
}  // namespace engine

namespace zelk::gl {

// How the flat fragment shader uses the texture.
enum TexKind { kNoTexture = 0, kPicture = 1, kGlyphs = 2, kSoftDot = 3 };

class FlatPass {
public:
    FlatPass(const FlatProgram& program, GpuResources& gpu, GlyphAtlas& glyphs, TextLayouts& layouts,
             Renderer::Stats& stats)
        : flat_(program), gpu_(gpu), glyphs_(glyphs), layouts_(layouts), stats_(stats) {}

    void begin(const engine::Mat4& mvp, engine::Vec4 viewport);
    // A camera's particles, lines and world texts, blended in list order.
    void draw_world(engine::Drawables& drawables, const View& view);
    void flush();

    // For the interface: fill scratch(), then queue it.
    std::vector<FlatVertex>& scratch() {
        scratch_.clear();
        return scratch_;
    }
    void queue(GLuint tex, TexKind kind, const ScannerState& sc);
    static void push_quad(std::vector<FlatVertex>& out, const engine::Vec3 (&p)[4], const engine::Vec2 (&uv)[4],
                          engine::Color c);
    // Glyph quads of a layout placed with `place(x, y)` mapping layout pixels (y up from the
    // block's bottom) to drawing space.
    template <class Place>
    static void push_text(std::vector<FlatVertex>& out, const TextLayout& layout, float block_w, float align_x,
                          engine::Color c, Place place) {
        const float block_h = layout.line_height * static_cast<float>(layout.lines.size());
        for (size_t li = 0; li < layout.lines.size(); ++li) {
            const TextLine& line = layout.lines[li];
            const float x0 = (block_w - line.width) * align_x;
            const float baseline = block_h - layout.ascent - layout.line_height * static_cast<float>(li);
            for (const GlyphQuad& q : line.quads) {
                const engine::Vec3 p[4] = {place(x0 + q.x0, baseline + q.y0), place(x0 + q.x1, baseline + q.y0),
                                           place(x0 + q.x1, baseline + q.y1), place(x0 + q.x0, baseline + q.y1)};
                const engine::Vec2 uv[4] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
                push_quad(out, p, uv, c);
            }
        }
    }
    static float block_width(const TextLayout& l);

    GlyphAtlas& glyphs() { return glyphs_; }
    TextLayouts& layouts() { return layouts_; }

private:
    void draw_particles(engine::ParticleSystem& ps, const View& view);
    void draw_line(engine::LineRenderer& line, const View& view);
    void draw_world_text(engine::WorldText& t);

    const FlatProgram& flat_;
    GpuResources& gpu_;
    GlyphAtlas& glyphs_;
    TextLayouts& layouts_;
    Renderer::Stats& stats_;

    std::vector<FlatVertex> scratch_;
    std::vector<FlatVertex> queue_;
    GLuint queue_tex_ = 0;
    ScannerState queue_sc_;
    // A line's points, distances along it and sideways offsets.
    std::vector<engine::Vec3> points_, sides_;
    std::vector<float> along_;
};

}  // namespace zelk::gl
