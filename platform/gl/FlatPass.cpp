/*
 * Turns particles, camera-facing lines and world texts into coloured quads gathered in one vertex
 * queue. Each drawer clears the scratch list, fills it through push_quad or push_text and hands it
 * to queue(), which stamps the texture kind on the vertices and appends them. flush() uploads and
 * draws the queue with the uniforms begin() set, so begin() comes first, and pending triangles
 * must be flushed before the program or matrix changes. draw_world() leaves its last triangles
 * queued for the caller to flush.
 */
#include "platform/gl/FlatPass.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/camera/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Drawables.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldText.h"

namespace zelk::gl {

using namespace engine;

namespace {
const int kMainTex = Material::property_id("_MainTex");
const int kScrollSpeed = Material::property_id("_ScrollSpeed");
const int kStartPoint = Material::property_id("_StartPoint");
const int kEndPoint = Material::property_id("_EndPoint");
const int kDistance = Material::property_id("_Distance");
const int kScale = Material::property_id("_Scale");
}  // namespace

// Corners go round the quad, so triangles 0-1-2 and 0-2-3 share the diagonal 0-2. The kind written
// here is a placeholder 0 that queue() overwrites.
void FlatPass::push_quad(std::vector<FlatVertex>& out, const Vec3 (&p)[4], const Vec2 (&uv)[4], Color c) {
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) out.push_back({p[i].x, p[i].y, p[i].z, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a, 0});
}

float FlatPass::block_width(const TextLayout& l) {
    float w = 0;
    for (const TextLine& line : l.lines) w = std::max(w, line.width);
    return w;
}

void FlatPass::begin(const Mat4& mvp, Vec4 vp) {
    glUseProgram(flat_.id);
    glUniform1i(flat_.tex, 0);
    glUniformMatrix4fv(flat_.mvp, 1, GL_FALSE, mvp.data());
    glUniform4f(flat_.viewport, vp.x, vp.y, vp.z, vp.w);
}

void FlatPass::queue(GLuint tex, TexKind kind, const ScannerState& sc) {
    if (scratch_.empty()) return;
    // Untextured kinds ask for 0 and so never force a flush over the texture; a textured kind
    // whose id is 0 gets the white texture instead.
    const GLuint needs = kind == kNoTexture || kind == kSoftDot ? 0 : (tex ? tex : gpu_.white);
    // A picture with texture A, a soft dot and another picture with A make one call; a picture
    // with B after them flushes first, because a call binds only one texture.
    if (!queue_.empty() && (sc.mode != queue_sc_.mode || !same_rect(sc.rect, queue_sc_.rect) ||
                            (needs && queue_tex_ && needs != queue_tex_)))
        flush();
    // An untextured batch leaves the texture as it is, so it cannot wipe out the one that earlier
    // triangles in the queue need.
    if (needs) queue_tex_ = needs;
    queue_sc_ = sc;
    const size_t first = queue_.size();
    queue_.insert(queue_.end(), scratch_.begin(), scratch_.end());
    for (size_t i = first; i < queue_.size(); ++i) queue_[i].kind = static_cast<float>(kind);
}

void FlatPass::flush() {
    if (queue_.empty()) return;
    glUniform1i(flat_.scanner, queue_sc_.mode);
    glUniform4f(flat_.scanner_rect, queue_sc_.rect.x, queue_sc_.rect.y, queue_sc_.rect.z, queue_sc_.rect.w);
    glActiveTexture(GL_TEXTURE0);
    // queue_tex_ is still 0 when only untextured kinds were queued; white is bound then, so the
    // sampler has a complete texture.
    glBindTexture(GL_TEXTURE_2D, queue_tex_ ? queue_tex_ : gpu_.white);
    glBindVertexArray(gpu_.flat_vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu_.flat_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(queue_.size() * sizeof(FlatVertex)), queue_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(queue_.size()));
    ++stats_.draw_calls;
    stats_.triangles += static_cast<long long>(queue_.size() / 3);
    queue_.clear();
    // Without the reset, an untextured start of the next batch would inherit this texture and
    // flush needlessly when a different one arrives.
    queue_tex_ = 0;
}

void FlatPass::draw_world(Drawables& drawables, const View& view) {
    const Camera& cam = *view.camera;
    const auto drawn = [&](const Component& c) { return cam.draws_layer(c.object().layer()); };
    for (ParticleSystem* p : drawables.particles())
        if (drawn(*p)) draw_particles(*p, view);
    for (LineRenderer* l : drawables.lines())
        if (drawn(*l)) draw_line(*l, view);
    for (WorldText* t : drawables.texts())
        if (drawn(*t)) draw_world_text(*t);
}

void FlatPass::draw_particles(ParticleSystem& ps, const View& view) {
    if (ps.particle_count() == 0) return;
    const Material* m = ps.drawn_material();
    const ScannerState sc = scanner_of(m);
    if (!sc.drawn) return;
    const Color tint = material_color(m);
    const Vec3 right = view.camera->transform().right(), up = view.camera->transform().up();
    const Mat4& l2w = ps.transform().local_to_world();
    const bool local = ps.simulationSpace == SimulationSpace::Local;
    // A beam: particles past _Distance along _StartPoint -> _EndPoint stay hidden; _Scale sizes them.
    const bool beam = m && m->has_property(kStartPoint) && m->has_property(kEndPoint);
    Vec3 start, dir;
    float reach = 0, size_scale = 1;
    if (beam) {
        start = xyz(m->get_vector(kStartPoint));
        const Vec3 d = xyz(m->get_vector(kEndPoint)) - start;
        const float len = std::sqrt(dot(d, d));
        // With both ends at one point the direction is zero, so the dot product below is 0 and no
        // particle is hidden.
        dir = len > 1e-6f ? d / len : Vec3{};
        reach = m->get_float(kDistance);
        if (m->has_property(kScale)) size_scale = m->get_float(kScale);
    }
    std::vector<FlatVertex>& out = scratch();
    for (const Particle& p : ps.get_particles()) {
        // Local particles are placed by the system's matrix, but the quad's size comes from the
        // particle, so scaling the transform spreads them without enlarging them.
        const Vec3 at = local ? l2w.transform_point(p.position) : p.position;
        if (beam && reach > 0 && dot(at - start, dir) > reach) continue;
        const float sx = p.size.x * size_scale * 0.5f, sy = p.size.y * size_scale * 0.5f;
        const Vec3 r = right * sx, u = up * sy;
        const Vec3 quad[4] = {at - r - u, at + r - u, at + r + u, at - r + u};
        const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        push_quad(out, quad, uv, p.color * tint);
    }
    GLuint tex = m && m->has_property(kMainTex) ? gpu_.texture(m->get_texture(kMainTex)) : 0;
    queue(tex, tex ? kPicture : kSoftDot, sc);
    ++stats_.objects;
}

void FlatPass::draw_line(LineRenderer& line, const View& view) {
    const size_t n = line.position_count();
    if (n < 2) return;
    const Material* m = line.drawn_material();
    const ScannerState sc = scanner_of(m);
    if (!sc.drawn) return;
    const Color c = line.color * material_color(m);
    points_.resize(n);
    for (size_t i = 0; i < n; ++i) points_[i] = line.world_position(i);
    along_.assign(n, 0);
    for (size_t i = 1; i < n; ++i) {
        const Vec3 d = points_[i] - points_[i - 1];
        along_[i] = along_[i - 1] + std::sqrt(dot(d, d));
    }
    // All points in one place would make the length 0; 1 avoids dividing by it.
    const float total = along_.back() > 0 ? along_.back() : 1;
    Vec2 repeat = line.textureScale;
    Vec2 st_scale{1, 1}, st_offset{0, 0};
    GLuint tex = 0;
    if (m) {
        if (m->has_property(kMainTex)) {
            tex = gpu_.texture(m->get_texture(kMainTex));
            st_scale = m->get_texture_scale(kMainTex);
            st_offset = m->get_texture_offset(kMainTex);
        }
        st_offset.x -= m->get_float(kScrollSpeed) * view.time;
    }
    const Vec3 eye = view.camera->transform().position();
    sides_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // The tangent runs between the neighbouring points, or along the only segment at an end;
        // crossing it with the direction to the eye turns the ribbon's face to the camera. A zero
        // result, as for a line seen end-on, falls back to the camera's right.
        Vec3 t = points_[std::min(i + 1, n - 1)] - points_[i > 0 ? i - 1 : 0];
        Vec3 s = cross(t, eye - points_[i]);
        const float len = std::sqrt(dot(s, s));
        s = len > 1e-6f ? s / len : view.camera->transform().right();
        sides_[i] = s * (line.width_at(along_[i] / total) * 0.5f);
    }
    const auto uv = [&](size_t i, float across) {
        // Distance, not point index, sets u: points 0, 3 and 4 units along a line get 0, 0.75 and
        // 1 before the repeat and the material's scale and offset.
        const float u = along_[i] / total * repeat.x, v = across * repeat.y;
        return Vec2{u * st_scale.x + st_offset.x, v * st_scale.y + st_offset.y};
    };
    std::vector<FlatVertex>& out = scratch();
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec3 quad[4] = {points_[i] - sides_[i], points_[i + 1] - sides_[i + 1], points_[i + 1] + sides_[i + 1],
                              points_[i] + sides_[i]};
        const Vec2 uvs[4] = {uv(i, 0), uv(i + 1, 0), uv(i + 1, 1), uv(i, 1)};
        push_quad(out, quad, uvs, c);
    }
    queue(tex, tex ? kPicture : kNoTexture, sc);
    ++stats_.objects;
}

void FlatPass::draw_world_text(WorldText& t) {
    if (t.text.empty() || !(t.fontSize > 0)) return;
    static const std::filesystem::path kDefaultFace;
    FontFace* face = glyphs_.face(t.font ? t.font->file : kDefaultFace);
    constexpr float kRaster = 64;
    const TextLayout& layout = layouts_.get(&t, face, t.text, kRaster);
    if (layout.lines.empty()) return;
    // fontSize is the line height in the text's local units, so glyphs rasterised at 64 pixels
    // serve every size.
    const float k = t.fontSize / layout.line_height;
    const float w = block_width(layout), h = layout.line_height * static_cast<float>(layout.lines.size());
    const int a = static_cast<int>(t.anchor);
    // Anchors count three to a row from the top left: 5 gives ax 1 and ay 0.5, which puts the
    // middle of the block's right edge at the origin.
    const float ax = static_cast<float>(a % 3) * 0.5f, ay = 1.0f - static_cast<float>(a / 3) * 0.5f;
    const Mat4& l2w = t.transform().local_to_world();
    push_text(scratch(), layout, w, ax, t.color, [&](float x, float y) {
        return l2w.transform_point(Vec3{(x - w * ax) * k, (y - h * ay) * k, 0});
    });
    queue(glyphs_.texture(), kGlyphs, {});
    ++stats_.objects;
}

}  // namespace zelk::gl
