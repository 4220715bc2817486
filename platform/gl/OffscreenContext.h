#pragma once
// An OpenGL 3.3 core context without a window (EGL, Mesa's surfaceless platform), drawing into a
// framebuffer object of a fixed size: for tests, tools and headless screenshots.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelk::gl {

class OffscreenContext {
public:
    // Null with `error` saying which step failed when no such context can be made here.
    static std::unique_ptr<OffscreenContext> create(int width, int height, std::string* error);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Makes the context current and binds its framebuffer.
    bool make_current();
    unsigned framebuffer() const { return fbo_; }
    // RGBA8 pixels of the framebuffer, rows bottom to top.
    std::vector<uint8_t> read_pixels() const;

private:
    OffscreenContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace zelk::gl
