#pragma once
// The page's pointer and back key as the world's input source: the first finger of a touch, or the
// mouse, is the pointer; Escape and the browser's back are the back key. Events wait here until the
// world's next frame; a link that goes dead with the source keeps the page's handlers safe.
#include <memory>
#include <vector>

#include "engine/input/Input.h"

namespace zelk::web {

class WebInput final : public engine::InputSource {
public:
    struct Queue {
        std::vector<engine::InputEvent> events;
    };
    // Makes a fresh source the world's, and starts listening on the page's canvas.
    static void install(engine::World& world);

    WebInput() : queue_(std::make_shared<Queue>()) {}
    void poll(std::vector<engine::InputEvent>& events) override;

private:
    std::shared_ptr<Queue> queue_;
};

// Page CSS pixels (the canvas fills the page from its top left) to the game's screen pixels (origin bottom left, inside its letterbox).
engine::Vec2 page_to_screen(double css_x, double css_y, double css_width, double css_height, int drawable_width,
                            int drawable_height);

}  // namespace zelk::web
