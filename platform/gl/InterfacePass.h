#pragma once
// The interface: each active canvas by sortOrder (ties in hierarchy order), its widgets' pictures
// and texts in hierarchy order, in screen pixels over everything the cameras drew.
#include <utility>
#include <vector>

#include "platform/gl/FlatPass.h"

namespace engine {
class World;
class SceneObject;
class Canvas;
class Image;
class Text;
class UIRect;
}  // namespace engine

namespace zelk::gl {

class InterfacePass {
public:
    InterfacePass(FlatPass& flat, GpuResources& gpu, Renderer::Stats& stats) : flat_(flat), gpu_(gpu), stats_(stats) {}

    // The screen's lower-left corner sits at (x, y) of the framebuffer.
    void draw(engine::World& world, int width, int height, int x, int y);

private:
    const std::vector<engine::Canvas*>& canvases(engine::World& world);
    void draw_object(engine::SceneObject& o, bool root, engine::Canvas& canvas);
    void draw_image(const engine::Image& img, const engine::UIRect& rect);
    void draw_text(const engine::Text& t, const engine::UIRect& rect, engine::Canvas& canvas);

    FlatPass& flat_;
    GpuResources& gpu_;
    Renderer::Stats& stats_;
    // The drawing order, sorted again only when the live canvases or their sortOrders change.
    std::vector<std::pair<engine::Canvas*, int>> seen_, last_;
    std::vector<engine::Canvas*> ordered_;
};

}  // namespace zelk::gl
