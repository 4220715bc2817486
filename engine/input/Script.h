#pragma once
// Scripted input: timed pointer and key actions in a text file, played as the world's input source,
// and a recorder that writes a world's input back out as such a script.
//
//   # open the menu and start
//   wait 0.5
//   tap 540 1200
//   tap-widget Canvas/Menu/Start
//   drag 100 400 900 400 1.5
//   frames 10
//   screenshot after-start.png
//
// One action per line; `#` starts a comment, blank lines are skipped. X Y are screen pixels
// (origin bottom left), S scaled seconds, N frames, PATH an object path ("Canvas/Menu/Start", the
// first match by name at each step; the rest of the line, so names may hold spaces).
//
//   wait S              frames N                 press X Y     move X Y     release
//   tap X Y             drag X1 Y1 X2 Y2 S       key back      quit
//   press-object PATH   tap-object PATH          tap-widget PATH
//   secondary-press     secondary-release        dump FILE     screenshot FILE
//
// Timing: each action starts in the frame the previous one ended. press, move, release, key,
// press-object, dump, screenshot and quit end in the frame they start; `frames N` ends N frames
// later; `wait S` ends in the first later frame at which S scaled seconds have passed (within
// 1 µs, as routine waits); tap releases in the frame after its press; drag presses at the start,
// moves one step each frame along the line and moves to the end and releases in the first later
// frame at which S seconds have passed. An action that would press in a frame where the same
// button already went up starts in the next frame instead, so each press gets its own frame edge.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/Vec.h"

namespace engine {

struct InputScriptAction {
    enum class Kind : uint8_t {
        Wait, Frames, Press, Move, Release, Tap, Drag,
        PressObject, TapObject, TapWidget,
        KeyBack, SecondaryPress, SecondaryRelease,
        Dump, Screenshot, Quit,
    };
    Kind kind = Kind::Frames;
    int line = 0;
    Vec2 from, to;     // Press, Move, Tap: from; Drag: both
    float seconds = 0; // Wait, Drag
    int frames = 0;    // Frames
    std::string text;  // object path or file name
};

struct InputScript {
    std::string file;  // as messages name it
    // With an error: the actions before the broken line.
    std::vector<InputScriptAction> actions;
    std::string error;  // "FILE:LINE: what is wrong"; empty when every line parsed
    int error_line = 0;
    bool ok() const { return error.empty(); }
};

InputScript parse_input_script(std::string_view text, std::string file = "script");
// A file that cannot be read gives an error naming it (line 0).
InputScript load_input_script(const std::filesystem::path& file);

// What a script reaches outside the input: set by the application.
struct ScriptHooks {
    // press-object / tap-object: the screen point of the object at a path.
    std::function<std::optional<Vec2>(std::string_view path)> object_point;
    // tap-widget: the screen point of the widget at a path (the application gives widget_center).
    std::function<std::optional<Vec2>(std::string_view path)> widget_point;
    std::function<void(const std::string& file)> dump;
    std::function<void(const std::string& file)> screenshot;
    // Unset: App::quit().
    std::function<void()> quit;
};

// Plays a script as the world's input source; polled once per frame in the input phase, which is
// also where it runs its actions (so dump and screenshot see the state before the frame's updates).
// A target it cannot resolve, or a hook that is not set, logs an error with the line and the action
// is skipped. A script with a broken line plays up to it, then logs the parse error and stops.
class ScriptPlayer final : public InputSource {
public:
    ScriptPlayer(World& world, InputScript script, ScriptHooks hooks = {});
    // Makes a new player the world's input source and returns it (the world owns it).
    static ScriptPlayer& install(World& world, InputScript script, ScriptHooks hooks = {});

    void poll(std::vector<InputEvent>& events) override;

    bool finished() const { return finished_; }
    // Line of the action running or about to run; 0 once finished.
    int line() const;
    const InputScript& script() const { return script_; }

private:
    using Kind = InputScriptAction::Kind;
    bool begin(const InputScriptAction& a, std::vector<InputEvent>& events);  // true: ended at once
    bool step(const InputScriptAction& a, std::vector<InputEvent>& events);   // true: ended
    std::optional<Vec2> resolve(const InputScriptAction& a);
    void emit(std::vector<InputEvent>& events, InputEvent e);
    std::string where(const InputScriptAction& a) const;

    World* world_;
    InputScript script_;
    ScriptHooks hooks_;
    size_t next_ = 0;
    bool running_ = false;
    bool finished_ = false;
    uint64_t start_frame_ = 0;
    double start_time_ = 0;
    Vec2 press_point_;
    bool up_this_frame_ = false, secondary_up_this_frame_ = false, back_this_frame_ = false;
};

// Writes the input a world receives (from any source) as a script that replays it exactly, given
// the same seed and fixed frame time: the applied events of each frame as press / move / release
// lines, `frames N` between frames that had any. Starts with the first frame after it is made;
// a player installed at the same moment replays it in step. Must not outlive its world.
class ScriptRecorder {
public:
    explicit ScriptRecorder(World& world);
    ~ScriptRecorder();
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    // The script so far, ending with the frames since the last event.
    std::string text() const;
    bool save(const std::filesystem::path& file, std::string* error = nullptr) const;

private:
    void capture();

    World* world_;
    World::HookId hook_ = 0;
    std::string body_;
    int64_t frames_seen_ = 0;
    int64_t last_event_frame_ = 0;
};

}  // namespace engine
