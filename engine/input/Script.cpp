/*
 * Turns line-based text into a list of timed input actions, plays that list frame by frame as a
 * world's input source, and writes received input back out in the same language.
 * parse_input_script matches a line's first word against kActions and lets read_args fill the
 * action, stopping at the first bad line. ScriptPlayer::poll walks the list: begin handles an
 * action's first frame and step its later ones, with next_, running_ and the start markers
 * carrying progress between calls. ScriptRecorder goes the other way, with an end-of-frame hook
 * gathering events into body_.
 */
#include "engine/input/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/services/App.h"
#include "engine/services/Log.h"
#include "engine/services/NumberText.h"
#include "engine/services/SafeFile.h"

namespace engine {

namespace {

using ActionKind = InputScriptAction::Kind;

// Sums of frame times miss a due time by a little; routine waits allow the same.
constexpr double kTimeSlack = 1e-6;

// Shape of an action's arguments, by which read_args picks its parsing. Path and File take the
// rest of the line as one text; the others are split into words.
enum class Args : uint8_t { None, Point, Drag, Seconds, Frames, Key, Path, File };

struct ActionSyntax {
    std::string_view name;
    ActionKind kind;
    Args args;
};

// A new action needs a row here, a case in ScriptPlayer::begin and, if it outlasts its first
// frame, one in step. ScriptRecorder::capture writes some of these words, so renaming one means
// changing both.
constexpr ActionSyntax kActions[] = {
    {"wait", ActionKind::Wait, Args::Seconds},
    {"frames", ActionKind::Frames, Args::Frames},
    {"press", ActionKind::Press, Args::Point},
    {"move", ActionKind::Move, Args::Point},
    {"release", ActionKind::Release, Args::None},
    {"tap", ActionKind::Tap, Args::Point},
    {"drag", ActionKind::Drag, Args::Drag},
    {"press-object", ActionKind::PressObject, Args::Path},
    {"tap-object", ActionKind::TapObject, Args::Path},
    {"tap-widget", ActionKind::TapWidget, Args::Path},
    {"key", ActionKind::KeyBack, Args::Key},
    {"secondary-press", ActionKind::SecondaryPress, Args::None},
    {"secondary-release", ActionKind::SecondaryRelease, Args::None},
    {"dump", ActionKind::Dump, Args::File},
    {"screenshot", ActionKind::Screenshot, Args::File},
    {"quit", ActionKind::Quit, Args::None},
};

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string_view trim(std::string_view s) {
    // Stripping '\r' lets files with CRLF line ends parse, since lines are cut at '\n' alone.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// The words are views into `s`, so they are valid only while its text lives. Runs of blanks give
// no empty words.
std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Whole token, finite.
std::optional<float> parse_float(std::string_view token) {
    float v = 0;
    auto [end, ec] = parse_number(token.data(), token.data() + token.size(), v);
    // The end check refuses a number with something after it, such as "12px", which would
    // otherwise read as 12.
    if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> parse_int(std::string_view token) {
    int v = 0;
    // from_chars takes no leading '+' and reports overflow through ec. For "2.5" it stops at the
    // dot, so the end check refuses it.
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
    return v;
}

std::string_view usage(Args args) {
    switch (args) {
        case Args::None: return "";
        case Args::Point: return "X Y";
        case Args::Drag: return "X1 Y1 X2 Y2 S";
        case Args::Seconds: return "S";
        case Args::Frames: return "N";
        case Args::Key: return "back";
        case Args::Path: return "PATH";
        case Args::File: return "FILE";
    }
    return "";
}

size_t arg_count(Args args) {
    switch (args) {
        case Args::None: return 0;
        case Args::Point: return 2;
        case Args::Drag: return 5;
        case Args::Seconds:
        case Args::Frames:
        case Args::Key:
        case Args::Path:  // the rest of the line
        case Args::File: return 1;
    }
    return 0;
}

// Fills `a` from the words after the action's name; returns what is wrong, or empty.
std::string read_args(const ActionSyntax& syntax, std::string_view rest, InputScriptAction& a) {
    // Handled before the split so that blanks inside a name survive: "tap-object Menu/Start
    // Button" keeps "Menu/Start Button" whole.
    if (syntax.args == Args::Path || syntax.args == Args::File) {
        if (rest.empty())
            return quoted(syntax.name) + " needs " + (syntax.args == Args::Path ? "an object path" : "a file name");
        a.text = std::string(rest);
        return {};
    }
    const auto words = split(rest);
    const size_t want = arg_count(syntax.args);
    // The exact count makes the indexing below valid. "tap 5" yields "'tap' takes 2 arguments (X
    // Y), got 1".
    if (words.size() != want) {
        std::string what = quoted(syntax.name) + " takes ";
        if (want == 0)
            what += "no arguments";
        else
            what += std::to_string(want) + (want == 1 ? " argument (" : " arguments (") +
                    std::string(usage(syntax.args)) + ")";
        return what + ", got " + std::to_string(words.size());
    }
    if (syntax.args == Args::Key) {
        if (words[0] != "back") return "unknown key '" + std::string(words[0]) + "' (known: back)";
        return {};
    }
    if (syntax.args == Args::Frames) {
        auto n = parse_int(words[0]);
        if (!n || *n < 0) return "'" + std::string(words[0]) + "' is not a whole number of frames";
        a.frames = *n;
        return {};
    }
    // Five slots match the longest shape, Drag. A shape with more numbers needs a larger array, as
    // the loop writes one slot per word.
    float v[5] = {};
    for (size_t i = 0; i < words.size(); ++i) {
        auto f = parse_float(words[i]);
        if (!f) return "'" + std::string(words[i]) + "' is not a number";
        v[i] = *f;
    }
    switch (syntax.args) {
        case Args::Point: a.from = {v[0], v[1]}; break;
        case Args::Drag: a.from = {v[0], v[1]}, a.to = {v[2], v[3]}, a.seconds = v[4]; break;
        case Args::Seconds: a.seconds = v[0]; break;
        default: break;
    }
    // Point and None leave seconds at its default 0, so this can fail only for Seconds and Drag,
    // where the last word is the seconds value.
    if (a.seconds < 0) return "seconds must not be negative, got " + std::string(words.back());
    return {};
}

}  // namespace

InputScript parse_input_script(std::string_view text, std::string file) {
    InputScript script;
    script.file = std::move(file);
    int line_number = 0;
    size_t pos = 0;
    // With `<=` an empty text, or the end after a final newline, gets one pass over an empty line,
    // which is skipped. `pos` then becomes size + 1 and the loop ends.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_number;
        // The cut comes before any argument is read, so an object path or file name cannot contain
        // '#'.
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;

        // For a line with no blank the search gives npos, which min turns into the line's length:
        // the whole line is the name and `rest` is empty.
        const size_t name_end = std::min(line.find_first_of(" \t"), line.size());
        const std::string_view name = line.substr(0, name_end);
        const std::string_view rest = trim(line.substr(name_end));
        const ActionSyntax* syntax = nullptr;
        for (const ActionSyntax& s : kActions)
            if (s.name == name) syntax = &s;
        std::string wrong;
        InputScriptAction action;
        // The fallback kind is a filler: an unknown name sets `wrong`, and the action is dropped
        // before it reaches the list.
        action.kind = syntax ? syntax->kind : ActionKind::Frames;
        action.line = line_number;
        if (!syntax)
            wrong = "unknown action '" + std::string(name) + "'";
        else
            wrong = read_args(*syntax, rest, action);
        if (!wrong.empty()) {
            // Returning here keeps the actions parsed so far, which the player still runs before
            // it logs this error.
            script.error = script.file + ":" + std::to_string(line_number) + ": " + wrong;
            script.error_line = line_number;
            return script;
        }
        script.actions.push_back(std::move(action));
    }
    return script;
}

InputScript load_input_script(const std::filesystem::path& file) {
    std::string why;
    auto text = read_file(file, &why);
    if (!text) {
        InputScript script;
        script.file = file.string();
        script.error = file.string() + ": cannot read the script: " + why;
        return script;
    }
    return parse_input_script(*text, file.string());
}

// -- Player ---------------------------------------------------------------------------------------

ScriptPlayer::ScriptPlayer(World& world, InputScript script, ScriptHooks hooks)
    : world_(&world), script_(std::move(script)), hooks_(std::move(hooks)) {}

ScriptPlayer& ScriptPlayer::install(World& world, InputScript script, ScriptHooks hooks) {
    auto owned = std::make_unique<ScriptPlayer>(world, std::move(script), std::move(hooks));
    // The reference is taken before the pointer is moved away. Moving a unique_ptr leaves the
    // object in place, so it stays valid until the owner destroys the player.
    ScriptPlayer& player = *owned;
    Input::set_source(world, std::move(owned));
    return player;
}

int ScriptPlayer::line() const { return next_ < script_.actions.size() ? script_.actions[next_].line : 0; }

std::string ScriptPlayer::where(const InputScriptAction& a) const {
    return script_.file + ":" + std::to_string(a.line) + ": ";
}

// Events go out through here so that releases and back keys leave a mark for the rest of the
// frame. poll reads the marks to hold back a press or a second back key.
void ScriptPlayer::emit(std::vector<InputEvent>& events, InputEvent e) {
    if (e.type == InputEvent::Type::Release) up_this_frame_ = true;
    if (e.type == InputEvent::Type::SecondaryRelease) secondary_up_this_frame_ = true;
    if (e.type == InputEvent::Type::Back) back_this_frame_ = true;
    events.push_back(e);
}

void ScriptPlayer::poll(std::vector<InputEvent>& events) {
    up_this_frame_ = secondary_up_this_frame_ = back_this_frame_ = false;
    if (finished_) return;
    // Runs as many actions as end within this frame: "press 1 2", "move 3 4" and "release" all go
    // out in one call. The first action that has not ended, or must wait for a new frame, leaves
    // the loop.
    for (;;) {
        if (next_ >= script_.actions.size()) {
            // Set before logging and checked at the top of poll, so a parse error is reported once
            // rather than every frame.
            finished_ = true;
            if (!script_.ok()) Log::error(script_.error, " (the script stops there)");
            return;
        }
        const InputScriptAction& a = script_.actions[next_];
        bool ended;
        if (running_) {
            ended = step(a, events);
        } else {
            const bool presses = a.kind == Kind::Press || a.kind == Kind::Tap || a.kind == Kind::Drag ||
                                 a.kind == Kind::PressObject || a.kind == Kind::TapObject ||
                                 a.kind == Kind::TapWidget;
            // Example with two taps in a row: frame 10 presses, frame 11 releases and reaches the
            // second tap, which is held back, and frame 12 presses again.
            if ((presses && up_this_frame_) || (a.kind == Kind::SecondaryPress && secondary_up_this_frame_) ||
                (a.kind == Kind::KeyBack && back_this_frame_))
                return;  // its own frame edge: next frame
            // The start markers are taken after the check above, so a frame spent held back does
            // not count towards the action's duration.
            running_ = true;
            start_frame_ = world_->frame_count();
            start_time_ = world_->time();
            ended = begin(a, events);
        }
        if (!ended) return;
        running_ = false;
        ++next_;
    }
}

std::optional<Vec2> ScriptPlayer::resolve(const InputScriptAction& a) {
    const bool widget = a.kind == Kind::TapWidget;
    const auto& hook = widget ? hooks_.widget_point : hooks_.object_point;
    std::optional<Vec2> point;
    if (!hook) {
        Log::error(where(a),
                   widget ? "no way to aim at widgets is set; skipped" : "no way to aim at objects is set; skipped");
        return std::nullopt;
    }
    point = hook(a.text);
    if (!point) Log::error(where(a), widget ? "no widget at '" : "no object at '", a.text, "'; skipped");
    return point;
}

bool ScriptPlayer::begin(const InputScriptAction& a, std::vector<InputEvent>& events) {
    using T = InputEvent::Type;
    switch (a.kind) {
        case Kind::Wait: return false;  // a wait never ends in the frame it began
        // "frames 0" lets the next action start in the same frame, while "wait 0" still lasts
        // until the next one.
        case Kind::Frames: return a.frames == 0;
        case Kind::Press: emit(events, {T::Press, a.from}); return true;
        case Kind::Move: emit(events, {T::Move, a.from}); return true;
        case Kind::Release: emit(events, {T::Release, {}}); return true;
        case Kind::Tap:
            press_point_ = a.from;
            emit(events, {T::Press, a.from});
            return false;
        case Kind::Drag: emit(events, {T::Press, a.from}); return false;
        case Kind::PressObject:
        case Kind::TapObject:
        case Kind::TapWidget: {
            auto point = resolve(a);
            // Ending the action here means neither the press nor its later release is sent for a
            // target that was not found.
            if (!point) return true;
            press_point_ = *point;
            emit(events, {T::Press, *point});
            // press-object ends with the button still down, for a later "release" line; the taps
            // stay running so that step sends their release.
            return a.kind == Kind::PressObject;
        }
        case Kind::KeyBack: emit(events, {T::Back, {}}); return true;
        case Kind::SecondaryPress: emit(events, {T::SecondaryPress, {}}); return true;
        case Kind::SecondaryRelease: emit(events, {T::SecondaryRelease, {}}); return true;
        case Kind::Dump:
        case Kind::Screenshot: {
            const auto& hook = a.kind == Kind::Dump ? hooks_.dump : hooks_.screenshot;
            if (hook)
                hook(a.text);
            else
                Log::error(where(a), a.kind == Kind::Dump ? "no state dump is set" : "no screenshot is set",
                           "; skipped");
            return true;
        }
        case Kind::Quit:
            if (hooks_.quit)
                hooks_.quit();
            else
                App::quit();
            return true;
    }
    return true;
}

bool ScriptPlayer::step(const InputScriptAction& a, std::vector<InputEvent>& events) {
    using T = InputEvent::Type;
    switch (a.kind) {
        // With S = 0.5, a measured 0.4999995 plus the slack of 0.000001 passes, so rounding does
        // not cost an extra frame.
        case Kind::Wait: return world_->time() - start_time_ + kTimeSlack >= a.seconds;
        // Begun at frame 100, "frames 3" ends at frame 103, and the next action starts in that
        // same frame. The cast relies on the parser refusing negative counts.
        case Kind::Frames: return world_->frame_count() - start_frame_ >= static_cast<uint64_t>(a.frames);
        case Kind::Tap:
        case Kind::TapObject:
        case Kind::TapWidget: emit(events, {T::Release, {}}); return true;
        case Kind::Drag: {
            const double elapsed = world_->time() - start_time_;
            if (elapsed + kTimeSlack >= a.seconds) {
                // The move to the exact end comes before the release, because the frame in which
                // the time runs out seldom falls on the end point.
                emit(events, {T::Move, a.to});
                emit(events, {T::Release, {}});
                return true;
            }
            // For a drag from x 100 to x 900 over 1.5 seconds, 0.75 seconds in gives a fraction of
            // 0.5 and x 500. A drag of 0 seconds ends in the branch above and never divides here.
            emit(events, {T::Move, lerp(a.from, a.to, static_cast<float>(elapsed / a.seconds))});
            return false;
        }
        default: return true;
    }
}

// -- Recorder -------------------------------------------------------------------------------------

namespace {
void append_number(std::string& out, float v) {
    char buf[32];
    auto end = format_number(buf, buf + sizeof buf, v).ptr;  // shortest text that reads back exactly
    out.append(buf, end);
}
}  // namespace

ScriptRecorder::ScriptRecorder(World& world) : world_(&world) {
    Input::of(world);  // sampling starts now even if nothing has asked for input yet
    hook_ = world.add_hook(FramePhase::EndOfFrame, [this] { capture(); });
}

// The hook holds `this`, so it must go before the recorder does; the world must still exist at
// this point.
ScriptRecorder::~ScriptRecorder() { world_->remove_hook(hook_); }

void ScriptRecorder::capture() {
    // Frames count from 0 at the first capture, and quiet frames count too, or the gaps below
    // would come out short.
    const int64_t frame = frames_seen_++;
    const auto& events = Input::of(*world_).events();
    if (events.empty()) return;
    // Events in frames 3 and 8 give "frames 3" before the first and "frames 5" between them.
    // Events in frame 0 need no such line.
    if (frame > last_event_frame_) body_ += "frames " + std::to_string(frame - last_event_frame_) + "\n";
    last_event_frame_ = frame;
    using T = InputEvent::Type;
    for (const InputEvent& e : events) {
        switch (e.type) {
            case T::Press:
            case T::Move:
                body_ += e.type == T::Press ? "press " : "move ";
                append_number(body_, e.position.x);
                body_ += ' ';
                append_number(body_, e.position.y);
                body_ += '\n';
                break;
            case T::Release: body_ += "release\n"; break;
            case T::SecondaryPress: body_ += "secondary-press\n"; break;
            case T::SecondaryRelease: body_ += "secondary-release\n"; break;
            case T::Back: body_ += "key back\n"; break;
        }
    }
}

std::string ScriptRecorder::text() const {
    std::string out = "# recorded input: replays exactly with the same seed and fixed frame time\n" + body_;
    // With 10 frames seen and the last event in frame 4, the newest frame is 9 and the tail is 5.
    // Before the first capture the result is -1 and no line is added.
    const int64_t tail = frames_seen_ - 1 - last_event_frame_;
    if (tail > 0) out += "frames " + std::to_string(tail) + "\n";
    return out;
}

bool ScriptRecorder::save(const std::filesystem::path& file, std::string* error) const {
    return write_file_atomically(file, text(), error);
}

}  // namespace engine
