#pragma once
// Pointer and key input of one world, sampled at the start of each frame from the world's source.
//
//   if (Input::pointer_went_down() && !Input::press_taken_by_interface()) aim_at(Input::pointer_position());
//
// Per frame a button reports went_down, held and went_up. A press and its release arriving in one
// frame give all three in that frame. A press arriving after a release of the same button in one
// frame is carried, with every event after it, into the next frame, so a frame never holds the end
// of one press and the start of another. A press while already down only moves the pointer; a
// release while up is ignored.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Vec.h"

namespace engine {

struct InputEvent {
    enum class Type : uint8_t { Press, Move, Release, SecondaryPress, SecondaryRelease, Back };
    Type type = Type::Move;
    Vec2 position;  // screen pixels, origin bottom left; Press and Move only

    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// The platform's window, a test, or a script player.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends, in order, the events that arrived since the previous call (once per frame).
    virtual void poll(std::vector<InputEvent>& events) = 0;
};

// Hands over whatever was pushed into it since the last frame.
class TestInputSource final : public InputSource {
public:
    // Makes a fresh one the world's source and returns it (the world owns it).
    static TestInputSource& install(World& world);

    void press(float x, float y) { push({InputEvent::Type::Press, {x, y}}); }
    void move(float x, float y) { push({InputEvent::Type::Move, {x, y}}); }
    void release() { push({InputEvent::Type::Release, {}}); }
    void secondary_press() { push({InputEvent::Type::SecondaryPress, {}}); }
    void secondary_release() { push({InputEvent::Type::SecondaryRelease, {}}); }
    void back() { push({InputEvent::Type::Back, {}}); }
    void push(InputEvent e) { queued_.push_back(e); }

    void poll(std::vector<InputEvent>& events) override;

private:
    std::vector<InputEvent> queued_;
};

struct ButtonState {
    bool went_down = false, held = false, went_up = false;
    friend bool operator==(const ButtonState&, const ButtonState&) = default;
};

// What a frame's input reads as; tests compare these.
struct InputFrame {
    ButtonState pointer;
    ButtonState secondary;
    bool back = false;
    Vec2 position;
    bool taken_by_interface = false;
    friend bool operator==(const InputFrame&, const InputFrame&) = default;
};

// The world extension that holds the input state.
class InputState {
public:
    explicit InputState(World& world);
    ~InputState();
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;

    const InputFrame& frame() const { return frame_; }
    // The events applied this frame, after carrying any over from the last.
    const std::vector<InputEvent>& events() const { return applied_; }

    // Replacing the source ends a press in progress: the next frame reports it going up.
    void set_source(std::unique_ptr<InputSource> source);
    InputSource* source() const { return source_.get(); }

    // Asked in order when the pointer goes down, with where it went down; the first to return true
    // takes the press, and its release handler is called when that press goes up, with where.
    using PressHandler = std::function<bool(Vec2)>;
    using ReleaseHandler = std::function<void(Vec2)>;
    using HandlerId = uint32_t;
    HandlerId add_press_handler(PressHandler on_press, ReleaseHandler on_release = {});
    void remove_press_handler(HandlerId id);

    // The frame's sampling; runs in the world's input phase.
    void sample();

private:
    struct Handler {
        HandlerId id;
        PressHandler press;
        ReleaseHandler release;
    };
    bool apply(const InputEvent& e);  // false: carry this event and the rest into the next frame
    void press_started(Vec2 at);

    World* world_;
    World::HookId hook_ = 0;
    std::unique_ptr<InputSource> source_;
    std::unique_ptr<InputSource> next_source_;
    bool sampling_ = false, source_pending_ = false;
    std::vector<InputEvent> incoming_;  // reused each frame
    std::vector<InputEvent> carried_;
    std::vector<InputEvent> applied_;
    InputFrame frame_;
    bool down_ = false, secondary_down_ = false;
    bool release_owed_ = false, secondary_release_owed_ = false;  // source replaced mid-press
    std::vector<Handler> handlers_;
    HandlerId next_handler_ = 1;
    HandlerId taker_ = 0;  // handler that took the current press
};

// The current world's input, for game code.
class Input {
public:
    static bool pointer_went_down();
    static bool pointer_held();
    static bool pointer_went_up();
    static Vec2 pointer_position();
    static bool secondary_went_down();
    static bool secondary_held();
    static bool secondary_went_up();
    static bool back_went_down();
    // The interface took the current press: true from its went-down frame through its went-up frame.
    static bool press_taken_by_interface();

    static InputState& of(World& world) { return world.extension<InputState>(); }
    static void set_source(World& world, std::unique_ptr<InputSource> source) {
        of(world).set_source(std::move(source));
    }
};

}  // namespace engine
