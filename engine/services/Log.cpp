/*
 * Sends each message to the console and then to the listeners, holding one recursive lock for the
 * whole dispatch, so threads take turns message by message. The console switch and level filter
 * the console alone; listeners are offered messages of every level. LogCapture is built on the
 * same public calls: it registers a listener that copies messages into its entries, and its
 * destructor unregisters it before restoring the console.
 */
#include "engine/services/Log.h"

#include <cstdio>
#include <memory>
#include <limits>
#include <mutex>

#include "engine/core/ListenerList.h"
#include "engine/services/NumberText.h"

namespace engine {

std::string_view to_string(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "exception";
    }
    // Reached only by a value outside the enumerators, which a cast can produce.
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

struct LogState {
    // Recursive: listeners log and add/remove listeners on the dispatching thread.
    std::recursive_mutex mutex;
    // A listener that logs is not called again for its own message.
    ListenerList<LogLevel, std::string_view> listeners;
    bool console_enabled = true;
    LogLevel console_level = LogLevel::Info;
};

// Built on first use so logging from static initialisers works.
LogState& state() {
    static LogState s;
    return s;
}

void write_console(LogLevel level, std::string_view text) {
    std::string line;
    // The longest label, "exception", adds 9 characters to the 4 of "[", "] " and the newline: 13,
    // so one reservation holds the line.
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
    // Relies on the enumerators' order: at Warning, Info is held back while Warning, Error and
    // Exception are printed.
    if (s.console_enabled && level >= s.console_level) write_console(level, text);

    s.listeners.for_each([&](const Listener& fn) {
        try {
            fn(level, text);
        } catch (...) {
            // Console only: re-dispatching could loop if the listener throws on every message.
            if (s.console_enabled) write_console(LogLevel::Error, "a log listener threw an exception");
        }
    });
}

Log::ListenerId Log::add_listener(Listener listener) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.listeners.add(std::move(listener));
}

void Log::remove_listener(ListenerId id) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    using Id = ListenerList<LogLevel, std::string_view>::Id;
    // An id too large for the list's own type cannot name a listener. Without the check the cast
    // would wrap it, perhaps onto another listener's id.
    if (id <= std::numeric_limits<Id>::max()) s.listeners.remove(static_cast<Id>(id));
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
        // Remembered so that nested captures restore correctly, provided they end in reverse
        // order. If the outer one ended first, the inner would then put back the "off" it found.
        console_was_enabled_ = Log::console_enabled();
        Log::set_console_enabled(false);
    }
    id_ = Log::add_listener([this](LogLevel level, std::string_view text) {
        // The text is copied because the view is only good for the duration of the call.
        entries_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    // Removal waits for the log's lock, so a dispatch on another thread finishes before entries_
    // is destroyed.
    Log::remove_listener(id_);
    if (silenced_) Log::set_console_enabled(console_was_enabled_);
}

std::size_t LogCapture::count(LogLevel level) const {
    std::size_t n = 0;
    for (const Entry& e : entries_) n += e.level == level;
    return n;
}

// An empty substring matches any entry, so the result is then false only when nothing was
// recorded.
bool LogCapture::contains(std::string_view substring) const {
    for (const Entry& e : entries_) {
        if (e.text.find(substring) != std::string::npos) return true;
    }
    return false;
}

// Level and substring must match in the same entry.
bool LogCapture::contains(LogLevel level, std::string_view substring) const {
    for (const Entry& e : entries_) {
        if (e.level == level && e.text.find(substring) != std::string::npos) return true;
    }
    return false;
}

}  // namespace engine
