/*
 * Brings up an EGL display and an OpenGL context with no window, then a framebuffer object of
 * fixed size that takes the place of a screen. create() keeps a strict order because each step
 * needs the one before: display, API binding, context, making it current, and only then GL
 * objects. The handles go into the object before the first GL call, so a late failure is cleaned
 * up by the destructor. make_current() and read_pixels() bind the framebuffer again, so drawing
 * code may bind others in between.
 */
#include "platform/gl/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdio>

#include "platform/gl/Screenshot.h"

namespace zelk::gl {

namespace {

// eglGetError reports on the latest EGL call of this thread, so this must run straight after the
// step that failed, before another EGL call replaces the code. A code of 0x3003 ends the message
// with "(EGL error 0x3003)".
std::string egl_error(const char* step) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string("offscreen OpenGL context: ") + step + " failed (EGL error " + code + ")";
}

bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::create(int width, int height, std::string* error) {
    if (width <= 0 || height <= 0) {
        fail(error, "offscreen OpenGL context: size must be positive, got " + std::to_string(width) + "x" +
                        std::to_string(height));
        return nullptr;
    }
    // Client extensions are asked for without a display, because the platform has to be known
    // before one is opened. An EGL without client extensions answers null here, which counts as
    // unsupported.
    const char* client_ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!client_ext || std::string(client_ext).find("EGL_MESA_platform_surfaceless") == std::string::npos) {
        fail(error, "offscreen OpenGL context: EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
        return nullptr;
    }
    auto get_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_display) {
        fail(error, "offscreen OpenGL context: eglGetPlatformDisplayEXT is missing");
        return nullptr;
    }
    EGLDisplay display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        fail(error, egl_error("eglInitialize"));
        return nullptr;
    }
    // The bound API is per-thread state and starts as OpenGL ES; without this call
    // eglCreateContext would not make a desktop OpenGL context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        fail(error, egl_error("eglBindAPI(OpenGL)"));
        return nullptr;
    }
    // The surface type is spelled out because EGL otherwise asks for window support, which a
    // display without windows may not offer.
    const EGLint config_attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                     EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Finding no config is not an error yet: config goes back to null and the context is still
    // tried.
    if (!eglChooseConfig(display, config_attribs, &config, 1, &count) || count < 1) config = nullptr;
    const EGLint context_attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
    // Without a matching config the context can still be made config-less (EGL_KHR_no_config_context).
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attribs);
    if (context == EGL_NO_CONTEXT) {
        fail(error, egl_error("eglCreateContext(OpenGL 3.3 core)"));
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. From here on the object owns the
    // context, and each early return below releases it through the destructor.
    std::unique_ptr<OffscreenContext> out(new OffscreenContext());
    out->display_ = display;
    out->context_ = context;
    out->width_ = width;
    out->height_ = height;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        fail(error, egl_error("eglMakeCurrent(surfaceless)"));
        return nullptr;
    }
    glGenFramebuffers(1, &out->fbo_);
    glGenRenderbuffers(1, &out->color_);
    glGenRenderbuffers(1, &out->depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, out->color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, out->depth_);
    // Depth and stencil share one renderbuffer, attached below at the combined attachment point.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, out->fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, out->color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, out->depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        fail(error, "offscreen OpenGL context: the framebuffer is incomplete");
        return nullptr;
    }
    // A context first made current without a surface has no window size to take its viewport from,
    // so it is set here.
    glViewport(0, 0, width, height);
    return out;
}

// GL objects can only be deleted while their context is current, so it is made current first;
// should that fail, they go with the context. It is then released, since EGL puts off destroying a
// context that is still current. Afterwards the calling thread has no current context, even if it
// had another one before.
OffscreenContext::~OffscreenContext() {
    if (!context_) return;
    auto display = static_cast<EGLDisplay>(display_);
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_))) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (color_) glDeleteRenderbuffers(1, &color_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
    }
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(context_));
    // The display is shared by every context of the process, so it is left initialised.
}

bool OffscreenContext::make_current() {
    if (!eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)))
        return false;
    // The framebuffer binding belongs to the context and may have changed since the last use. When
    // the context cannot be made current, no GL call is made.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
}

// Works on whichever context is current, so call make_current() first if another one was in use.
// The framebuffer stays bound afterwards.
std::vector<uint8_t> OffscreenContext::read_pixels() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return read_framebuffer(width_, height_);
}

}  // namespace zelk::gl
