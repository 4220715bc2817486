#include "platform/gl/Programs.h"

#include "platform/gl/Shaders.h"

namespace zelk::gl {

namespace {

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

}  // namespace

Programs::~Programs() {
    if (lit.id) glDeleteProgram(lit.id);
    if (flat.id) glDeleteProgram(flat.id);
}

bool Programs::build(std::string* error) {
    lit.id = link(shaders::lit_vertex, shaders::lit_fragment, error);
    flat.id = link(shaders::flat_vertex, shaders::flat_fragment, error);
    if (!lit.id || !flat.id) return false;
    const auto u = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
    lit.view_proj = u(lit.id, "u_view_proj");
    lit.tex_st = u(lit.id, "u_tex_st");
    lit.outline_px = u(lit.id, "u_outline_px");
    lit.viewport = u(lit.id, "u_viewport");
    lit.tex = u(lit.id, "u_tex");
    lit.has_tex = u(lit.id, "u_has_tex");
    lit.light_dir = u(lit.id, "u_light_dir");
    lit.light_color = u(lit.id, "u_light_color");
    lit.ambient = u(lit.id, "u_ambient");
    lit.camera_pos = u(lit.id, "u_camera_pos");
    lit.outline_color = u(lit.id, "u_outline_color");
    lit.scanner = u(lit.id, "u_scanner");
    lit.scanner_rect = u(lit.id, "u_scanner_rect");
    flat.mvp = u(flat.id, "u_mvp");
    flat.tex = u(flat.id, "u_tex");
    flat.scanner = u(flat.id, "u_scanner");
    flat.scanner_rect = u(flat.id, "u_scanner_rect");
    flat.viewport = u(flat.id, "u_viewport");
    return true;
}

}  // namespace zelk::gl
