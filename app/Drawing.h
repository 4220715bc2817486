#pragma once
// Drawing for the game executable: a window's context or, headless, an offscreen one made on the
// first screenshot. Screenshots read back what was drawn and write a PNG.
#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class World;
}
namespace zelk::gl {
class OffscreenContext;
class Renderer;
}

namespace zelk {

class Drawing {
public:
    Drawing();
    ~Drawing();
    // Headless: draws the world into an offscreen frame and writes it. The frame is the screen's
    // size unless set_frame_size gave another (a landscape one shows the game letterboxed).
    bool screenshot_offscreen(engine::World& world, const std::filesystem::path& file, std::string* error);
    void set_frame_size(int width, int height) { frame_width_ = width, frame_height_ = height; }
    // With the window's context current: draws the frame, the game inside its area of it
    // (engine/ui/ScreenArea.h).
    bool draw(engine::World& world, int width, int height, std::string* error);
    // Writes what was drawn last into the current framebuffer.
    static bool save_current(int width, int height, const std::filesystem::path& file, std::string* error);
    int draw_calls() const;

private:
    std::unique_ptr<gl::OffscreenContext> offscreen_;
    std::unique_ptr<gl::Renderer> renderer_;
    int frame_width_ = 0, frame_height_ = 0;
};

}  // namespace zelk
