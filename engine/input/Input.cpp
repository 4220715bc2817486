/*
 * Turns the events polled from a world's source into one InputFrame per frame, which the static
 * Input functions read for the current world. sample() lines up owed releases, events carried over
 * and newly polled ones, then applies them in that order until one has to wait for the next frame.
 * A press is offered to the registered handlers as it is applied, and the one that takes it is
 * remembered until the release. Handlers and the source may call back into this state while it is
 * sampling, so source swaps and list removals are put off.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace engine {

void TestInputSource::poll(std::vector<InputEvent>& events) {
    events.insert(events.end(), queued_.begin(), queued_.end());
    queued_.clear();
}

// The reference stays good only while this source is in place; replacing it destroys the object.
TestInputSource& TestInputSource::install(World& world) {
    auto owned = std::make_unique<TestInputSource>();
    TestInputSource& source = *owned;
    Input::set_source(world, std::move(owned));
    return source;
}

InputState::InputState(World& world) : world_(&world) {
    hook_ = world.add_hook(FramePhase::Input, [this] { sample(); });
}

InputState::~InputState() { world_->remove_hook(hook_); }

// Carried events came from the old source and are dropped with it. A button still down gets an
// owed release, since the new source knows nothing of that press.
void InputState::set_source(std::unique_ptr<InputSource> source) {
    if (sampling_) {  // asked by the source or a handler while sampling: swap once that is over
        next_source_ = std::move(source);
        source_pending_ = true;
        return;
    }
    source_ = std::move(source);
    carried_.clear();
    release_owed_ = release_owed_ || down_;
    secondary_release_owed_ = secondary_release_owed_ || secondary_down_;
}

// Ids start at 1, leaving 0 to mark a removed entry and, in taker_, a press nobody took.
InputState::HandlerId InputState::add_press_handler(PressHandler on_press, ReleaseHandler on_release) {
    handlers_.push_back({next_handler_, std::move(on_press), std::move(on_release)});
    return next_handler_++;
}

void InputState::remove_press_handler(HandlerId id) {
    // Only cleared here: the list may be being walked; sample() drops the empty entries.
    for (Handler& h : handlers_)
        if (h.id == id) h = Handler{0, {}, {}};
    // The removed handler gets no release call, but taken_by_interface stays set until the press
    // is over.
    if (taker_ == id) taker_ = 0;
}

void InputState::sample() {
    std::erase_if(handlers_, [](const Handler& h) { return h.id == 0; });
    frame_.pointer = {};
    frame_.secondary = {};
    frame_.back = false;
    // down_ still holds last frame's outcome here, so the flag lasts through the frame of the
    // release and clears in the one after.
    if (!down_) frame_.taken_by_interface = false;
    applied_.clear();

    incoming_.clear();
    // Owed releases go ahead of everything else, so the old press has ended before the new
    // source's first event is applied.
    if (release_owed_) incoming_.push_back({InputEvent::Type::Release, {}});
    if (secondary_release_owed_) incoming_.push_back({InputEvent::Type::SecondaryRelease, {}});
    release_owed_ = secondary_release_owed_ = false;
    incoming_.insert(incoming_.end(), carried_.begin(), carried_.end());
    carried_.clear();
    sampling_ = true;
    if (source_) source_->poll(incoming_);

    // With Press, Release, Press, Move queued, the first two are applied and the event at index 2
    // is refused, so the last two are carried. This frame reads down, held and up; the next reads
    // down and held.
    for (size_t i = 0; i < incoming_.size(); ++i)
        if (!apply(incoming_[i])) {
            carried_.assign(incoming_.begin() + static_cast<std::ptrdiff_t>(i), incoming_.end());
            break;
        }
    // A press released within the same frame leaves down_ false, and went_down still makes it
    // count as held.
    frame_.pointer.held = down_ || frame_.pointer.went_down;
    frame_.secondary.held = secondary_down_ || frame_.secondary.went_down;
    // Has to be cleared before set_source() below, which would otherwise only put the swap off
    // again.
    sampling_ = false;
    if (source_pending_) {  // after its events, so a press they began is ended next frame
        source_pending_ = false;
        set_source(std::move(next_source_));
    }
}

// Returns true when the event is used up, including when it is ignored, and false before changing
// anything when it must wait.
bool InputState::apply(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::Press:
            if (frame_.pointer.went_up) return false;
            frame_.position = e.position;
            if (down_) {  // no second press without a release: just a move
                applied_.push_back({T::Move, e.position});
                return true;
            }
            down_ = true;
            frame_.pointer.went_down = true;
            applied_.push_back(e);
            press_started(e.position);
            return true;
        case T::Move:
            frame_.position = e.position;
            applied_.push_back(e);
            return true;
        case T::Release:
            if (!down_) return true;
            down_ = false;
            frame_.pointer.went_up = true;
            applied_.push_back({T::Release, {}});
            // The taker is cleared before its handler runs, so the handler may remove itself. One
            // removed since the press is no longer found, and nothing is called.
            if (HandlerId taker = std::exchange(taker_, 0)) {
                for (size_t i = 0; i < handlers_.size(); ++i)
                    if (handlers_[i].id == taker && handlers_[i].release) {
                        auto release = handlers_[i].release;  // the handler may change the list
                        // Release events carry no position, so this passes the one from the last
                        // Press or Move applied.
                        release(frame_.position);
                        break;
                    }
            }
            return true;
        case T::SecondaryPress:
            if (frame_.secondary.went_up) return false;
            if (secondary_down_) return true;
            secondary_down_ = true;
            frame_.secondary.went_down = true;
            applied_.push_back({T::SecondaryPress, {}});
            return true;
        case T::SecondaryRelease:
            if (!secondary_down_) return true;
            secondary_down_ = false;
            frame_.secondary.went_up = true;
            applied_.push_back({T::SecondaryRelease, {}});
            return true;
        case T::Back:
            // The frame holds a single flag for this key, so a second Back waits: three in one
            // frame are reported over three frames.
            if (frame_.back) return false;
            frame_.back = true;
            applied_.push_back({T::Back, {}});
            return true;
    }
    return true;
}

void InputState::press_started(Vec2 at) {
    frame_.taken_by_interface = false;
    taker_ = 0;
    // Walks by index and rereads the size because a handler may add others, which can move the
    // list's storage; those added are asked about this same press.
    for (size_t i = 0; i < handlers_.size(); ++i) {
        if (handlers_[i].id == 0 || !handlers_[i].press) continue;
        const HandlerId id = handlers_[i].id;
        auto press = handlers_[i].press;  // the handler may change the list
        if (press(at)) {
            taker_ = id;
            frame_.taken_by_interface = true;
            return;
        }
    }
}

namespace {
// Needs a current world. The input state is fetched through the world's extension on each call, so
// the answer follows whichever world is current.
const InputFrame& now() {
    World* world = World::current();
    assert(world && "no world");
    return Input::of(*world).frame();
}
}  // namespace

bool Input::pointer_went_down() { return now().pointer.went_down; }
bool Input::pointer_held() { return now().pointer.held; }
bool Input::pointer_went_up() { return now().pointer.went_up; }
Vec2 Input::pointer_position() { return now().position; }
bool Input::secondary_went_down() { return now().secondary.went_down; }
bool Input::secondary_held() { return now().secondary.held; }
bool Input::secondary_went_up() { return now().secondary.went_up; }
bool Input::back_went_down() { return now().back; }
bool Input::press_taken_by_interface() { return now().taken_by_interface; }

}  // namespace engine
