/*
 * Draws a world with a renderer made on first use, in the caller's current context or in an
 * offscreen one kept between screenshots. The renderer's GL objects live in the context it was
 * made in, so that context must be current when it draws or is destroyed.
 */
#include "app/Drawing.h"

#include "engine/core/Screen.h"
#include "engine/ui/ScreenArea.h"
#include "platform/gl/OffscreenContext.h"
#include "platform/gl/Renderer.h"
#include "platform/gl/Screenshot.h"

namespace zelk {

Drawing::Drawing() = default;
// The renderer goes first, while its context still exists.
Drawing::~Drawing() {
    if (offscreen_) offscreen_->make_current();
    renderer_.reset();
}

bool Drawing::draw(engine::World& world, int width, int height, std::string* error) {
    // A failed create leaves this null, so the next call tries again.
    if (!renderer_) renderer_ = gl::Renderer::create(error);
    if (!renderer_) return false;
    const engine::ScreenArea area = engine::screen_area(width, height);
    renderer_->render(world, area.width, area.height, area.x, area.y);
    return true;
}

bool Drawing::save_current(int width, int height, const std::filesystem::path& file, std::string* error) {
    return gl::write_png(file, gl::read_framebuffer(width, height), width, height, error);
}

bool Drawing::screenshot_offscreen(engine::World& world, const std::filesystem::path& file, std::string* error) {
    int w = frame_width_ > 0 ? frame_width_ : engine::Screen::width();
    int h = frame_height_ > 0 ? frame_height_ : engine::Screen::height();
    // A size change, say 640x360 to 1280x720, drops the renderer while its old context is current,
    // then the context; both are remade below.
    if (offscreen_ && (offscreen_->width() != w || offscreen_->height() != h)) {
        offscreen_->make_current();
        renderer_.reset();
        offscreen_.reset();
    }
    if (!offscreen_) offscreen_ = gl::OffscreenContext::create(w, h, error);
    if (!offscreen_ || !offscreen_->make_current()) return false;
    if (!draw(world, w, h, error)) return false;
    return gl::write_png(file, offscreen_->read_pixels(), w, h, error);
}

int Drawing::draw_calls() const { return renderer_ ? renderer_->stats().draw_calls : 0; }

}  // namespace zelk
