#include "platform/gl/Renderer.h"

#include "platform/gl/GlApi.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/BodyRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldText.h"
#include "engine/services/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "platform/gl/Glyphs.h"
#include "platform/gl/Shaders.h"

namespace zelk::gl {

using namespace engine;

namespace {

const int kColor = Material::property_id("_Color");
const int kMainTex = Material::property_id("_MainTex");
const int kShowInSquare = Material::property_id("Boolean_75dcc94078014cfa9d9ac85bcabcd4db");
const int kScannerOn = Material::property_id("Boolean_7d29c34adc67484297a8586a55ee6fb3");
const int kScannerRect = Material::property_id("Vector4_2ba1a6ab5c8f4f38a24027a4e875b827");
const int kFillBottom = Material::property_id("_FillBottom");
const int kFillTop = Material::property_id("_FillTop");
const int kFillProgress = Material::property_id("_FillProgress");
const int kScrollSpeed = Material::property_id("_ScrollSpeed");
const int kStartPoint = Material::property_id("_StartPoint");
const int kEndPoint = Material::property_id("_EndPoint");
const int kDistance = Material::property_id("_Distance");
const int kScale = Material::property_id("_Scale");

GLuint compile(GLenum kind, const char* body, std::string* error) {
    const char* parts[] = {ZELK_GLSL_HEADER, body};
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vs_src, const char* fs_src, std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vs_src, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fs_src, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("shader program does not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Upper 3x3 of the inverse transpose, column-major, for normals under non-uniform scale.
std::array<float, 9> normal_matrix(const Mat4& m) {
    const Mat4 it = m.inverse().transposed();
    return {it(0, 0), it(1, 0), it(2, 0), it(0, 1), it(1, 1), it(2, 1), it(0, 2), it(1, 2), it(2, 2)};
}

struct FlatVertex {
    float x, y, z, u, v, r, g, b, a;
    float kind;  // texture use, set when queued
};

void push_quad(std::vector<FlatVertex>& out, const Vec3 (&p)[4], const Vec2 (&uv)[4], Color c) {
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) out.push_back({p[i].x, p[i].y, p[i].z, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a, 0});
}

Color material_color(const Material* m) {
    return m && m->has_property(kColor) ? m->get_color(kColor) : Color::white();
}

// What the scanner contract asks of a surface: skip it, or the clip mode and rectangle.
struct ScannerState {
    bool drawn = true;
    int mode = 0;
    Vec4 rect;
};

ScannerState scanner_of(const Material* m) {
    ScannerState s;
    if (!m || !(m->has_property(kShowInSquare) || m->has_property(kScannerOn) || m->has_property(kScannerRect)))
        return s;
    const bool inside = m->get_float(kShowInSquare) >= 0.5f;
    const bool on = m->get_float(kScannerOn) >= 0.5f;
    s.rect = m->get_vector(kScannerRect);
    if (on) s.mode = inside ? 1 : 2;
    else s.drawn = !inside;
    return s;
}

}  // namespace

struct Renderer::Impl {
    struct LitProgram {
        GLuint id = 0;
        GLint model, view_proj, normal_matrix, object_from_model, tex_st, outline_px, viewport, color, tex, has_tex,
            light_dir, light_color, ambient, camera_pos, fill, fill_params, outline_color, scanner, scanner_rect,
            instanced;
    } lit;
    struct FlatProgram {
        GLuint id = 0;
        GLint mvp, tex, scanner, scanner_rect, viewport;
    } flat;

    struct GpuMesh {
        std::weak_ptr<const Mesh> source;
        GLuint vao = 0, vbo = 0, ibo = 0, ivao = 0;
        GLsizei count = 0;
        Vec3 lo, hi;  // bounds of the vertices
        bool bounded = false;
    };
    struct GpuTexture {
        std::weak_ptr<const Picture> source;
        GLuint id = 0;
    };
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Picture*, GpuTexture> textures;
    GLuint flat_vao = 0, flat_vbo = 0, white = 0;
    std::unique_ptr<GlyphAtlas> glyphs;
    std::vector<FlatVertex> scratch;
    std::set<const void*> warned;
    Stats stats;

    // Per camera.
    const Camera* camera = nullptr;
    Mat4 view_proj;
    Vec4 viewport;  // framebuffer pixels
    GLint origin_x = 0, origin_y = 0;  // the screen's lower-left corner in the framebuffer
    Vec3 light_dir{0, -1, 0}, light_color, ambient{1, 1, 1};

    ~Impl() {
        for (auto& [k, m] : meshes) release(m);
        for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
        if (flat_vao) glDeleteVertexArrays(1, &flat_vao);
        if (flat_vbo) glDeleteBuffers(1, &flat_vbo);
        if (instance_vbo) glDeleteBuffers(1, &instance_vbo);
        if (white) glDeleteTextures(1, &white);
        if (lit.id) glDeleteProgram(lit.id);
        if (flat.id) glDeleteProgram(flat.id);
    }

    static void release(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        if (m.ivao) glDeleteVertexArrays(1, &m.ivao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }

    bool init(std::string* error) {
        lit.id = link(shaders::lit_vertex, shaders::lit_fragment, error);
        flat.id = link(shaders::flat_vertex, shaders::flat_fragment, error);
        if (!lit.id || !flat.id) return false;
        const auto u = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
        lit.model = u(lit.id, "u_model");
        lit.view_proj = u(lit.id, "u_view_proj");
        lit.normal_matrix = u(lit.id, "u_normal_matrix");
        lit.object_from_model = u(lit.id, "u_object_from_model");
        lit.tex_st = u(lit.id, "u_tex_st");
        lit.outline_px = u(lit.id, "u_outline_px");
        lit.viewport = u(lit.id, "u_viewport");
        lit.color = u(lit.id, "u_color");
        lit.tex = u(lit.id, "u_tex");
        lit.has_tex = u(lit.id, "u_has_tex");
        lit.light_dir = u(lit.id, "u_light_dir");
        lit.light_color = u(lit.id, "u_light_color");
        lit.ambient = u(lit.id, "u_ambient");
        lit.camera_pos = u(lit.id, "u_camera_pos");
        lit.fill = u(lit.id, "u_fill");
        lit.fill_params = u(lit.id, "u_fill_params");
        lit.outline_color = u(lit.id, "u_outline_color");
        lit.scanner = u(lit.id, "u_scanner");
        lit.scanner_rect = u(lit.id, "u_scanner_rect");
        lit.instanced = u(lit.id, "u_instanced");
        flat.mvp = u(flat.id, "u_mvp");
        flat.tex = u(flat.id, "u_tex");
        flat.scanner = u(flat.id, "u_scanner");
        flat.scanner_rect = u(flat.id, "u_scanner_rect");
        flat.viewport = u(flat.id, "u_viewport");

        glGenVertexArrays(1, &flat_vao);
        glGenBuffers(1, &flat_vbo);
        glGenBuffers(1, &instance_vbo);
        glBindVertexArray(flat_vao);
        glBindBuffer(GL_ARRAY_BUFFER, flat_vbo);
        const auto stride = static_cast<GLsizei>(sizeof(FlatVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(9 * sizeof(float)));
        glBindVertexArray(0);

        const uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glyphs = std::make_unique<GlyphAtlas>();
        glyphs->before_restart = [this] { flush_flat(); };
        return true;
    }

    void warn_once(const void* key, const std::string& message) {
        if (warned.insert(key).second) Log::warning(message);
    }

    // -- Resources -------------------------------------------------------------------------------
    GpuMesh* mesh(const AssetRef<Mesh>& ref) {
        const Mesh* m = ref.get();
        if (!m || !m->has_geometry()) return nullptr;
        auto it = meshes.find(m);
        if (it != meshes.end() && it->second.source.expired()) {
            release(it->second);
            meshes.erase(it);
            it = meshes.end();
        }
        if (it != meshes.end()) return &it->second;
        GpuMesh g;
        g.source = ref.shared();
        std::vector<float> data;
        data.reserve(m->positions.size() * 8);
        for (size_t i = 0; i < m->positions.size(); ++i) {
            const Vec3 p = m->positions[i];
            const Vec3 n = i < m->normals.size() ? m->normals[i] : Vec3{0, 1, 0};
            const Vec2 t = i < m->uvs.size() ? m->uvs[i] : Vec2{};
            data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
        }
        std::vector<uint32_t> indices;
        indices.reserve(m->indices.size());
        for (uint32_t i : m->indices)
            if (i < m->positions.size()) indices.push_back(i);
            else warn_once(m, "render: mesh " + m->name() + " has indices past its vertices; they are left out");
        indices.resize(indices.size() / 3 * 3);
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glBindVertexArray(0);
        g.count = static_cast<GLsizei>(indices.size());
        for (size_t i = 0; i < m->positions.size(); ++i) {
            const Vec3 p = m->positions[i];
            if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) {
                g.bounded = false;
                break;
            }
            g.lo = g.bounded ? Vec3{std::min(g.lo.x, p.x), std::min(g.lo.y, p.y), std::min(g.lo.z, p.z)} : p;
            g.hi = g.bounded ? Vec3{std::max(g.hi.x, p.x), std::max(g.hi.y, p.y), std::max(g.hi.z, p.z)} : p;
            g.bounded = true;
        }
        return &(meshes[m] = g);
    }

    // The picture's texture, uploaded on first use; null for none or a broken picture.
    GLuint texture(const AssetRef<Picture>& ref) {
        const Picture* p = ref.get();
        if (!p) return 0;
        auto it = textures.find(p);
        if (it != textures.end() && it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            textures.erase(it);
            it = textures.end();
        }
        if (it != textures.end()) return it->second.id;
        GpuTexture t;
        t.source = ref.shared();
        const size_t expected = static_cast<size_t>(std::max(p->width, 0)) * static_cast<size_t>(std::max(p->height, 0)) * 4;
        if (p->width <= 0 || p->height <= 0 || p->rgba.size() != expected) {
            warn_once(p, "render: picture " + p->name() + " has no usable pixels; drawn plain");
        } else {
            glGenTextures(1, &t.id);
            glBindTexture(GL_TEXTURE_2D, t.id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Rows bottom first, as GL reads them.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p->width, p->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, p->rgba.data());
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        }
        return (textures[p] = t).id;
    }

    // -- Scene -----------------------------------------------------------------------------------
    struct Scene {
        std::vector<MeshRenderer*> meshes;
        std::vector<BodyRenderer*> bodies;
        std::vector<Outline*> outlines;
        std::vector<ParticleSystem*> particles;
        std::vector<LineRenderer*> lines;
        std::vector<WorldText*> texts;
        const Light* light = nullptr;
    };

    static void collect(SceneObject& o, Scene& s) {
        if (!o.active_in_hierarchy()) return;
        for (const auto& c : o.components()) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (!b || !b->enabled()) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(b)) s.meshes.push_back(mr);
            else if (auto* br = dynamic_cast<BodyRenderer*>(b)) s.bodies.push_back(br);
            else if (auto* ol = dynamic_cast<Outline*>(b)) s.outlines.push_back(ol);
            else if (auto* ps = dynamic_cast<ParticleSystem*>(b)) s.particles.push_back(ps);
            else if (auto* lr = dynamic_cast<LineRenderer*>(b)) s.lines.push_back(lr);
            else if (auto* wt = dynamic_cast<WorldText*>(b)) s.texts.push_back(wt);
            else if (auto* l = dynamic_cast<Light*>(b); l && !s.light && l->type == LightType::Directional) s.light = l;
        }
        for (SceneObject* child : o.children()) collect(*child, s);
    }

    void set_scanner(GLint mode_loc, GLint rect_loc, const ScannerState& s) {
        glUniform1i(mode_loc, s.mode);
        glUniform4f(rect_loc, s.rect.x, s.rect.y, s.rect.z, s.rect.w);
    }

    // Inside-only surfaces: a scissor a pixel wider than the rectangle (the shader still clips
    // exactly) spares the rasteriser the fragments it would discard anyway.
    Vec4 scissor_now;
    Vec4 scissor_of(const ScannerState& sc) const {
        Vec4 r = viewport;
        if (sc.mode == 1) {
            const float x0 = std::max(viewport.x, std::floor(viewport.x + sc.rect.x * viewport.z) - 1);
            const float y0 = std::max(viewport.y, std::floor(viewport.y + sc.rect.y * viewport.w) - 1);
            const float x1 = std::min(viewport.x + viewport.z, std::ceil(viewport.x + sc.rect.z * viewport.z) + 1);
            const float y1 = std::min(viewport.y + viewport.w, std::ceil(viewport.y + sc.rect.w * viewport.w) + 1);
            if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))
                r = {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
        }
        return r;
    }
    void scissor_for(const ScannerState& sc) {
        const Vec4 r = scissor_of(sc);
        if (r.x == scissor_now.x && r.y == scissor_now.y && r.z == scissor_now.z && r.w == scissor_now.w) return;
        scissor_now = r;
        glScissor(static_cast<GLint>(r.x), static_cast<GLint>(r.y), static_cast<GLsizei>(r.z), static_cast<GLsizei>(r.w));
    }

    // What a surface sets besides its matrices; equal ones can share one instanced draw.
    struct Surface {
        ScannerState sc;
        Color c;
        GLuint tex = 0;
        Vec4 st{1, 1, 0, 0};
        bool fill = false;
        Vec3 fill_params;

        // Exact, not the engine's tolerant ==, so batching never changes a pixel.
        bool same(const Surface& o) const {
            const auto eq = [](std::initializer_list<float> a, std::initializer_list<float> b) {
                return std::equal(a.begin(), a.end(), b.begin());
            };
            return sc.mode == o.sc.mode && tex == o.tex && fill == o.fill &&
                   eq({sc.rect.x, sc.rect.y, sc.rect.z, sc.rect.w}, {o.sc.rect.x, o.sc.rect.y, o.sc.rect.z, o.sc.rect.w}) &&
                   eq({c.r, c.g, c.b, c.a}, {o.c.r, o.c.g, o.c.b, o.c.a}) &&
                   eq({st.x, st.y, st.z, st.w}, {o.st.x, o.st.y, o.st.z, o.st.w}) &&
                   (!fill || eq({fill_params.x, fill_params.y, fill_params.z},
                                {o.fill_params.x, o.fill_params.y, o.fill_params.z}));
        }
    };

    // Null when the surface is not drawn in this pass (outline pass: the colour is unused).
    std::optional<Surface> surface_of(const Material* m, std::optional<Color> tint, bool blended_pass,
                                      const Outline* outline) {
        Surface s;
        s.sc = scanner_of(m);
        if (!s.sc.drawn) return std::nullopt;
        s.c = material_color(m);
        if (tint) s.c = s.c * *tint;
        if (outline) return s;
        if ((s.c.a < 1.0f) != blended_pass || s.c.a <= 0) return std::nullopt;
        if (m && m->has_property(kMainTex)) {
            s.tex = texture(m->get_texture(kMainTex));
            const Vec2 sc = m->get_texture_scale(kMainTex), off = m->get_texture_offset(kMainTex);
            s.st = {sc.x, sc.y, off.x, off.y};
        }
        s.fill = m && m->has_property(kFillProgress);
        if (s.fill) s.fill_params = {m->get_float(kFillBottom), m->get_float(kFillTop), m->get_float(kFillProgress)};
        return s;
    }

    void set_surface(const Surface& s, const Mat4& object_from_model, const Outline* outline) {
        glUniformMatrix4fv(lit.object_from_model, 1, GL_FALSE, object_from_model.data());
        set_scanner(lit.scanner, lit.scanner_rect, s.sc);
        scissor_for(s.sc);
        if (outline) {
            const Color oc = outline->outlineColor;
            glUniform1f(lit.outline_px, outline->outlineWidth);
            glUniform4f(lit.outline_color, oc.r, oc.g, oc.b, oc.a);
            return;
        }
        glUniform1f(lit.outline_px, 0);
        glUniform4f(lit.color, s.c.r, s.c.g, s.c.b, s.c.a);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, s.tex ? s.tex : white);
        glUniform1f(lit.has_tex, s.tex ? 1.0f : 0.0f);
        glUniform4f(lit.tex_st, s.st.x, s.st.y, s.st.z, s.st.w);
        glUniform1i(lit.fill, s.fill ? 1 : 0);
        if (s.fill) glUniform3f(lit.fill_params, s.fill_params.x, s.fill_params.y, s.fill_params.z);
    }

    // One part: geometry `g` at world matrix `model`, `object_from_model` taking it into the
    // renderer's object frame (for fills). Outline colour given: the outline pass.
    void draw_part(const GpuMesh& g, const Mat4& model, const Mat4& object_from_model, const Material* m,
                   std::optional<Color> tint, bool blended_pass, const Outline* outline) {
        const std::optional<Surface> s = surface_of(m, tint, blended_pass, outline);
        if (!s) return;
        glUniform1i(lit.instanced, 0);
        glUniformMatrix4fv(lit.model, 1, GL_FALSE, model.data());
        const auto nm = normal_matrix(model);
        glUniformMatrix3fv(lit.normal_matrix, 1, GL_FALSE, nm.data());
        set_surface(*s, object_from_model, outline);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        ++stats.draw_calls;
    }

    // Opaque single-mesh renderers gathered by mesh and surface, drawn one instanced call each,
    // because the software rasteriser pays mostly per call. Instances keep their scene order.
    struct Batch {
        GpuMesh* mesh;
        Surface surface;
        std::vector<float> instances;  // per instance: model (16), normal matrix (9)
    };
    static constexpr int kInstanceFloats = 25;
    std::vector<Batch> batches;
    size_t batches_used = 0;
    GLuint instance_vbo = 0;

    // Whether the mesh at `model` surely lands outside the pixel rectangle `r` (x, y, w, h).
    bool surely_outside(const GpuMesh& g, const Mat4& model, Vec4 r) const {
        if (!g.bounded) return false;
        const Mat4 mvp = view_proj * model;
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (int i = 0; i < 8; ++i) {
            const float p[4] = {i & 1 ? g.hi.x : g.lo.x, i & 2 ? g.hi.y : g.lo.y, i & 4 ? g.hi.z : g.lo.z, 1};
            float clip[4] = {};
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col) clip[row] += mvp.m[static_cast<size_t>(col * 4 + row)] * p[col];
            if (!(clip[3] > 1e-4f)) return false;  // near or behind the eye: no clean projection
            const float px = viewport.x + (clip[0] / clip[3] * 0.5f + 0.5f) * viewport.z;
            const float py = viewport.y + (clip[1] / clip[3] * 0.5f + 0.5f) * viewport.w;
            x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
        }
        // Two pixels of slack for rounding.
        return x1 + 2 < r.x || x0 - 2 > r.x + r.z || y1 + 2 < r.y || y0 - 2 > r.y + r.w;
    }

    void add_to_batch(GpuMesh& g, const Mat4& model, const Surface& s) {
        // Off screen (or, inside-only, off the scanner rectangle): its triangles would all be dropped.
        if (surely_outside(g, model, scissor_of(s.sc))) return;
        Batch* b = nullptr;
        for (size_t i = 0; i < batches_used && !b; ++i)
            if (batches[i].mesh == &g && batches[i].surface.same(s)) b = &batches[i];
        if (!b) {
            if (batches_used == batches.size()) batches.push_back({});
            b = &batches[batches_used++];
            b->mesh = &g;
            b->surface = s;
            b->instances.clear();
        }
        b->instances.insert(b->instances.end(), model.data(), model.data() + 16);
        const auto nm = normal_matrix(model);
        b->instances.insert(b->instances.end(), nm.begin(), nm.end());
    }

    // The mesh's second vertex array, with the per-instance attributes from the shared buffer.
    GLuint instanced_vao(GpuMesh& g) {
        if (g.ivao) return g.ivao;
        glGenVertexArrays(1, &g.ivao);
        glBindVertexArray(g.ivao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
        const GLsizei istride = kInstanceFloats * sizeof(float);
        for (GLuint i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(3 + i);
            glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, istride, reinterpret_cast<void*>(i * 4 * sizeof(float)));
            glVertexAttribDivisor(3 + i, 1);
        }
        for (GLuint i = 0; i < 3; ++i) {
            glEnableVertexAttribArray(7 + i);
            glVertexAttribPointer(7 + i, 3, GL_FLOAT, GL_FALSE, istride,
                                  reinterpret_cast<void*>((16 + i * 3) * sizeof(float)));
            glVertexAttribDivisor(7 + i, 1);
        }
        glBindVertexArray(0);
        return g.ivao;
    }

    void flush_batches() {
        if (batches_used == 0) return;
        glUniform1i(lit.instanced, 1);
        for (size_t i = 0; i < batches_used; ++i) {
            Batch& b = batches[i];
            set_surface(b.surface, Mat4::identity(), nullptr);
            const GLuint vao = instanced_vao(*b.mesh);
            glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.instances.size() * sizeof(float)),
                         b.instances.data(), GL_STREAM_DRAW);
            glBindVertexArray(vao);
            glDrawElementsInstanced(GL_TRIANGLES, b.mesh->count, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(b.instances.size() / kInstanceFloats));
            ++stats.draw_calls;
        }
        glUniform1i(lit.instanced, 0);
        batches_used = 0;
    }

    template <class R>
    void draw_renderer(R& r, bool blended_pass, const Outline* outline) {
        if (!r.mesh) {
            warn_once(&r, "render: " + r.to_string() + " has no mesh" +
                              (r.mesh.name().empty() ? std::string() : " (" + r.mesh.name() + ")"));
            return;
        }
        const Mat4& object = r.transform().local_to_world();
        if constexpr (std::is_same_v<R, MeshRenderer>) {
            if (!blended_pass && !outline && r.part_count() == 0) {
                GpuMesh* g = mesh(r.mesh);
                if (!g) return;
                if (const std::optional<Surface> s = surface_of(r.drawn_material(0), std::nullopt, false, nullptr)) {
                    add_to_batch(*g, object, *s);
                    ++stats.objects;
                }
                return;
            }
        }
        const Mat4 world_to_object = object.inverse();
        bool drew = false;
        if (const GpuMesh* g = mesh(r.mesh)) {
            draw_part(*g, object, Mat4::identity(), r.drawn_material(0), std::nullopt, blended_pass, outline);
            drew = true;
        }
        for (size_t i = 0; i < r.part_count(); ++i) {
            const MeshPart& part = r.mesh->parts[i];
            const GpuMesh* g = mesh(part.mesh);
            if (!g) continue;
            const Mat4 pose = r.part_pose(i);
            const size_t slot = part.material >= 0 ? static_cast<size_t>(part.material) : 0;
            draw_part(*g, pose, world_to_object * pose, r.drawn_material(slot), part.color, blended_pass, outline);
            drew = true;
        }
        if (drew && !blended_pass && !outline) ++stats.objects;
    }

    void begin_lit(const Camera& cam) {
        glUseProgram(lit.id);
        glUniform1i(lit.tex, 0);
        glUniformMatrix4fv(lit.view_proj, 1, GL_FALSE, view_proj.data());
        glUniform4f(lit.viewport, viewport.x, viewport.y, viewport.z, viewport.w);
        glUniform3f(lit.light_dir, light_dir.x, light_dir.y, light_dir.z);
        glUniform3f(lit.light_color, light_color.x, light_color.y, light_color.z);
        glUniform3f(lit.ambient, ambient.x, ambient.y, ambient.z);
        const Vec3 eye = cam.transform().position();
        glUniform3f(lit.camera_pos, eye.x, eye.y, eye.z);
    }

    // Flat triangles queue up while texture and scanner agree (untextured ones take any texture),
    // then go as one call: same triangles in the same order, so the same blending.
    std::vector<FlatVertex> flat_queue;
    GLuint flat_queue_tex = 0;
    ScannerState flat_queue_sc;

    void draw_flat(const std::vector<FlatVertex>& v, GLuint tex, int tex_kind, const ScannerState& sc) {
        if (v.empty()) return;
        const GLuint needs = tex_kind == 0 || tex_kind == 3 ? 0 : (tex ? tex : white);
        const auto same_rect = [](Vec4 a, Vec4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; };
        if (!flat_queue.empty() && (sc.mode != flat_queue_sc.mode || !same_rect(sc.rect, flat_queue_sc.rect) ||
                                    (needs && flat_queue_tex && needs != flat_queue_tex)))
            flush_flat();
        if (needs) flat_queue_tex = needs;
        flat_queue_sc = sc;
        const size_t first = flat_queue.size();
        flat_queue.insert(flat_queue.end(), v.begin(), v.end());
        for (size_t i = first; i < flat_queue.size(); ++i) flat_queue[i].kind = static_cast<float>(tex_kind);
    }

    void flush_flat() {
        if (flat_queue.empty()) return;
        set_scanner(flat.scanner, flat.scanner_rect, flat_queue_sc);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, flat_queue_tex ? flat_queue_tex : white);
        glBindVertexArray(flat_vao);
        glBindBuffer(GL_ARRAY_BUFFER, flat_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(flat_queue.size() * sizeof(FlatVertex)),
                     flat_queue.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(flat_queue.size()));
        ++stats.draw_calls;
        flat_queue.clear();
        flat_queue_tex = 0;
    }

    void begin_flat(const Mat4& mvp, Vec4 vp) {
        glUseProgram(flat.id);
        glUniform1i(flat.tex, 0);
        glUniformMatrix4fv(flat.mvp, 1, GL_FALSE, mvp.data());
        glUniform4f(flat.viewport, vp.x, vp.y, vp.z, vp.w);
    }

    void draw_particles(ParticleSystem& ps, const Camera& cam) {
        if (ps.particle_count() == 0) return;
        const Material* m = ps.drawn_material();
        const ScannerState sc = scanner_of(m);
        if (!sc.drawn) return;
        const Color tint = material_color(m);
        const Vec3 right = cam.transform().right(), up = cam.transform().up();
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
            dir = len > 1e-6f ? d / len : Vec3{};
            reach = m->get_float(kDistance);
            if (m->has_property(kScale)) size_scale = m->get_float(kScale);
        }
        scratch.clear();
        for (const Particle& p : ps.get_particles()) {
            const Vec3 at = local ? l2w.transform_point(p.position) : p.position;
            if (beam && reach > 0 && dot(at - start, dir) > reach) continue;
            const float sx = p.size.x * size_scale * 0.5f, sy = p.size.y * size_scale * 0.5f;
            const Vec3 r = right * sx, u = up * sy;
            const Vec3 quad[4] = {at - r - u, at + r - u, at + r + u, at - r + u};
            const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            push_quad(scratch, quad, uv, p.color * tint);
        }
        GLuint tex = m && m->has_property(kMainTex) ? texture(m->get_texture(kMainTex)) : 0;
        draw_flat(scratch, tex, tex ? 1 : 3, sc);
        ++stats.objects;
    }

    void draw_line(LineRenderer& line, const Camera& cam, float time) {
        const size_t n = line.position_count();
        if (n < 2) return;
        const Material* m = line.drawn_material();
        const ScannerState sc = scanner_of(m);
        if (!sc.drawn) return;
        const Color c = line.color * material_color(m);
        std::vector<Vec3> pts(n);
        for (size_t i = 0; i < n; ++i) pts[i] = line.world_position(i);
        std::vector<float> along(n, 0);
        for (size_t i = 1; i < n; ++i) {
            const Vec3 d = pts[i] - pts[i - 1];
            along[i] = along[i - 1] + std::sqrt(dot(d, d));
        }
        const float total = along.back() > 0 ? along.back() : 1;
        Vec2 repeat = line.textureScale;
        Vec2 st_scale{1, 1}, st_offset{0, 0};
        GLuint tex = 0;
        if (m) {
            if (m->has_property(kMainTex)) {
                tex = texture(m->get_texture(kMainTex));
                st_scale = m->get_texture_scale(kMainTex);
                st_offset = m->get_texture_offset(kMainTex);
            }
            st_offset.x -= m->get_float(kScrollSpeed) * time;
        }
        const Vec3 eye = cam.transform().position();
        std::vector<Vec3> side(n);
        for (size_t i = 0; i < n; ++i) {
            Vec3 t = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
            Vec3 s = cross(t, eye - pts[i]);
            const float len = std::sqrt(dot(s, s));
            s = len > 1e-6f ? s / len : cam.transform().right();
            side[i] = s * (line.width_at(along[i] / total) * 0.5f);
        }
        const auto uv = [&](size_t i, float across) {
            const float u = along[i] / total * repeat.x, v = across * repeat.y;
            return Vec2{u * st_scale.x + st_offset.x, v * st_scale.y + st_offset.y};
        };
        scratch.clear();
        for (size_t i = 0; i + 1 < n; ++i) {
            const Vec3 quad[4] = {pts[i] - side[i], pts[i + 1] - side[i + 1], pts[i + 1] + side[i + 1], pts[i] + side[i]};
            const Vec2 uvs[4] = {uv(i, 0), uv(i + 1, 0), uv(i + 1, 1), uv(i, 1)};
            push_quad(scratch, quad, uvs, c);
        }
        draw_flat(scratch, tex, tex ? 1 : 0, sc);
        ++stats.objects;
    }

    // Glyph quads of a layout placed with `place(x, y)` mapping layout pixels (y up from the
    // block's bottom) to drawing space.
    template <class Place>
    void push_text(const TextLayout& layout, float block_w, float align_x, Color c, Place place) {
        const float block_h = layout.line_height * static_cast<float>(layout.lines.size());
        for (size_t li = 0; li < layout.lines.size(); ++li) {
            const TextLine& line = layout.lines[li];
            const float x0 = (block_w - line.width) * align_x;
            const float baseline = block_h - layout.ascent - layout.line_height * static_cast<float>(li);
            for (const GlyphQuad& q : line.quads) {
                const Vec3 p[4] = {place(x0 + q.x0, baseline + q.y0), place(x0 + q.x1, baseline + q.y0),
                                   place(x0 + q.x1, baseline + q.y1), place(x0 + q.x0, baseline + q.y1)};
                const Vec2 uv[4] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
                push_quad(scratch, p, uv, c);
            }
        }
    }

    static float block_width(const TextLayout& l) {
        float w = 0;
        for (const TextLine& line : l.lines) w = std::max(w, line.width);
        return w;
    }

    void draw_world_text(WorldText& t) {
        if (t.text.empty() || !(t.fontSize > 0)) return;
        FontFace* face = glyphs->face(t.font ? t.font->file : std::filesystem::path());
        constexpr float kRaster = 64;
        const TextLayout layout = glyphs->layout(face, t.text, kRaster);
        if (layout.lines.empty()) return;
        const float k = t.fontSize / layout.line_height;
        const float w = block_width(layout), h = layout.line_height * static_cast<float>(layout.lines.size());
        const int a = static_cast<int>(t.anchor);
        const float ax = static_cast<float>(a % 3) * 0.5f, ay = 1.0f - static_cast<float>(a / 3) * 0.5f;
        const Mat4& l2w = t.transform().local_to_world();
        scratch.clear();
        push_text(layout, w, ax, t.color, [&](float x, float y) {
            return l2w.transform_point(Vec3{(x - w * ax) * k, (y - h * ay) * k, 0});
        });
        draw_flat(scratch, glyphs->texture(), 2, {});
        ++stats.objects;
    }

    // -- Frame -----------------------------------------------------------------------------------
    void draw_camera(const Camera& cam, const Scene& scene, float time) {
        camera = &cam;
        const Vec4 px = cam.pixel_rect();
        const GLint x = static_cast<GLint>(std::lround(px.x)) + origin_x;
        const GLint y = static_cast<GLint>(std::lround(px.y)) + origin_y;
        const GLsizei w = static_cast<GLsizei>(std::lround(px.z)), h = static_cast<GLsizei>(std::lround(px.w));
        if (w <= 0 || h <= 0) return;
        viewport = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
        glViewport(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        scissor_now = viewport;
        glDepthMask(GL_TRUE);
        if (cam.clearDepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT);
        } else {
            const Color c = cam.clearColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        view_proj = cam.projection_matrix() * cam.world_to_camera_matrix();
        const auto drawn = [&](const Component& c) { return cam.draws_layer(c.object().layer()); };

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The engine's front faces wind clockwise on screen.
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        begin_lit(cam);
        for (bool blended : {false, true}) {
            if (blended) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
            for (MeshRenderer* r : scene.meshes)
                if (drawn(*r)) draw_renderer(*r, blended, nullptr);
            flush_batches();
            for (BodyRenderer* r : scene.bodies)
                if (drawn(*r)) draw_renderer(*r, blended, nullptr);
            if (!blended) {
                // Back faces pushed outwards show only around the silhouette.
                glCullFace(GL_FRONT);
                for (Outline* o : scene.outlines) {
                    if (!(o->outlineWidth > 0)) continue;
                    for (engine::Renderer* r : o->object().get_components_in_children<engine::Renderer>()) {
                        if (!r->enabled() || !drawn(*r)) continue;
                        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) draw_renderer(*mr, false, o);
                        else if (auto* br = dynamic_cast<BodyRenderer*>(r)) draw_renderer(*br, false, o);
                    }
                }
                glCullFace(GL_BACK);
            }
        }
        glDisable(GL_CULL_FACE);
        scissor_for({});
        begin_flat(view_proj, viewport);
        for (ParticleSystem* p : scene.particles)
            if (drawn(*p)) draw_particles(*p, cam);
        for (LineRenderer* l : scene.lines)
            if (drawn(*l)) draw_line(*l, cam, time);
        for (WorldText* t : scene.texts)
            if (drawn(*t)) draw_world_text(*t);
        flush_flat();
        glDepthMask(GL_TRUE);
    }

    void draw_interface_object(SceneObject& o, bool root, Canvas& canvas) {
        if (!o.active_in_hierarchy()) return;
        if (!root && o.get_component<Canvas>()) return;  // drawn in its own turn
        const UIRect* rect = o.get_component<UIRect>();
        for (const auto& c : o.components()) {
            if (!rect) break;
            if (auto* img = dynamic_cast<Image*>(c.get()); img && img->enabled()) draw_image(*img, *rect);
            else if (auto* txt = dynamic_cast<Text*>(c.get()); txt && txt->enabled()) draw_text(*txt, *rect, canvas);
        }
        for (SceneObject* child : o.children()) draw_interface_object(*child, false, canvas);
    }

    void draw_image(const Image& img, const UIRect& rect) {
        const Color c = img.shown_color();
        const float fill = std::isfinite(img.fillAmount) ? std::clamp(img.fillAmount, 0.0f, 1.0f) : 1.0f;
        if (c.a <= 0 || fill <= 0) return;
        const Vec2 f[4] = {{0, 0}, {fill, 0}, {fill, 1}, {0, 1}};
        Vec3 p[4];
        for (int i = 0; i < 4; ++i) p[i] = to_vec3(rect.screen_point(f[i]));
        scratch.clear();
        push_quad(scratch, p, f, c);
        const GLuint tex = texture(img.picture);
        draw_flat(scratch, tex, tex ? 1 : 0, {});
        ++stats.objects;
    }

    void draw_text(const Text& t, const UIRect& rect, Canvas& canvas) {
        const Color c = t.shown_color();
        if (t.text.empty() || c.a <= 0 || t.fontSize <= 0) return;
        const Canvas* own = rect.canvas();
        const float factor = (own ? own : &canvas)->scale_factor();
        const ScreenRect r = rect.screen_rect();
        // Texts scale with their rectangles (a panel popping in), not only with the canvas.
        const Vec2 laid = rect.size() * factor;
        float scale = laid.y > 0 ? r.size().y / laid.y : laid.x > 0 ? r.size().x / laid.x : 1.0f;
        if (!std::isfinite(scale)) scale = 1;
        const float px = static_cast<float>(t.fontSize) * factor * scale;
        if (px < 1) return;
        FontFace* face = glyphs->face(t.font ? t.font->file : std::filesystem::path());
        const TextLayout layout = glyphs->layout(face, t.text, px, static_cast<float>(t.fontSize) * factor);
        if (layout.lines.empty()) return;
        const int a = static_cast<int>(t.alignment);
        const float ax = static_cast<float>(a % 3) * 0.5f, ay = 1.0f - static_cast<float>(a / 3) * 0.5f;
        const float w = r.size().x, h = layout.line_height * static_cast<float>(layout.lines.size());
        const float bottom = r.min.y + (r.size().y - h) * ay;
        scratch.clear();
        push_text(layout, w, ax, c, [&](float x, float y) { return Vec3{r.min.x + x, bottom + y, 0}; });
        draw_flat(scratch, glyphs->texture(), 2, {});
        ++stats.objects;
    }

    void render(World& world, int width, int height, int x, int y) {
        const auto started = std::chrono::steady_clock::now();
        stats = {};
        if (width <= 0 || height <= 0) return;
        origin_x = x, origin_y = y;
        if (x != 0 || y != 0) {  // letterboxed: the bars are black
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        if (Screen::width() != width || Screen::height() != height) Screen::set_size(width, height);
        Scene scene;
        for (SceneObject* root : world.roots()) collect(*root, scene);
        if (scene.light) {
            const Vec3 f = scene.light->transform().forward();
            light_dir = f;
            const Color c = scene.light->color * std::max(scene.light->intensity, 0.0f);
            light_color = Vec3{c.r, c.g, c.b} * 0.7f;
            ambient = Vec3{0.45f, 0.45f, 0.5f};
        } else {
            // Unlit: colours as authored.
            light_color = {};
            ambient = {1, 1, 1};
        }
        const float time = static_cast<float>(world.time());
        glDisable(GL_SCISSOR_TEST);
        glViewport(x, y, width, height);
        const auto cameras = Camera::all(world);
        if (cameras.empty()) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        for (Camera* cam : cameras) draw_camera(*cam, scene, time);

        glDisable(GL_SCISSOR_TEST);
        glViewport(x, y, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Screen pixels, origin bottom left, to clip space.
        Mat4 ortho = Mat4::scale({2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height), 1});
        ortho.m[12] = -1;
        ortho.m[13] = -1;
        begin_flat(ortho,
                   {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)});
        for (Canvas* canvas : Canvas::in_draw_order(world)) draw_interface_object(canvas->object(), true, *canvas);
        flush_flat();
        glDisable(GL_BLEND);
        glBindVertexArray(0);
        glUseProgram(0);
        stats.cpu_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }
};

std::unique_ptr<Renderer> Renderer::create(std::string* error) {
    auto impl = std::make_unique<Impl>();
    if (!impl->init(error)) return nullptr;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

void Renderer::render(World& world, int width, int height, int x, int y) { impl_->render(world, width, height, x, y); }

Renderer::Stats Renderer::stats() const { return impl_->stats; }

}  // namespace zelk::gl
