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
    // Headless: draws the world into an offscreen frame of the screen's size and writes it.
    bool screenshot_offscreen(engine::World& world, const std::filesystem::path& file, std::string* error);
    // With the window's context current: draws the frame.
    bool draw(engine::World& world, int width, int height, std::string* error);
    // Writes what was drawn last into the current framebuffer.
    static bool save_current(int width, int height, const std::filesystem::path& file, std::string* error);
    int draw_calls() const;

private:
    std::unique_ptr<gl::OffscreenContext> offscreen_;
    std::unique_ptr<gl::Renderer> renderer_;
};

}  // namespace zelk
