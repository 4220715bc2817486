/*
 * Builds the GLSL programs and looks up their uniform locations once, so that drawing need not
 * search by name. build() links the lit sources twice, the second time with a define that removes
 * the scanner's clipping, and then the flat pair; link() compiles both stages through compile().
 * The context must be current both for build() and when a Programs that was built is destroyed.
 */
#include "platform/gl/Programs.h"

#include "platform/gl/Shaders.h"

namespace zelk::gl {

namespace {

// The three strings are compiled as one source in this order, so the defines are in force for the
// whole body. Returns 0 on failure, with the shader object already deleted; a log longer than the
// buffer is cut short.
GLuint compile(GLenum kind, const char* defines, const char* body, std::string* error) {
    const char* parts[] = {ZELK_GLSL_HEADER, defines, body};
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 3, parts, nullptr);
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

GLuint link(const char* vs_src, const char* fs_src, std::string* error, const char* defines = "") {
    GLuint vs = compile(GL_VERTEX_SHADER, defines, vs_src, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, defines, fs_src, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it: it lives until the program itself is deleted, so
    // nobody has to keep track of it.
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

// A uniform the linked program does not use gets location -1, and glUniform calls ignore that.
// This is normal here: the lit shaders take the scanner mode per instance, so u_scanner is not
// used by them.
bool find_uniforms(LitProgram& lit) {
    if (!lit.id) return false;
    const auto u = [&](const char* name) { return glGetUniformLocation(lit.id, name); };
    lit.view_proj = u("u_view_proj");
    lit.tex_st = u("u_tex_st");
    lit.outline_px = u("u_outline_px");
    lit.viewport = u("u_viewport");
    lit.tex = u("u_tex");
    lit.has_tex = u("u_has_tex");
    lit.light_dir = u("u_light_dir");
    lit.light_color = u("u_light_color");
    lit.ambient = u("u_ambient");
    lit.camera_pos = u("u_camera_pos");
    lit.outline_color = u("u_outline_color");
    lit.scanner = u("u_scanner");
    lit.scanner_rect = u("u_scanner_rect");
    return true;
}

}  // namespace

Programs::~Programs() {
    if (lit.id) glDeleteProgram(lit.id);
    if (lit_unclipped.id) glDeleteProgram(lit_unclipped.id);
    if (flat.id) glDeleteProgram(flat.id);
}

bool Programs::build(std::string* error) {
    // All three links run even if an early one fails, so `error` ends up with the last failure.
    // Programs that did link keep their ids and are deleted by the destructor.
    lit.id = link(shaders::lit_vertex, shaders::lit_fragment, error);
    lit_unclipped.id = link(shaders::lit_vertex, shaders::lit_fragment, error, "#define ZELK_UNCLIPPED 1\n");
    flat.id = link(shaders::flat_vertex, shaders::flat_fragment, error);
    if (!find_uniforms(lit) || !find_uniforms(lit_unclipped) || !flat.id) return false;
    const auto u = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
    flat.mvp = u(flat.id, "u_mvp");
    flat.tex = u(flat.id, "u_tex");
    flat.scanner = u(flat.id, "u_scanner");
    flat.scanner_rect = u(flat.id, "u_scanner_rect");
    flat.viewport = u(flat.id, "u_viewport");
    return true;
}

}  // namespace zelk::gl
