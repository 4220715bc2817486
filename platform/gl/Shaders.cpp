/*
 * Holds the GLSL bodies of the lit and flat programs; compile() puts the header and defines in
 * front of them. The lit pair draws instanced surfaces and, when u_outline_px is above 0, their
 * outlines, while the flat pair draws triangles coloured per vertex. Both fragment shaders start
 * with the same scanner code. Attribute locations and uniform names are a contract with the code
 * that fills buffers and looks uniforms up, so change both sides together.
 */
#include "platform/gl/Shaders.h"

namespace zelk::gl::shaders {

namespace {
// A macro, so that the compiler can join it to the raw strings that follow. The rectangle is left,
// bottom, right, top as fractions of the viewport, edges included: with a viewport starting at 100
// and 800 wide, a fragment at x = 300.5 lies at about 0.25. Modes other than 0 and 1 act as
// "outside only". The mode is an argument because the lit shader has it per instance and the flat
// one as a uniform.
#define ZELK_SCANNER_GLSL                                                                        \
    "uniform int u_scanner;\n" /* 0 everywhere, 1 inside the rectangle only, 2 outside only */ \
    "uniform vec4 u_scanner_rect;\n"                                                             \
    "uniform vec4 u_viewport;\n"                                                                 \
    "void scanner_clip_as(int mode) {\n"                                                         \
    "    if (mode == 0) return;\n"                                                               \
    "    vec2 p = (gl_FragCoord.xy - u_viewport.xy) / u_viewport.zw;\n"                          \
    "    bool inside = p.x >= u_scanner_rect.x && p.x <= u_scanner_rect.z &&\n"                  \
    "                  p.y >= u_scanner_rect.y && p.y <= u_scanner_rect.w;\n"                    \
    "    if (inside != (mode == 1)) discard;\n"                                                  \
    "}\n"                                                                                       \
    "void scanner_clip() { scanner_clip_as(u_scanner); }\n"
}  // namespace

// A matrix takes one location per column: a_model fills 3 to 6 and a_normal_matrix 7 to 9, hence
// a_color at 10. Adding 0.5 before the cast to int rounds, so 1.9999 still becomes mode 2. For
// outlines, 3 pixels in a viewport 800 wide are 3 * 2 / 800 = 0.0075 of clip space, and
// multiplying by clip.w cancels the later perspective divide. A normal pointing straight along the
// view has no direction on screen, so that vertex stays put.
const char* const lit_vertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
// Per instance: placement, colour and fill (x: 1 when filled; bottom, top, progress, world heights).
layout(location = 3) in mat4 a_model;
layout(location = 7) in mat3 a_normal_matrix;
layout(location = 10) in vec4 a_color;
layout(location = 11) in vec4 a_fill;
// The scanner mode per instance, so one mesh's surfaces inside, outside and everywhere share a draw.
layout(location = 12) in float a_scanner;
uniform mat4 u_view_proj;
uniform vec4 u_tex_st;
uniform float u_outline_px;
uniform vec4 u_viewport;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
flat out vec4 v_color;
flat out vec4 v_fill;
flat out int v_scanner;
void main() {
    vec4 world = a_model * vec4(a_pos, 1.0);
    v_world = world.xyz;
    v_normal = a_normal_matrix * a_normal;
    v_uv = a_uv * u_tex_st.xy + u_tex_st.zw;
    v_color = a_color;
    v_fill = a_fill;
    v_scanner = int(a_scanner + 0.5);
    vec4 clip = u_view_proj * world;
    if (u_outline_px > 0.0) {
        // Pushed out along the normal as seen on screen, by the same number of pixels anywhere.
        vec2 n = (u_view_proj * vec4(normalize(v_normal), 0.0)).xy;
        if (dot(n, n) > 1e-12) clip.xy += normalize(n) * u_outline_px * 2.0 / u_viewport.zw * clip.w;
    }
    gl_Position = clip;
}
)";

const char* const lit_fragment = ZELK_SCANNER_GLSL R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
flat in vec4 v_color;
flat in vec4 v_fill;
flat in int v_scanner;
uniform sampler2D u_tex;
uniform float u_has_tex;
uniform vec3 u_light_dir;   // the way the light travels
uniform vec3 u_light_color; // zero without a light
uniform vec3 u_ambient;
uniform vec3 u_camera_pos;
uniform float u_outline_px;
uniform vec4 u_outline_color;
layout(location = 0) out vec4 o_color;

vec3 grey_of(vec3 c, float scale, float lift) {
    float l = dot(c, vec3(0.299, 0.587, 0.114));
    return vec3(l * scale + lift);
}

void main() {
#ifndef ZELK_UNCLIPPED
    scanner_clip_as(v_scanner);
#endif
    if (u_outline_px > 0.0) {
        o_color = u_outline_color;
        return;
    }
    vec4 albedo = v_color;
    if (u_has_tex > 0.5) albedo *= texture(u_tex, v_uv);
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    // Wrapped lambert keeps the shadow side soft; a faint rim lifts silhouettes.
    float wrap = 0.5;
    float diffuse = max((dot(n, -u_light_dir) + wrap) / (1.0 + wrap), 0.0);
    vec3 view = normalize(u_camera_pos - v_world);
    float rim = pow(1.0 - max(dot(n, view), 0.0), 3.0) * 0.15;
    vec3 c = albedo.rgb * (u_ambient + u_light_color * diffuse) + vec3(rim) * (u_ambient + u_light_color);
    if (v_fill.x > 0.5) {
        float p = v_fill.w;
        vec3 unfilled = grey_of(c, 0.35, 0.45);
        vec3 locked = grey_of(c, 0.25, 0.06);
        if (p <= -1.0) c = locked;
        else if (p <= 0.0) c = mix(locked, unfilled, p + 1.0);
        else if (p < 1.0) {
            float level = v_fill.y + (v_fill.z - v_fill.y) * p;
            if (v_world.y > level) c = unfilled;
        } else c *= 1.0 + 0.2 * clamp(p - 1.0, 0.0, 1.0);
    }
    o_color = vec4(c, albedo.a);
}
)";

// The kind travels with each vertex, so plain, textured, glyph and dot triangles can share a draw
// as long as they share a texture. It is flat, so the vertices of one triangle should carry the
// same kind.
const char* const flat_vertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_kind;
uniform mat4 u_mvp;
out vec2 v_uv;
out vec4 v_color;
flat out int v_kind;
void main() {
    v_kind = int(a_kind + 0.5);
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_mvp * vec4(a_pos, 1.0);
}
)";

// Glyphs take their coverage from the texture's red channel and their colour from the vertex. A
// soft dot is solid out to two thirds of its radius and then fades: at 5/6 of the radius alpha is
// scaled by (1 - 5/6) * 3 = 0.5. Fragments with no alpha left are discarded, so they touch neither
// colour nor depth.
const char* const flat_fragment = ZELK_SCANNER_GLSL R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
flat in int v_kind; // 0 none, 1 picture, 2 glyph coverage, 3 soft dot
layout(location = 0) out vec4 o_color;
void main() {
    scanner_clip();
    vec4 c = v_color;
    if (v_kind == 1) c *= texture(u_tex, v_uv);
    else if (v_kind == 2) c.a *= texture(u_tex, v_uv).r;
    else if (v_kind == 3) c.a *= clamp((1.0 - length(v_uv * 2.0 - 1.0)) * 3.0, 0.0, 1.0);
    if (c.a <= 0.0) discard;
    o_color = c;
}
)";

}  // namespace zelk::gl::shaders
