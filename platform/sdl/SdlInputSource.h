#pragma once
// The window's input source: events translated from SDL wait here until the world's next frame.
// The source belongs to the world; the window reaches it through a link that goes dead once the
// world drops the source, so nothing dangles and nothing piles up.
#include <memory>
#include <vector>

#include "engine/input/Input.h"

namespace zelk::platform {

class SdlInputSource;

class InputLink {
public:
    InputLink() = default;
    // False once the source is gone (replaced or its world destroyed); pushes are then dropped.
    bool connected() const { return !queue_.expired(); }
    void push(const engine::InputEvent& e) const;

private:
    friend class SdlInputSource;
    struct Queue {
        std::vector<engine::InputEvent> events;
    };
    explicit InputLink(std::weak_ptr<Queue> q) : queue_(std::move(q)) {}
    std::weak_ptr<Queue> queue_;
};

class SdlInputSource final : public engine::InputSource {
public:
    // Makes a fresh one the world's source and returns the link to feed it.
    static InputLink install(engine::World& world);

    SdlInputSource() : queue_(std::make_shared<InputLink::Queue>()) {}
    InputLink link() const { return InputLink(queue_); }
    void poll(std::vector<engine::InputEvent>& events) override;

private:
    std::shared_ptr<InputLink::Queue> queue_;
};

}  // namespace zelk::platform
