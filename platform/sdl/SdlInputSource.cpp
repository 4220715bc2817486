#include "platform/sdl/SdlInputSource.h"

namespace zelk::platform {

using engine::InputEvent;

void InputLink::push(const InputEvent& e) const {
    auto q = queue_.lock();
    if (!q) return;
    // Only the last of a run of moves matters to a frame; keeping one keeps recordings small.
    if (e.type == InputEvent::Type::Move && !q->events.empty() && q->events.back().type == InputEvent::Type::Move)
        q->events.back() = e;
    else
        q->events.push_back(e);
}

InputLink SdlInputSource::install(engine::World& world) {
    auto source = std::make_unique<SdlInputSource>();
    InputLink link = source->link();
    engine::Input::set_source(world, std::move(source));
    return link;
}

void SdlInputSource::poll(std::vector<InputEvent>& events) {
    events.insert(events.end(), queue_->events.begin(), queue_->events.end());
    queue_->events.clear();
}

}  // namespace zelk::platform
