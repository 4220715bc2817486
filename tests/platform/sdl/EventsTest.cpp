/*
 * Hand-built SDL events go through the stages that turn them into game input, and the results are
 * compared exactly. EventTranslator maps one event and a viewport to input events or returns an
 * app key; EventRouter adds window size, key and quit handling; SdlInputSource takes events
 * through an InputLink and hands them over when it is polled. The translator remembers what is
 * held between calls, so the order within a sequence matters. App, Screen and SDL's queue are
 * shared by the whole process, so the router tests put them back in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/services/App.h"
#include "platform/sdl/Events.h"
#include "platform/sdl/SdlInputSource.h"

namespace zelk::platform {
namespace {

using engine::InputEvent;
using T = InputEvent::Type;

// A high-DPI window: 540x1200 points drawn at 1080x2400 pixels.
const Viewport hidpi{540, 1200, 1080, 2400};

// SDL_Event is a union read according to type, so type must match the member filled in. The
// default which of 0 passes as a real mouse, while sdl_ids::touch_mouse marks an event the
// translator has to drop.
SDL_Event mouse_button(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouse_motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// Finger coordinates are fractions of the window from 0 to 1, unlike the points of the mouse
// helpers. Touch id 1 passes as a real touch device; sdl_ids::mouse_touch marks one made from the
// mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event key(SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    return e;
}
SDL_Event window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

InputEvent press(float x, float y) { return {T::Press, {x, y}}; }
InputEvent move(float x, float y) { return {T::Move, {x, y}}; }
// Built without a position: a button or finger let go at a new place is expected as a move there,
// then this release.
const InputEvent release{T::Release, {}};
const InputEvent sec_press{T::SecondaryPress, {}};
const InputEvent sec_release{T::SecondaryRelease, {}};
const InputEvent back{T::Back, {}};

// Names are looked up by the enum's numeric value, so the array must keep the order of
// InputEvent::Type, and a type added there needs a name here.
std::string show(const std::vector<InputEvent>& events) {
    static const char* names[] = {"Press", "Move", "Release", "SecondaryPress", "SecondaryRelease", "Back"};
    std::string s;
    for (const auto& e : events)
        s += std::string(names[static_cast<int>(e.type)]) + "(" + std::to_string(e.position.x) + "," +
             std::to_string(e.position.y) + ") ";
    return s;
}

// The events of in go through one translator in sequence and out is all they add together, so a
// dropped event shows only as something absent from out.
struct Case {
    const char* name;
    std::vector<SDL_Event> in;
    std::vector<InputEvent> out;
};

// Fingers scale without the half-point shift of the mouse: (0.25, 0.75) gives 0.25 * 1080 = 270
// and 2400 - 0.75 * 2400 = 600. The cases also fix who owns the pointer: the first finger down
// keeps it until it lifts, and other fingers and the mouse are dropped meanwhile. Losing focus
// releases both held buttons, so the button-ups that come later must add nothing, or the game
// would see two releases.
TEST(SdlEvents, TranslationTable) {
    const SDL_FingerID f1 = 7, f2 = 8;
    // Point (x, y) is pixel ((x + 0.5) * 2, 2400 - (y + 0.5) * 2): DPI scale, y flipped.
    const std::vector<Case> cases = {
        {"left press, move, release",
         {mouse_button(true, SDL_BUTTON_LEFT, 10, 20), mouse_motion(30, 40), mouse_button(false, SDL_BUTTON_LEFT, 31, 41)},
         {press(21, 2359), move(61, 2319), move(63, 2317), release}},
        {"hover moves the pointer; a stray release is dropped",
         {mouse_motion(0, 0), mouse_button(false, SDL_BUTTON_LEFT, 0, 0)},
         {move(1, 2399)}},
        {"right button is the secondary",
         {mouse_button(true, SDL_BUTTON_RIGHT, 5, 5), mouse_button(false, SDL_BUTTON_RIGHT, 5, 5)},
         {sec_press, sec_release}},
        {"middle button does nothing", {mouse_button(true, SDL_BUTTON_MIDDLE, 5, 5)}, {}},
        {"escape is back, its key repeat is not", {key(SDLK_ESCAPE), key(SDLK_ESCAPE, true), key(SDLK_a)}, {back}},
        {"finger with normalised coordinates",
         {finger(SDL_FINGERDOWN, f1, 0.25f, 0.75f), finger(SDL_FINGERMOTION, f1, 0.5f, 0.5f),
          finger(SDL_FINGERUP, f1, 1, 0)},
         {press(270, 600), move(540, 1200), move(1080, 2400), release}},
        {"mouse events made from touches are ignored",
         {mouse_button(true, SDL_BUTTON_LEFT, 10, 20, sdl_ids::touch_mouse), mouse_motion(3, 3, sdl_ids::touch_mouse),
          mouse_button(false, SDL_BUTTON_LEFT, 10, 20, sdl_ids::touch_mouse)},
         {}},
        {"touches made from the mouse are ignored",
         {finger(SDL_FINGERDOWN, f1, 0.5f, 0.5f, sdl_ids::mouse_touch)},
         {}},
        {"a second finger is ignored while the first holds",
         {finger(SDL_FINGERDOWN, f1, 0, 0), finger(SDL_FINGERDOWN, f2, 0.5f, 0.5f), finger(SDL_FINGERMOTION, f2, 1, 1),
          finger(SDL_FINGERUP, f2, 1, 1), finger(SDL_FINGERUP, f1, 0, 1)},
         {press(0, 2400), move(0, 0), release}},
        {"the mouse is ignored while a finger holds",
         {finger(SDL_FINGERDOWN, f1, 0, 0), mouse_button(true, SDL_BUTTON_LEFT, 1, 1), mouse_motion(2, 2),
          mouse_button(false, SDL_BUTTON_LEFT, 2, 2), finger(SDL_FINGERUP, f1, 0, 0)},
         {press(0, 2400), move(0, 2400), release}},
        {"losing focus ends what is held",
         {mouse_button(true, SDL_BUTTON_LEFT, 0, 0), mouse_button(true, SDL_BUTTON_RIGHT, 0, 0),
          window_event(SDL_WINDOWEVENT_FOCUS_LOST), mouse_button(false, SDL_BUTTON_LEFT, 0, 0),
          mouse_button(false, SDL_BUTTON_RIGHT, 0, 0)},
         {press(1, 2399), sec_press, release, sec_release}},
    };
    for (const Case& c : cases) {
        // Held buttons and fingers are kept between events, so a shared translator would let one
        // case affect the next.
        EventTranslator translator;
        std::vector<InputEvent> out;
        for (const SDL_Event& e : c.in) EXPECT_FALSE(translator.translate(e, hidpi, out).has_value()) << c.name;
        EXPECT_EQ(out, c.out) << c.name << "\n got:    " << show(out) << "\n wanted: " << show(c.out);
    }
}

TEST(SdlEvents, WithoutDpiScalePointsArePixels) {
    const Viewport plain{100, 200, 100, 200};
    EXPECT_EQ(window_to_screen(0, 0, plain), (engine::Vec2{0.5f, 199.5f}));
    EXPECT_EQ(window_to_screen(99, 199, plain), (engine::Vec2{99.5f, 0.5f}));
}

TEST(SdlEvents, ALandscapeWindowMapsPointsIntoTheLetterboxedScreen) {
    // 1920x1080 shows the game in the middle 810 pixels, from x = 555.
    const Viewport wide{960, 540, 1920, 1080};
    // The bar is taken off after scaling to pixels: x is (277.25 + 0.5) * 2 - 555 = 0.5, and y is
    // 1080 - (269.75 + 0.5) * 2 = 539.5.
    EXPECT_EQ(window_to_screen(277.25f, 269.75f, wide), (engine::Vec2{0.5f, 539.5f}));
    EXPECT_EQ(window_to_screen(682.25f, 0, wide), (engine::Vec2{810.5f, 1079}));  // just past the right edge
    // Points in the bars are not clamped: x is 0.5 * 2 - 555 = -554.
    EXPECT_EQ(window_to_screen(0, 0, wide), (engine::Vec2{-554, 1079}));          // in the left bar: off the screen
    EventTranslator translator;
    std::vector<InputEvent> out;
    // A finger is a fraction of the whole window, bars included: 0.5 * 1920 - 555 = 405, the
    // middle of the 810 pixels.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.5f;
    translator.translate(finger, wide, out);
    EXPECT_EQ(out, (std::vector<InputEvent>{press(405, 540)}));
}

// App keys come back as the return value and leave out untouched, so the game doesn't get them as
// input. A repeat gives nullopt, or a held F3 would keep flipping the overlay.
TEST(SdlEvents, AppKeysAreReturnedNotInput) {
    EventTranslator translator;
    std::vector<InputEvent> out;
    EXPECT_EQ(translator.translate(key(SDLK_F12), hidpi, out), Key::Screenshot);
    EXPECT_EQ(translator.translate(key(SDLK_F3), hidpi, out), Key::ToggleOverlay);
    EXPECT_EQ(translator.translate(key(SDLK_F3, true), hidpi, out), std::nullopt);
    EXPECT_EQ(translator.translate(key(SDLK_F5), hidpi, out), Key::Reload);
    EXPECT_EQ(translator.translate(key(SDLK_F5, true), hidpi, out), std::nullopt) << "a held key reloads once";
    EXPECT_TRUE(out.empty());
}

// The router changes static App and Screen state that outlives a test, so both are reset before
// another test can read them.
class SdlRouter : public ::testing::Test {
protected:
    void TearDown() override {
        engine::App::reset_for_tests();
        engine::Screen::set_size(1080, 2400);
    }
};

TEST_F(SdlRouter, ResizeSetsTheScreenToTheDrawableSize) {
    Viewport now{540, 1200, 1080, 2400};
    EventRouter router;
    // The lambda captures now by reference, so assigning to now below stands for a resized window,
    // which the router sees when it next measures.
    router.measure = [&now] { return now; };
    router.refresh_viewport();
    EXPECT_EQ(engine::Screen::width(), 1080);
    now = {300, 600, 600, 1200};
    std::vector<InputEvent> out;
    router.handle(window_event(SDL_WINDOWEVENT_SIZE_CHANGED), out);
    EXPECT_EQ(engine::Screen::width(), 600);
    EXPECT_EQ(engine::Screen::height(), 1200);
    // Later positions use the new scale.
    router.handle(mouse_button(true, SDL_BUTTON_LEFT, 0, 0), out);
    // The scale is still 600 / 300 = 2, but the height is new: y is 1200 - 0.5 * 2 = 1199, where
    // the old viewport would give 2399.
    EXPECT_EQ(out, (std::vector<InputEvent>{press(1, 1199)}));
    // Turned landscape, the game keeps a portrait screen.
    now = {1200, 600, 2400, 1200};
    router.handle(window_event(SDL_WINDOWEVENT_SIZE_CHANGED), out);
    // The width follows from the height, in the same 3:4 shape as 810 by 1080: 1200 * 3 / 4 = 900.
    EXPECT_EQ(engine::Screen::width(), 900);
    EXPECT_EQ(engine::Screen::height(), 1200);
}

TEST_F(SdlRouter, ClosingAsksToQuitAndKeysReachTheHandler) {
    EventRouter router;
    std::vector<Key> keys;
    router.on_key = [&keys](Key k) { keys.push_back(k); };
    std::vector<InputEvent> out;
    router.handle(key(SDLK_F12), out);
    EXPECT_EQ(keys, std::vector<Key>{Key::Screenshot});
    EXPECT_FALSE(engine::App::quit_requested());
    router.handle(window_event(SDL_WINDOWEVENT_CLOSE), out);
    EXPECT_TRUE(engine::App::quit_requested());
    // Cleared so that the next check proves SDL_QUIT raises the request too, not just the window
    // close before it.
    engine::App::reset_quit();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    router.handle(quit, out);
    EXPECT_TRUE(engine::App::quit_requested());
}

// Through SDL's own queue and the input source into a world's frames.
TEST_F(SdlRouter, QueuedEventsReachTheWorldsInputOnTheRightFrames) {
    // Only the event subsystem is started, so the queue works without a window or display.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Anything left in the shared queue would be drained as input of the first frame.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    engine::World world;
    InputLink link = SdlInputSource::install(world);
    EventRouter router;
    router.measure = [] { return hidpi; };
    router.refresh_viewport();
    // One call is one game frame. Events must be queued, drained and pushed over the link before
    // the step, because the frame read afterwards is the one that step made.
    auto frame = [&](std::vector<SDL_Event> events) -> engine::InputFrame {
        for (SDL_Event& e : events) EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        std::vector<InputEvent> out;
        router.drain(out);
        for (const auto& e : out) link.push(e);
        world.step(1.0 / 60);
        return engine::Input::of(world).frame();
    };

    auto f = frame({mouse_button(true, SDL_BUTTON_LEFT, 10, 20)});
    // The first flag is true on the frame of the press, the second while held and the third on the
    // frame of the release, so the checks below see them change one frame at a time.
    EXPECT_EQ(f.pointer, (engine::ButtonState{true, true, false}));
    EXPECT_EQ(f.position, (engine::Vec2{21, 2359}));
    // Both moves fall in one frame and the last one counts: 31.5 * 2 = 63 and 2400 - 41.5 * 2 =
    // 2317.
    f = frame({mouse_motion(30, 40), mouse_motion(31, 41)});
    EXPECT_EQ(f.pointer, (engine::ButtonState{false, true, false}));
    EXPECT_EQ(f.position, (engine::Vec2{63, 2317}));
    f = frame({mouse_button(false, SDL_BUTTON_LEFT, 31, 41), mouse_button(true, SDL_BUTTON_RIGHT, 0, 0)});
    EXPECT_EQ(f.pointer, (engine::ButtonState{false, false, true}));
    EXPECT_EQ(f.secondary, (engine::ButtonState{true, true, false}));
    f = frame({key(SDLK_ESCAPE)});
    EXPECT_EQ(f.pointer, engine::ButtonState{});
    EXPECT_TRUE(f.back);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// A move merges only with the move directly before it. Merging across the press would lose where
// the pointer was ahead of it, so move(2, 2) stays. Polling also empties the source, so the second
// poll adds nothing.
TEST(SdlInputSource, KeepsOnlyTheLastOfConsecutiveMoves) {
    SdlInputSource source;
    InputLink link = source.link();
    for (const auto& e : {move(1, 1), move(2, 2), press(3, 3), move(4, 4), move(5, 5), release}) link.push(e);
    std::vector<InputEvent> out;
    source.poll(out);
    EXPECT_EQ(out, (std::vector<InputEvent>{move(2, 2), press(3, 3), move(5, 5), release}));
    out.clear();
    source.poll(out);
    EXPECT_TRUE(out.empty());
}

// The world can drop the source while someone still holds the link, so the link has to notice that
// by itself and report it through connected().
TEST(SdlInputSource, LinkGoesDeadWhenTheWorldReplacesTheSource) {
    engine::World world;
    InputLink link = SdlInputSource::install(world);
    EXPECT_TRUE(link.connected());
    engine::TestInputSource::install(world);
    EXPECT_FALSE(link.connected());
    link.push(press(1, 1));  // dropped, nothing dangles
    world.step(1.0 / 60);
    EXPECT_FALSE(engine::Input::of(world).frame().pointer.went_down);
}

}  // namespace
}  // namespace zelk::platform
