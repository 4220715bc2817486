/*
 * Draws a world's frame in layers. render() prepares the frame and picks one light, runs
 * draw_camera() for each camera in the list, and lays the interface over the result. Within a
 * camera the meshes come before the flat pass, so particles, lines and texts are tested against
 * the depth that solid surfaces left. GL state carries over from step to step, so each stage sets
 * what it relies on. Renderer itself only forwards to Impl, which holds the resources and the
 * statistics the passes share.
 */
#include "platform/gl/Renderer.h"

#include "platform/gl/GlApi.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Drawables.h"
#include "engine/render/Light.h"
#include "platform/gl/FlatPass.h"
#include "platform/gl/Glyphs.h"
#include "platform/gl/GpuResources.h"
#include "platform/gl/InterfacePass.h"
#include "platform/gl/MeshPass.h"
#include "platform/gl/Programs.h"
#include "platform/gl/TextLayouts.h"
#include "platform/gl/View.h"

namespace zelk::gl {

using namespace engine;

// The passes are constructed from members declared above them, so the order of declaration
// matters: members are initialised in that order and destroyed in reverse.
struct Renderer::Impl {
    Stats stats;
    Programs programs;
    GpuResources gpu;
    GlyphAtlas glyphs;
    TextLayouts layouts{glyphs};
    MeshPass meshes{programs.lit, programs.lit_unclipped, gpu, stats};
    FlatPass flat{programs.flat, gpu, glyphs, layouts, stats};
    InterfacePass interface{flat, gpu, stats};
    std::vector<Camera*> cameras;
    GLint origin_x = 0, origin_y = 0;  // the screen's lower-left corner in the framebuffer

    bool init(std::string* error) {
        if (!programs.build(error)) return false;
        gpu.init();
        // Flushing comes first, so that triangles already batched are drawn before the glyphs they
        // refer to are replaced; only then are the layouts dropped. The callback keeps `this`, so
        // an Impl must stay at one address, as it does behind its unique_ptr.
        glyphs.before_restart = [this] {
            flat.flush();
            layouts.invalidate();
        };
        return true;
    }

    // The first directional light wins and later ones are ignored. A negative intensity counts as
    // 0, but such a light still selects the dimmer ambient rather than the unlit case below. White
    // at intensity 1 gives 0.7, so red on a surface facing it is scaled by 0.45 + 0.7 = 1.15.
    static Lighting lighting(Drawables& drawables) {
        Lighting l;
        for (const Light* light : drawables.lights()) {
            if (light->type != LightType::Directional) continue;
            l.dir = light->transform().forward();
            const Color c = light->color * std::max(light->intensity, 0.0f);
            l.color = Vec3{c.r, c.g, c.b} * 0.7f;
            l.ambient = Vec3{0.45f, 0.45f, 0.5f};
            return l;
        }
        // Unlit: colours as authored.
        l.color = {};
        l.ambient = {1, 1, 1};
        return l;
    }

    void draw_camera(const Camera& cam, Drawables& drawables, const Lighting& light, float time) {
        const Vec4 px = cam.pixel_rect();
        const GLint x = static_cast<GLint>(std::lround(px.x)) + origin_x;
        const GLint y = static_cast<GLint>(std::lround(px.y)) + origin_y;
        const GLsizei w = static_cast<GLsizei>(std::lround(px.z)), h = static_cast<GLsizei>(std::lround(px.w));
        if (w <= 0 || h <= 0) return;
        View view;
        view.camera = &cam;
        view.viewport = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
        const Mat4 projection = cam.projection_matrix();
        view.view_proj = projection * cam.world_to_camera_matrix();
        view.eye = cam.transform().position();
        view.forward = cam.transform().forward();
        // For a perspective camera this is the height in pixels of one world unit at distance 1.
        // With a 60 degree vertical field of view, projection(1, 1) is about 1.732, so a 1080
        // pixel viewport gives about 935.
        view.focal_px = projection(1, 1) * view.viewport.w * 0.5f;
        view.time = time;
        glViewport(x, y, w, h);
        // glClear ignores the viewport but obeys the scissor, which keeps this camera from wiping
        // what others drew outside its rectangle.
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        // Clearing depth also obeys the depth mask, so writes must be on before the clears below.
        glDepthMask(GL_TRUE);
        // Clearing depth alone keeps the earlier cameras' picture, yet lets this camera draw over
        // it regardless of distance.
        if (cam.clearDepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT);
        } else {
            const Color c = cam.clearColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The engine's front faces wind clockwise on screen.
        glFrontFace(GL_CW);
        meshes.draw(drawables, view, light);  // leaves blending on, depth writes off
        glDisable(GL_CULL_FACE);
        glScissor(x, y, w, h);
        flat.begin(view.view_proj, view.viewport);
        flat.draw_world(drawables, view);
        // Sends what is still batched while this camera's viewport and matrix are in force.
        flat.flush();
        glDepthMask(GL_TRUE);
    }

    void render(World& world, int width, int height, int x, int y) {
        const auto started = std::chrono::steady_clock::now();
        // Reset before the size check, so a frame of no size reports zeros.
        stats = {};
        if (width <= 0 || height <= 0) return;
        origin_x = x, origin_y = y;
        if (x != 0 || y != 0) {  // letterboxed: the bars are black
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        // Brought up to date before a camera is asked for its pixel rectangle.
        if (Screen::width() != width || Screen::height() != height) Screen::set_size(width, height);
        Drawables& drawables = Drawables::of(world);
        const Lighting light = lighting(drawables);
        const float time = static_cast<float>(world.time());
        glDisable(GL_SCISSOR_TEST);
        glViewport(x, y, width, height);
        Camera::all(world, cameras);
        // Without a camera nothing else would clear the frame, and old pixels would show through.
        if (cameras.empty()) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        for (Camera* cam : cameras) draw_camera(*cam, drawables, light, time);

        // The last camera leaves the scissor on its own rectangle, while the interface spans the
        // whole frame.
        glDisable(GL_SCISSOR_TEST);
        glViewport(x, y, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 *
        // 0.5 = 0.75, where the colour factors would give 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        interface.draw(world, width, height, x, y);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
        glUseProgram(0);
        layouts.end_frame();
        // Time spent on the CPU preparing and issuing the frame; the GPU may still be working on
        // it.
        stats.cpu_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }
};

std::unique_ptr<Renderer> Renderer::create(std::string* error) {
    auto impl = std::make_unique<Impl>();
    if (!impl->init(error)) return nullptr;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Renderer::~Renderer() = default;

void Renderer::render(World& world, int width, int height, int x, int y) { impl_->render(world, width, height, x, y); }

Renderer::Stats Renderer::stats() const { return impl_->stats; }

}  // namespace zelk::gl
