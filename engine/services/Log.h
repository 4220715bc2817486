#pragma once
// The log stream: every message goes to the console (stderr) and to the listeners, in the order they
// were added. Kept light (no <sstream>/<iostream>) because nearly every file includes it.
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception };

std::string_view to_string(LogLevel level);  // "info", "warning", "error", "exception"

namespace detail {

template <class T>
concept HasFreeToString = requires(const T& v) {
    { to_string(v) } -> std::convertible_to<std::string_view>;
};
template <class T>
concept HasMemberToString = requires(const T& v) {
    { v.to_string() } -> std::convertible_to<std::string_view>;
};

void append_floating(std::string& out, float v);
void append_floating(std::string& out, double v);

template <class T>
inline constexpr bool unsupported_log_argument = false;

// `char` is a character; every other integer type (including signed/unsigned char) is a number.
template <class T>
void append_arg(std::string& out, const T& v) {
    if constexpr (std::is_same_v<T, std::nullptr_t>) {
        out += "(null)";
    } else if constexpr (std::is_pointer_v<T> && std::convertible_to<T, std::string_view>) {
        out += v ? std::string_view(v) : std::string_view("(null)");
    } else if constexpr (std::convertible_to<const T&, std::string_view>) {
        out += std::string_view(v);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += v ? "true" : "false";
    } else if constexpr (std::is_same_v<T, char>) {
        out += v;
    } else if constexpr (std::is_integral_v<T>) {
        char buf[24];
        auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        out.append(buf, end);
    } else if constexpr (std::is_same_v<T, float>) {
        append_floating(out, v);
    } else if constexpr (std::is_floating_point_v<T>) {
        append_floating(out, static_cast<double>(v));
    } else if constexpr (std::derived_from<T, std::exception>) {
        out += v.what();
    } else if constexpr (HasFreeToString<T>) {
        out += std::string_view(to_string(v));
    } else if constexpr (HasMemberToString<T>) {
        out += std::string_view(v.to_string());
    } else if constexpr (std::is_enum_v<T>) {
        append_arg(out, static_cast<std::underlying_type_t<T>>(v));
    } else {
        static_assert(unsupported_log_argument<T>, "Log: argument has no to_string()");
    }
}

template <class... Args>
std::string concat(const Args&... args) {
    std::string out;
    (append_arg(out, args), ...);
    return out;
}

}  // namespace detail

class Log {
public:
    using ListenerId = std::uint64_t;  // 0 is never handed out
    using Listener = std::function<void(LogLevel, std::string_view)>;

    template <class... Args>
    static void info(const Args&... args) { write(LogLevel::Info, detail::concat(args...)); }
    template <class... Args>
    static void warning(const Args&... args) { write(LogLevel::Warning, detail::concat(args...)); }
    template <class... Args>
    static void error(const Args&... args) { write(LogLevel::Error, detail::concat(args...)); }
    template <class... Args>
    static void exception(const Args&... args) { write(LogLevel::Exception, detail::concat(args...)); }
    static void exception(const std::exception& e) { write(LogLevel::Exception, e.what()); }

    static void write(LogLevel level, std::string_view text);

    // Safe to call from inside a listener: a removed listener gets nothing more, even from the
    // message being dispatched; an added one starts with the next message.
    static ListenerId add_listener(Listener listener);
    static void remove_listener(ListenerId id);

    static void set_console_level(LogLevel min);  // default Info
    static LogLevel console_level();
    static void set_console_enabled(bool enabled);  // default true
    static bool console_enabled();
};

// Records every message while alive. Silences the console meanwhile unless asked not to.
class LogCapture {
public:
    struct Entry {
        LogLevel level;
        std::string text;
    };

    explicit LogCapture(bool silence_console = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t count(LogLevel level) const;
    bool contains(std::string_view substring) const;
    bool contains(LogLevel level, std::string_view substring) const;
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
    Log::ListenerId id_ = 0;
    bool silenced_ = false;
    bool console_was_enabled_ = true;
};

}  // namespace engine
