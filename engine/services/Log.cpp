#include "engine/services/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "engine/services/NumberText.h"

namespace engine {

std::string_view to_string(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "exception";
    }
    return "unknown";
}

namespace detail {

void append_floating(std::string& out, float v) {
    char buf[64];
    out.append(buf, format_number(buf, buf + sizeof buf, v).ptr);
}

void append_floating(std::string& out, double v) {
    char buf[64];
    out.append(buf, format_number(buf, buf + sizeof buf, v).ptr);
}

}  // namespace detail

namespace {

struct ListenerSlot {
    Log::ListenerId id;
    std::shared_ptr<Log::Listener> fn;  // shared so the vector may grow while one is running
    bool removed = false;
    bool running = false;
};

struct LogState {
    // Recursive: listeners log and add/remove listeners on the dispatching thread.
    std::recursive_mutex mutex;
    std::vector<ListenerSlot> listeners;
    Log::ListenerId next_id = 1;
    int dispatch_depth = 0;  // slots are only erased at depth 0 so indices stay valid
    bool console_enabled = true;
    LogLevel console_level = LogLevel::Info;
};

// Built on first use so logging from static initialisers works.
LogState& state() {
    static LogState s;
    return s;
}

void compact(LogState& s) {
    std::erase_if(s.listeners, [](const ListenerSlot& slot) { return slot.removed; });
}

void write_console(LogLevel level, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 14);
    line += '[';
    line += to_string(level);
    line += "] ";
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);  // one call, so lines from threads don't interleave
}

}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.console_enabled && level >= s.console_level) write_console(level, text);

    ++s.dispatch_depth;
    // Listeners added during this dispatch sit past `count` and wait for the next message.
    const std::size_t count = s.listeners.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (s.listeners[i].removed || s.listeners[i].running) continue;
        std::shared_ptr<Listener> fn = s.listeners[i].fn;
        s.listeners[i].running = true;
        try {
            (*fn)(level, text);
        } catch (...) {
            // Console only: re-dispatching could loop if the listener throws on every message.
            if (s.console_enabled) write_console(LogLevel::Error, "a log listener threw an exception");
        }
        s.listeners[i].running = false;
    }
    if (--s.dispatch_depth == 0) compact(s);
}

Log::ListenerId Log::add_listener(Listener listener) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    const ListenerId id = s.next_id++;
    s.listeners.push_back({id, std::make_shared<Listener>(std::move(listener))});
    return id;
}

void Log::remove_listener(ListenerId id) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    for (ListenerSlot& slot : s.listeners) {
        if (slot.id == id) slot.removed = true;
    }
    if (s.dispatch_depth == 0) compact(s);
}

void Log::set_console_level(LogLevel min) {
    std::lock_guard lock(state().mutex);
    state().console_level = min;
}

LogLevel Log::console_level() {
    std::lock_guard lock(state().mutex);
    return state().console_level;
}

void Log::set_console_enabled(bool enabled) {
    std::lock_guard lock(state().mutex);
    state().console_enabled = enabled;
}

bool Log::console_enabled() {
    std::lock_guard lock(state().mutex);
    return state().console_enabled;
}

LogCapture::LogCapture(bool silence_console) : silenced_(silence_console) {
    if (silenced_) {
        console_was_enabled_ = Log::console_enabled();
        Log::set_console_enabled(false);
    }
    id_ = Log::add_listener([this](LogLevel level, std::string_view text) {
        entries_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::remove_listener(id_);
    if (silenced_) Log::set_console_enabled(console_was_enabled_);
}

std::size_t LogCapture::count(LogLevel level) const {
    std::size_t n = 0;
    for (const Entry& e : entries_) n += e.level == level;
    return n;
}

bool LogCapture::contains(std::string_view substring) const {
    for (const Entry& e : entries_) {
        if (e.text.find(substring) != std::string::npos) return true;
    }
    return false;
}

bool LogCapture::contains(LogLevel level, std::string_view substring) const {
    for (const Entry& e : entries_) {
        if (e.level == level && e.text.find(substring) != std::string::npos) return true;
    }
    return false;
}

}  // namespace engine
